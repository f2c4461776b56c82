// map_import_open PICTURE [RUNS]
// Opens a picture as the map import does (RasterMapImportImage) RUNS times
// (1 by default) and reads every row once, as writing the map does; prints
// each run's seconds, then the picture's width, height and bits a pixel.
// Compares the decoding of map pictures between builds (bench/alternate.py).
#include "dialogs/raster/RasterMapImportImage.h"
#include "platform/files/PathBytes.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: map_import_open PICTURE [RUNS]\n");
        return 2;
    }
#ifdef KV_PICTURE_DECODER
    // The picture decoder of this build, unless the environment names another.
    ::setenv("KV_PICTURE_DECODER", KV_PICTURE_DECODER, 0);
#endif
    const int runs = argc == 3 ? std::atoi(argv[2]) : 1;
    unsigned long long sum = 0;
    int width = 0, height = 0, bits = 0;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        bool notThisKind = false;
        std::wstring error;
        RasterMapImportImage image(PathToWide(argv[1]), notThisKind, error);
        if (!image.IsValid()) {
            std::fprintf(stderr, "cannot open %s\n", argv[1]);
            return 1;
        }
        width = image.GetWidth();
        height = image.GetHeight();
        bits = image.GetBitsPerPixel();
        const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) / 8;
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = image.GetScanLine(y);
            for (std::size_t x = 0; x < rowBytes; x += 64)
                sum += row[x];
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%.3f\n", seconds);
    }
    std::printf("%d x %d, %d bits (%llu)\n", width, height, bits, sum);
    return 0;
}
