// The bitmap export of the visible raster image: the header fields, the
// palette, rows bottom-up with 4-bit pixels high nibble first and zero
// padding, true colour, and that a failed export changes no file. A second
// reader, check_bmp.py, checks the files of the first test again.
#include "raster/server/ExportMapAsBmp.h"

#include "platform/files/PathBytes.h"
#include "support/TestSupport.h"
#include "support/mapview/draw/LinearMapServer.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// A raster of n palette colours (0: true colour) whose visible part is rect.
class RasterDouble : public LinearMapServer {
public:
    RasterDouble(int colours, Rect visible) : colours_(colours), visible_(visible) {}
    bool GetVisibleImageRect(Rect* rect) const override
    {
        *rect = visible_;
        return true;
    }
    // A null entries asks for the count alone. A filling call may return less than that count:
    // with 16 colours and shortPalette 1, the count is 16 but at most 15 entries are filled.
    int GetPalette(std::uint32_t* entries, int capacity) override
    {
        if (!entries)
            return colours_;
        const int n = std::min(capacity, colours_ - shortPalette);
        for (int i = 0; i < n; ++i)
            entries[i] = PaletteColour(i);
        return n;
    }
    // Neighbours in a row differ by one and each row shifts the pattern by three, so swapped
    // pixels show up. The modulo needs a nonzero colours_, so the test reads true colour through
    // GetPixelColor instead.
    bool GetPixelIndex(unsigned column, unsigned row, std::uint8_t* index) override
    {
        *index = static_cast<std::uint8_t>((column + 3 * row) % static_cast<unsigned>(colours_));
        return true;
    }
    // Column, row and their sum go into red, green and blue, so exchanged channels or axes change
    // the value: column 3, row 6 gives 0x154209.
    bool GetPixelColor(unsigned column, unsigned row, std::uint32_t* colour) override
    {
        *colour = (column * 7) << 16 | (row * 11) << 8 | ((column + row) & 0xFF);
        return true;
    }
    // The step is odd, so no two of up to 256 entries are equal after the mask. Entry 0 is
    // 0x102030 and entry 1 is 0x112233.
    static std::uint32_t PaletteColour(int i) { return static_cast<std::uint32_t>(i * 0x010203 + 0x102030) & 0xFFFFFF; }
    // Number of entries by which a filling call falls short of the count reported for a null
    // buffer.
    int shortPalette = 0;

private:
    int colours_;
    Rect visible_;
};

// A file that cannot be opened yields an empty vector, not an error.
std::vector<std::uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Little-endian, without a bounds check, so the caller must know the size first. The top byte is
// widened before the shift because a value of 128 or more would overflow a signed int.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

} // namespace

