// Decoding of web-map tiles as the map download decodes them, through the
// picture decoder's tile worker (TileWorker): the PNG and the JPEG tiles of
// the folder KV_TILE_DIR, 256², each format a benchmark that decodes its
// tiles in turn, all of them a round. The time of a round is the processor
// time it takes this thread and the worker together (manual time), not the
// time that passes while the one waits for the other; it is reported per
// tile, as the in-process decode before the worker reported it, so that
// the two compare directly.
//
//     python3 bench/make_web_tiles.py /tmp/tiles 12 2140 1430 8 8
//     for f in /tmp/tiles/12/*/*.png; do convert "$f" -quality 85 "${f%.png}.jpg"; done
//     export KV_TILE_DIR=/tmp/tiles
//     flock /tmp/bench.lock taskset -c 6,7 bench/gbench_alternate.py 5 TileDecode
//         OLD/bench/bench_tile_decode NEW/bench/bench_tile_decode   (one line)
#include "platform/decoderclient/PictureChild.h"
#include "platform/decoderclient/TileWorker.h"

#include "ClockSeconds.h"

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The bodies of the tiles of the folder (and its sub-folders) that end in
// the extension, in the order of their paths.
std::vector<std::vector<std::uint8_t>> Tiles(const std::string& extension)
{
    const char* folder = std::getenv("KV_TILE_DIR");
    std::vector<std::filesystem::path> paths;
    if (folder != nullptr && std::filesystem::is_directory(folder)) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file() && entry.path().extension() == extension)
                paths.push_back(entry.path());
        }
    }
    std::sort(paths.begin(), paths.end());
    std::vector<std::vector<std::uint8_t>> tiles;
    for (const auto& path : paths) {
        std::ifstream in(path, std::ios::binary);
        tiles.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return tiles;
}

void Decode(benchmark::State& state, const std::string& extension)
{
#ifdef KV_PICTURE_DECODER
    if (std::getenv("KV_PICTURE_DECODER") == nullptr)
        PictureChild::SetProgram(KV_PICTURE_DECODER);
#endif
    const std::vector<std::vector<std::uint8_t>> tiles = Tiles(extension);
    if (tiles.empty()) {
        state.SkipWithError("no tiles: set KV_TILE_DIR (see the head of tile_decode_bench.cpp)");
        return;
    }
    TileWorker worker;
    std::int64_t pixels = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> image;
    TileRefusal refusal;
    // The worker is started before the rounds that are measured.
    if (!worker.Decode(tiles[0].data(), tiles[0].size(), width, height, image, refusal)) {
        state.SkipWithError("a tile was not decoded");
        return;
    }
    clockid_t workerClock{};
    if (::clock_getcpuclockid(worker.Process(), &workerClock) != 0) {
        state.SkipWithError("no clock of the worker");
        return;
    }
    // Each round decodes every tile once, as the download decodes them.
    double threadTotal = 0;
    double workerTotal = 0;
    for (auto _ : state) {
        const double thread = ClockSeconds(CLOCK_THREAD_CPUTIME_ID);
        const double work = ClockSeconds(workerClock);
        std::int64_t roundPixels = 0;
        for (const std::vector<std::uint8_t>& tile : tiles) {
            if (!worker.Decode(tile.data(), tile.size(), width, height, image, refusal)) {
                state.SkipWithError("a tile was not decoded");
                return;
            }
            benchmark::DoNotOptimize(image.data());
            roundPixels += static_cast<std::int64_t>(image.size());
        }
        const double threadTime = ClockSeconds(CLOCK_THREAD_CPUTIME_ID) - thread;
        const double workerTime = ClockSeconds(workerClock) - work;
        threadTotal += threadTime;
        workerTotal += workerTime;
        // A round's time and pixels over its tiles: those of one tile.
        const auto count = static_cast<std::int64_t>(tiles.size());
        state.SetIterationTime((threadTime + workerTime) / static_cast<double>(count));
        pixels += roundPixels / count;
    }
    state.SetItemsProcessed(pixels);
    // The share of each process, per tile.
    const double tilesDecoded = static_cast<double>(state.iterations()) * static_cast<double>(tiles.size());
    if (tilesDecoded > 0) {
        state.counters["program_us"] = threadTotal / tilesDecoded * 1e6;
        state.counters["worker_us"] = workerTotal / tilesDecoded * 1e6;
    }
}

void TileDecodePng(benchmark::State& state)
{
    Decode(state, ".png");
}

void TileDecodeJpeg(benchmark::State& state)
{
    Decode(state, ".jpg");
}

} // namespace

// An iteration is a round but counts as one tile: a repetition runs until
// its tiles' time makes a hundredth of a second (some forty rounds, under
// a second), not until the half second the flag asks of it.
BENCHMARK(TileDecodePng)->UseManualTime()->MinTime(0.01);
BENCHMARK(TileDecodeJpeg)->UseManualTime()->MinTime(0.01);

BENCHMARK_MAIN();
