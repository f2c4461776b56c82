// img_open [--tiled] PATH...
// Opens each Garmin IMG file (with the complete reader, or the tiled one) and
// creates every tile, printing "PATH: N tiles" (N: the tiles with a TRE) or
// "PATH: refused"; exits with 1 when any file was refused. The time taken and
// the growth of the resident memory per file go to standard error.
#include "garmin/img/GarminImgFileComplete.h"
#include "garmin/img/GarminImgFileTiled.h"
#include "platform/files/PathBytes.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Resident memory of the process in KiB.
long ResidentKiB()
{
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    long pages = 0, resident = 0;
    const int n = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return n == 2 ? resident * 4 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    bool tiled = false;
    std::vector<const char*> paths;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--tiled") == 0)
            tiled = true;
        else
            paths.push_back(argv[i]);
    }
    if (paths.empty()) {
        std::fprintf(stderr, "usage: img_open [--tiled] PATH...\n");
        return 2;
    }
    int status = 0;
    for (const char* path : paths) {
        const long before = ResidentKiB();
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<GarminImgFile> image;
        if (tiled)
            image = std::make_unique<GarminImgFileTiled>();
        else
            image = std::make_unique<GarminImgFileComplete>();
        if (!image->Open(PathToWide(path))) {
            std::printf("%s: refused\n", path);
            status = 1;
            continue;
        }
        std::vector<std::unique_ptr<GarminSubImage>> tiles;
        std::size_t maps = 0;
        for (auto factory = image->CreateFactory(); factory->IsValid(); factory->Next()) {
            auto tile = factory->CreateSubImage();
            if (!tile)
                continue;
            if (tile->GetTre())
                ++maps;
            tiles.push_back(std::move(tile));
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("%s: %zu tiles\n", path, maps);
        std::fprintf(stderr, "%s: %.2f ms, resident +%ld KiB\n", path, ms, ResidentKiB() - before);
    }
    return status;
}
