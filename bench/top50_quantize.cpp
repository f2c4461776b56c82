// top50_quantize SHEET OUT BITS
// Reduces the raster sheet SHEET (24 bits or a palette) to BITS (4 or 8) bits
// per pixel as the sheet OUT, as the map import does after writing a map.
// Prints the time of each pass (gathering the tiles into the temporary file,
// learning the palette, writing the tiles) and the peak resident memory.
// Exits 0 after a reduction, 1 after a refusal or failure, printing the
// quantiser's error text; OUT is then as it was before.
#include "platform/files/PathBytes.h"
#include "raster/creator/Top50MapQuantizer.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Timing {
    std::vector<Clock::time_point> calls;
    unsigned tiles = 0;
};

bool Record(unsigned, unsigned count, void* context)
{
    auto* t = static_cast<Timing*>(context);
    t->calls.push_back(Clock::now());
    t->tiles = count;
    return true;
}

double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: top50_quantize SHEET OUT BITS\n");
        return 1;
    }
    Timing timing;
    Top50MapQuantizer quantizer;
    const auto start = Clock::now();
    const bool ok = quantizer.Quantize(PathToWide(argv[1]).c_str(), PathToWide(argv[2]).c_str(), std::atoi(argv[3]),
                                       nullptr, Record, &timing);
    const auto end = Clock::now();
    if (!ok) {
        const wchar_t* text = GetMapQuantizerErrorText(quantizer.GetError());
        std::fprintf(stderr, "failed (%d): %ls\n", quantizer.GetError(), text ? text : L"");
        return 1;
    }
    // One call a tile in the first and the last pass, the rest while learning.
    const std::size_t tiles = timing.tiles;
    if (timing.calls.size() > 2 * tiles && tiles > 0) {
        const auto learnStart = timing.calls[tiles];
        const auto writeStart = timing.calls[timing.calls.size() - tiles];
        std::printf("gather: %.3f s\nlearn: %.3f s\nwrite: %.3f s\n", Seconds(start, learnStart),
                    Seconds(learnStart, writeStart), Seconds(writeStart, end));
    }
    std::printf("total: %.3f s\n", Seconds(start, end));
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident: %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
