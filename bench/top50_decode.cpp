// top50_decode SHEET [OUT.raw]
// Decodes every tile of a raster sheet through the tile cache and prints the
// decoded megabytes per second. With OUT.raw it also writes every tile's
// bytes as the sheet reader returns them: the tile byte size each, tiles in
// row-major order, an unreadable tile as zeros.
#include "platform/files/PathBytes.h"
#include "raster/format/Top50Cache.h"
#include "raster/format/Top50Sheet.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: top50_decode SHEET [OUT.raw]\n");
        return 2;
    }
    auto sheet = std::make_unique<Top50Sheet>();
    if (!sheet->Open(PathToWide(argv[1]))) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    std::FILE* out = nullptr;
    if (argc == 3 && !(out = std::fopen(argv[2], "wb"))) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    const Top50HeaderRecord record = sheet->GetRecord();
    Top50Cache cache(std::move(sheet), 4);
    const std::vector<std::uint8_t> zeros(record.tileBytes, 0);
    std::uint64_t decoded = 0;
    unsigned failed = 0;
    const auto start = std::chrono::steady_clock::now();
    for (std::uint32_t row = 0; row < record.tilesDown; ++row) {
        for (std::uint32_t column = 0; column < record.tilesAcross; ++column) {
            const std::uint8_t* tile = cache.GetTile(static_cast<int>(column), static_cast<int>(row));
            if (tile)
                decoded += record.tileBytes;
            else
                ++failed;
            if (out && std::fwrite(tile ? tile : zeros.data(), 1, record.tileBytes, out) != record.tileBytes) {
                std::fprintf(stderr, "cannot write %s\n", argv[2]);
                return 1;
            }
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (out && std::fclose(out) != 0)
        return 1;
    std::printf("%u x %u tiles, %llu bytes decoded, %u unreadable, %.3f s, %.1f MB/s\n", record.tilesAcross,
                record.tilesDown, static_cast<unsigned long long>(decoded), failed, seconds,
                seconds > 0 ? decoded / seconds / 1e6 : 0.0);
    return 0;
}
