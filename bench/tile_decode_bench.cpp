// Decoding of web-map tiles as the map download decodes them
// (DecodeTileImage): the PNG and the JPEG tiles of the folder KV_TILE_DIR,
// 256², each format a benchmark that decodes its tiles in turn.
//
//     python3 bench/make_web_tiles.py /tmp/tiles 12 2140 1430 8 8
//     for f in /tmp/tiles/12/*/*.png; do convert "$f" -quality 85 "${f%.png}.jpg"; done
//     export KV_TILE_DIR=/tmp/tiles
//     flock /tmp/bench.lock taskset -c 6,7 bench/gbench_alternate.py 5 TileDecode
//         OLD/bench/bench_tile_decode NEW/bench/bench_tile_decode   (one line)
#include "services/tiles/TileImage.h"

#include <benchmark/benchmark.h>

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
    const std::vector<std::vector<std::uint8_t>> tiles = Tiles(extension);
    if (tiles.empty()) {
        state.SkipWithError("no tiles: set KV_TILE_DIR (see the head of tile_decode_bench.cpp)");
        return;
    }
    std::size_t next = 0;
    std::int64_t pixels = 0;
    for (auto _ : state) {
        const std::vector<std::uint8_t>& tile = tiles[next];
        next = (next + 1) % tiles.size();
        TileImage image;
        if (!DecodeTileImage(tile.data(), tile.size(), image)) {
            state.SkipWithError("a tile was not decoded");
            return;
        }
        pixels += static_cast<std::int64_t>(image.pixels.size());
        benchmark::DoNotOptimize(image.pixels.data());
    }
    state.SetItemsProcessed(pixels);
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

BENCHMARK(TileDecodePng);
BENCHMARK(TileDecodeJpeg);

BENCHMARK_MAIN();
