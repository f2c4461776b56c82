/*
 * Streams the visible image into a bitmap file row by row, holding only one row in memory. The
 * palette size decides the pixel depth, from which the row length, pixel offset and file size
 * follow before anything is written. Each early return leaves the file uncommitted, so the commit
 * at the end is the one step that replaces the target.
 */
#include "raster/server/ExportMapAsBmp.h"

#include "mapview/core/IMapServer.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathBytes.h"

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Stores the low byte first whatever the machine's byte order, as the format requires.
void Put16(std::uint8_t* at, std::uint32_t v)
{
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::uint8_t* at, std::uint32_t v)
{
    Put16(at, v);
    Put16(at + 2, v >> 16);
}

// Ends the pixel access however the export ends.
struct PixelAccess {
    explicit PixelAccess(IMapServer& s) : server(s) { server.BeginPixelAccess(); }
    ~PixelAccess() { server.EndPixelAccess(); }
    IMapServer& server;
};

} // namespace

bool ExportMapAsBmp(IMapServer& server, const std::wstring& path)
{
    AtomicFile file;
    if (!file.Open(WideToPath(path)))
        return false;
    // Declared after the file, so the pixel access ends before the file object is destroyed.
    PixelAccess access(server);
    Rect rect;
    // Nothing shown, nothing to write.
    if (!server.GetVisibleImageRect(&rect) || rect.IsEmpty())
        return false;
    // Called without a buffer, this yields the number of colours: 16 give 4 bits, 17 give 8, and 0
    // or 257 give 24.
    const int n = std::max(0, server.GetPalette(nullptr, 0));
    const std::uint32_t bits = n == 0 || n > 256 ? 24 : n <= 16 ? 4 : 8;
    const std::uint32_t colours = bits == 24 ? 0 : static_cast<std::uint32_t>(n);
    const std::uint32_t width = static_cast<std::uint32_t>(std::max(0, rect.Width()));
    const std::uint32_t height = static_cast<std::uint32_t>(std::max(0, rect.Height()));
    // Rows are padded to multiples of 4 bytes: 5 pixels of 24 bits need 15 bytes and take 16. The
    // 64-bit arithmetic keeps the size test below meaningful.
    const std::uint64_t stride = (static_cast<std::uint64_t>(bits) * width + 31) / 32 * 4;
    const std::uint64_t offset = 54 + 4ull * colours;
    const std::uint64_t size = offset + stride * height;
    // The size field in the header has only 32 bits.
    if (size > 0xFFFFFFFFull)
        return false;

    std::uint8_t header[54] = {};
    header[0] = 'B';
    header[1] = 'M';
    Put32(header + 2, static_cast<std::uint32_t>(size));
    Put32(header + 10, static_cast<std::uint32_t>(offset));
    Put32(header + 14, 40);
    Put32(header + 18, width);
    // A positive height means that the bottom row comes first, hence the descending loop below.
    Put32(header + 22, height);
    Put16(header + 26, 1);
    Put16(header + 28, bits);
    Put32(header + 46, colours);
    std::ostream& out = file.Stream();
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    if (colours > 0) {
        std::vector<std::uint32_t> palette(colours);
        const int got = server.GetPalette(palette.data(), static_cast<int>(colours));
        if (got < static_cast<int>(colours))
            return false;
        std::vector<std::uint8_t> bytes(4 * colours);
        // The fourth byte of a palette entry is reserved and written as 0.
        for (std::uint32_t i = 0; i < colours; ++i)
            Put32(&bytes[4 * i], palette[i] & 0xFFFFFF);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::vector<std::uint8_t> line(static_cast<std::size_t>(stride));
    for (int y = rect.bottom - 1; y >= rect.top && out; --y) {
        // Clears the padding and the old nibbles, since the 4-bit case combines pixels with OR.
        std::fill(line.begin(), line.end(), 0);
        for (std::uint32_t i = 0; i < width; ++i) {
            const unsigned column = static_cast<unsigned>(rect.left) + i;
            const unsigned row = static_cast<unsigned>(y);
            if (bits == 24) {
                std::uint32_t colour = 0;
                server.GetPixelColor(column, row, &colour);
                line[3 * i] = static_cast<std::uint8_t>(colour);
                line[3 * i + 1] = static_cast<std::uint8_t>(colour >> 8);
                line[3 * i + 2] = static_cast<std::uint8_t>(colour >> 16);
            } else {
                std::uint8_t index = 0;
                server.GetPixelIndex(column, row, &index);
                // With 4 bits the even pixel takes the high nibble: indices 3 and 10 make the byte
                // 0x3A.
                if (bits == 8)
                    line[i] = index;
                else
                    line[i / 2] |= static_cast<std::uint8_t>((i & 1) ? (index & 0x0F) : (index & 0x0F) << 4);
            }
        }
        out.write(reinterpret_cast<const char*>(line.data()), static_cast<std::streamsize>(line.size()));
    }
    return out.good() && file.Commit();
}
