// The raster sheet readers on any bytes. The first byte chooses what the
// rest is: 0 a compressed tile, decoded into a buffer of the size the next
// two bytes give; 1 a header file's bytes; 2 a whole sheet, a header of the
// length the next two bytes give followed by the tile file, opened from two
// files as the program opens one and every tile read (at most 4096). The
// readers stay inside their data (the sanitizers watch) and a tile never
// reports more bytes than asked for. The seeds come from
// tests/data/raster/make_sheets.py.
#include "FuzzTarget.h"
#include "ScratchFile.h"

#include "platform/files/PathBytes.h"
#include "raster/format/Top50HeaderIo.h"
#include "raster/format/Top50Lzw.h"
#include "raster/format/Top50Sheet.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// A header file and its tile file beside it, removed at exit.
struct SheetFiles {
    kvfuzz::ScratchFile header{".mph"};
    std::string tiles = header.Path().substr(0, header.Path().size() - 1) + "r";
    ~SheetFiles() { ::unlink(tiles.c_str()); }
};

void WriteFile(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const SheetFiles files;
    static auto decoder = std::make_unique<Top50LzwDecoderState>();
    kvfuzz::Input input(data, size);
    const unsigned mode = input.Byte() % 3;
    if (mode == 0) {
        const std::size_t capacity = input.Take<std::uint16_t>() + 1u;
        const std::string_view rest = input.Rest();
        // Exact-size copies, so that any read past either end is seen.
        const std::vector<std::uint8_t> stream(rest.begin(), rest.end());
        std::vector<std::uint8_t> out(capacity);
        const std::size_t full = Top50LzwDecode(*decoder, out.data(), capacity, stream.data(), stream.size());
        KV_FUZZ_CHECK(stream.empty() ? full == 0 : true);
    } else if (mode == 1) {
        const std::string_view rest = input.Rest();
        const std::vector<std::uint8_t> bytes(rest.begin(), rest.end());
        Top50HeaderRecord record;
        ReadTop50Header(record, bytes.data(), bytes.data() + bytes.size());
        KV_FUZZ_CHECK(record.refPointCount <= 32 && record.colourCount <= 256 && record.name[255] == '\0');
    } else {
        const std::size_t headerLength = input.Take<std::uint16_t>();
        const std::string_view rest = input.Rest();
        const std::string_view header = rest.substr(0, headerLength);
        WriteFile(files.header.Path(), header);
        WriteFile(files.tiles, rest.substr(header.size()));
        Top50Sheet sheet;
        if (sheet.Open(PathToWide(files.header.Path()))) {
            const Top50HeaderRecord& r = sheet.GetRecord();
            std::vector<std::uint8_t> tile(r.tileBytes);
            unsigned read = 0;
            for (std::uint32_t row = 0; row < r.tilesDown && read < 4096; ++row) {
                for (std::uint32_t column = 0; column < r.tilesAcross && read < 4096; ++column, ++read) {
                    const std::size_t n = sheet.ReadTile(tile.data(), tile.size(), static_cast<int>(column),
                                                         static_cast<int>(row));
                    KV_FUZZ_CHECK(n <= tile.size());
                    sheet.IsTilePresent(static_cast<int>(column), static_cast<int>(row));
                }
            }
            double lon, lat, x, y;
            if (sheet.GetHeader().PixelToGeo(r.width / 2.0, r.height / 2.0, lon, lat, false))
                sheet.GetHeader().GeoToPixel(lon, lat, x, y, true);
        }
    }
    return 0;
}
