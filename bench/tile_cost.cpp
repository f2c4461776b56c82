// What a hostile tile costs the tile decode of the map download: the
// processor time and the growth of the largest resident size of each
// process the tile runs in, this program (the map download's side of the
// tile worker, platform/decoderclient/TileWorker.h) and the picture decoder's tile
// worker, for each hostile kind of tests/support/services/TilePictures.h
// and each file named. Linked with the program's operator new
// (app/shell/HugePageNew.cpp), so that large blocks come as the program's do.
//
//     tile_cost [FILE...]
//
// One line a tile: its size in bytes, the seconds of processor time in all
// and in each process, the MiB beyond the tile's own pixels (which each
// process holds once) in all and in each, and what became of it; the
// greatest of each at the end. A worker the tile cost is measured before it
// is ended; a fresh worker decodes a small tile first, so that what any
// worker takes once (its libraries' pages) is not counted for the tile.
#include "geo/base/TextConvert.h"
#include "platform/decoderclient/PictureChild.h"
#include "platform/decoderclient/TileWorker.h"
#include "platform/memory/ProcessStatus.h"
#include "services/tiles/TileImage.h"
#include "support/services/TilePictures.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

double ThreadSeconds()
{
    struct rusage usage {};
    ::getrusage(RUSAGE_THREAD, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
#ifdef KV_PICTURE_DECODER
    if (std::getenv("KV_PICTURE_DECODER") == nullptr)
        PictureChild::SetProgram(KV_PICTURE_DECODER);
#endif
    std::vector<tilepictures::HostileKind> tiles = tilepictures::HostileKinds();
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        tiles.push_back({argv[i], std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
    }
    const std::string warmUp = tilepictures::Png({16, 16, 2, 8});
    TileWorker worker;
    worker.MeasureCosts(true);
    double mostSeconds = 0;
    double mostMiB = 0;
    for (const tilepictures::HostileKind& tile : tiles) {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::vector<std::uint32_t> pixels;
        TileRefusal refusal;
        if (worker.Process() <= 0)
            worker.Decode(reinterpret_cast<const std::uint8_t*>(warmUp.data()), warmUp.size(), width, height, pixels,
                          refusal);
        pixels = std::vector<std::uint32_t>();
        ::malloc_trim(0);
        if (!ResetResidentPeak(0)) {
            std::printf("%-70s not measured\n", tile.name.c_str());
            return 1;
        }
        const std::uint64_t before = ProcessStatusBytes(0, "VmRSS");
        const double started = ThreadSeconds();
        const bool decoded = worker.Decode(reinterpret_cast<const std::uint8_t*>(tile.bytes.data()), tile.bytes.size(),
                                           width, height, pixels, refusal);
        const double programSeconds = ThreadSeconds() - started;
        const std::uint64_t peak = ProcessStatusBytes(0, "VmHWM");
        const TileWorker::Cost& cost = worker.LastCost();
        const double tilePixels = 4.0 * width * height;
        const double programMiB = (static_cast<double>(peak > before ? peak - before : 0) - tilePixels) / (1 << 20);
        const double workerMiB =
            cost.measured ? (static_cast<double>(cost.grownBytes) - tilePixels) / (1 << 20) : 0.0;
        const double workerSeconds = std::chrono::duration<double>(cost.processorTime).count();
        const double seconds = programSeconds + workerSeconds;
        const double beyond = std::max(0.0, programMiB) + std::max(0.0, workerMiB);
        mostSeconds = std::max(mostSeconds, seconds);
        mostMiB = std::max(mostMiB, beyond);
        const std::string outcome = decoded ? std::to_string(width) + "x" + std::to_string(height)
                                            : "refused: " + WideToUtf8(DescribeTileRefusal(refusal));
        std::printf("%-60s %9zu B  %6.3f s (program %6.3f, worker %6.3f)  %5.1f MiB (program %5.1f, worker %5.1f)  "
                    "%s\n",
                    tile.name.c_str(), tile.bytes.size(), seconds, programSeconds, workerSeconds, beyond, programMiB,
                    cost.measured ? workerMiB : 0.0, outcome.c_str());
    }
    std::printf("most: %.3f s, %.1f MiB beyond the pixels\n", mostSeconds, mostMiB);
    return 0;
}
