// top50_geo SHEET
// Reads lines "x y" from standard input and prints for each the WGS 84
// position of that sheet pixel as "lat lon" ("%.10f"), or "fail" when the
// pixel lies outside the sheet or does not convert.
#include "platform/files/PathBytes.h"
#include "raster/format/Top50Header.h"
#include "raster/format/Top50Sheet.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: top50_geo SHEET < points\n");
        return 2;
    }
    std::setlocale(LC_ALL, "C");
    Top50Sheet sheet;
    if (!sheet.Open(PathToWide(argv[1]))) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    char line[256];
    while (std::fgets(line, sizeof line, stdin)) {
        char* end = nullptr;
        const double x = std::strtod(line, &end);
        const char* rest = end;
        const double y = std::strtod(rest, &end);
        double lon, lat;
        if (end == rest || !sheet.GetHeader().PixelToGeo(x, y, lon, lat, false))
            std::printf("fail\n");
        else
            std::printf("%.10f %.10f\n", lat, lon);
    }
    return 0;
}