TEST(ExportMapAsBmp, WritesTheVisiblePartAtTheDepthOfItsPalette)
{
    kvtest::TempFolder temp;
    // check_bmp.py reads the same files again when it names a folder to keep them in.
    const char* keep = std::getenv("KV_BMP_OUTPUT_DIR");
    const std::string folder = keep && *keep ? std::string(keep) : temp.Path();
    // Rows are padded to a multiple of four bytes: nine pixels take 5 bytes at 4 bits, 9 at 8 bits
    // and 27 at 24 bits, giving 8, 12 and 28. Two colours still use 4 bits, and 300 are too many
    // for a byte index, so they go out as true colour.
    struct Case {
        int colours;
        std::uint16_t bits;
        std::uint32_t stride; // 9 pixels a row
    } const cases[] = {{16, 4, 8}, {2, 4, 8}, {100, 8, 12}, {256, 8, 12}, {0, 24, 28}, {300, 24, 28}};
    // Starts away from the origin, so an export that ignored left or top would show the wrong
    // pixels. Right and bottom are exclusive.
    const Rect visible{3, 2, 12, 7}; // 9 x 5
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colours);
        RasterDouble server(c.colours, visible);
        const std::string path = folder + "/map" + std::to_string(c.colours) + ".bmp";
        ASSERT_TRUE(ExportMapAsBmp(server, PathToWide(path)));
        const std::vector<std::uint8_t> b = ReadAll(path);
        const std::uint32_t n = c.bits == 24 ? 0 : static_cast<std::uint32_t>(c.colours);
        // The table holds exactly n entries, not a full 16 or 256: 100 colours put the pixels at
        // 54 + 400 = 454.
        const std::uint32_t offset = 54 + 4 * n;
        // Must stop the test on a mismatch, since the reads below index b unchecked.
        ASSERT_EQ(b.size(), offset + 5 * c.stride);
        EXPECT_EQ(U16(b, 0), 0x4D42);
        EXPECT_EQ(U32(b, 2), b.size());
        EXPECT_EQ(U32(b, 6), 0u);
        EXPECT_EQ(U32(b, 10), offset);
        EXPECT_EQ(U32(b, 14), 40u);
        EXPECT_EQ(U32(b, 18), 9u);
        EXPECT_EQ(U32(b, 22), 5u);
        EXPECT_EQ(U16(b, 26), 1);
        EXPECT_EQ(U16(b, 28), c.bits);
        EXPECT_EQ(U32(b, 30), 0u);
        EXPECT_EQ(U32(b, 46), n);
        EXPECT_EQ(U32(b, 50), 0u);
        for (std::uint32_t i = 0; i < n; ++i)
            EXPECT_EQ(U32(b, 54 + 4 * i), RasterDouble::PaletteColour(static_cast<int>(i)));
        // The first row in the file is the bottom one.
        for (int fileRow = 0; fileRow < 5; ++fileRow) {
            const std::size_t at = offset + static_cast<std::size_t>(fileRow) * c.stride;
            // File row 0 is raster row 6, file row 4 is raster row 2.
            const unsigned row = static_cast<unsigned>(visible.bottom - 1 - fileRow);
            for (unsigned i = 0; i < 9; ++i) {
                const unsigned column = static_cast<unsigned>(visible.left) + i;
                if (c.bits == 24) {
                    std::uint32_t colour = 0;
                    server.GetPixelColor(column, row, &colour);
                    // Blue is stored first, so the three bytes read little-endian give 0xRRGGBB.
                    EXPECT_EQ(b[at + 3 * i] | b[at + 3 * i + 1] << 8 | b[at + 3 * i + 2] << 16, colour);
                    continue;
                }
                std::uint8_t index = 0;
                server.GetPixelIndex(column, row, &index);
                // Even pixels sit in the high nibble: pixel 2 is the high half of byte 1, pixel 3
                // its low half.
                const int stored = c.bits == 8 ? b[at + i] : (i & 1) ? b[at + i / 2] & 0x0F : b[at + i / 2] >> 4;
                EXPECT_EQ(stored, index) << fileRow << "," << i;
            }
            // The odd ninth pixel leaves the low nibble empty; the padding is zero.
            const std::size_t used = c.bits == 4 ? 5 : c.bits == 8 ? 9 : 27;
            if (c.bits == 4) {
                EXPECT_EQ(b[at + 4] & 0x0F, 0);
            }
            for (std::size_t k = used; k < c.stride; ++k)
                EXPECT_EQ(b[at + k], 0) << fileRow;
        }
        // Another decoder reads the same picture.
        const QImage image(QString::fromStdString(path));
        ASSERT_EQ(image.size(), QSize(9, 5));
        std::uint32_t expected = 0;
        if (c.bits == 24) {
            // QImage counts rows from the top, so its last pixel (8, 4) is raster column 11, row
            // 6.
            server.GetPixelColor(3 + 8, 2 + 4, &expected);
        } else {
            std::uint8_t index = 0;
            server.GetPixelIndex(3 + 8, 2 + 4, &index);
            expected = RasterDouble::PaletteColour(index);
        }
        EXPECT_EQ(image.pixel(8, 4) & 0xFFFFFF, expected);
    }
}

TEST(ExportMapAsBmp, AFailedExportChangesNoFile)
{
    kvtest::TempFolder folder;
    const std::string path = folder.Write("old.bmp", "old");
    RasterDouble server(16, Rect{0, 0, 4, 4});
    // The palette is announced with 16 colours but delivers 15, which must fail the export and
    // leave the old file's bytes.
    server.shortPalette = 1;
    EXPECT_FALSE(ExportMapAsBmp(server, PathToWide(path)));
    EXPECT_EQ(ReadAll(path), std::vector<std::uint8_t>({'o', 'l', 'd'}));
    EXPECT_FALSE(ExportMapAsBmp(server, PathToWide(folder.Path("missing/new.bmp"))));
    // GetVisibleImageRect still returns true here, so the export has to refuse because of the rect
    // itself.
    RasterDouble nothingShown(16, Rect{});
    EXPECT_FALSE(ExportMapAsBmp(nothingShown, PathToWide(path)));
    EXPECT_EQ(ReadAll(path), std::vector<std::uint8_t>({'o', 'l', 'd'}));
}
