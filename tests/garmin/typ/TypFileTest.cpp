/*
 * Exercises the reading of Garmin TYP data from byte buffers put together in memory, with a few
 * real files for opening and for BMP output. A TypFile must attach or open successfully first; a
 * cursor then walks one section's index and yields type codes and element positions. The element
 * decoders are tested apart from that, on hand-made bytes: they take a begin and an end pointer
 * and must refuse data that stops short. Several cases patch single bytes of a well-formed file at
 * fixed header offsets, so they depend on the header layout.
 */
#include "garmin/typ/TypElements.h"
#include "garmin/typ/TypFile.h"
#include "garmin/typ/TypIndexCursor.h"

#include "support/TestSupport.h"
#include "support/garmin/typ/TypBuilder.h"

#include "platform/files/PathBytes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace kvtest::garmin;

namespace {

// A one-colour polygon element.
Bytes SolidPolygon(std::uint32_t rgb)
{
    // One type byte and three colour bytes make four in all, which the index test relies on for
    // the position of the second element.
    Bytes b{0x06};
    PutColor(b, rgb);
    return b;
}

// Collects the code of each entry and the distance of its element from the start of the file. Load
// has to succeed before code and element are read, and its false result ends the walk, at the end
// of the index as well as at a bad record.
std::vector<std::pair<std::uint64_t, std::size_t>> Walk(const TypFile& file, TypSectionKind kind)
{
    std::vector<std::pair<std::uint64_t, std::size_t>> entries;
    for (TypIndexCursor cursor(file, kind); cursor.Load(); cursor.Next())
        entries.emplace_back(cursor.GetCode(), static_cast<std::size_t>(cursor.GetElement() - file.GetData()));
    return entries;
}

} // namespace

TEST(TypFileTest, AttachChecksHeaderAndAreas)
{
    TypBuilder builder;
    builder.sections[1].push_back({TypeWord(1), {0x06, 0x00, 1, 2, 3, 4}});
    const Bytes good = builder.Build();

    struct Case {
        const char* what;
        Bytes bytes;
        bool ok;
    };
    Bytes noSignature = good;
    noSignature[5] = 'X';
    Bytes lineIndexTooLong;
    {
        // Line index: offset + size one byte beyond the end.
        const std::uint32_t offset = good[0x3D] | good[0x3E] << 8;
        // This makes offset + size equal to the file size + 1. The offset was read from its two
        // low bytes, which is enough for a file this small.
        const std::uint32_t size = static_cast<std::uint32_t>(good.size()) - offset + 1;
        lineIndexTooLong = good;
        for (int i = 0; i < 4; ++i)
            lineIndexTooLong[0x43 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
    }
    Bytes lineIndexExact = lineIndexTooLong;
    // Taking one off the low byte brings the size back to the exact end. No borrow is carried, so
    // this needs a low byte that isn't zero.
    lineIndexExact[0x43] = static_cast<std::uint8_t>(lineIndexExact[0x43] - 1);
    Bytes drawOrderBeyond = good;
    // The size is little-endian, so 0x80 in its top byte makes it at least 0x80000000.
    drawOrderBeyond[0x5A] = 0x80;  // size of 2 GiB
    // All four offset bytes become 0xFF, which gives 0xFFFFFFFF. The file must be refused although
    // no point element was added to it.
    Bytes pointDataHuge = good;
    for (int i = 0; i < 4; ++i)
        pointDataHuge[0x17 + static_cast<std::size_t>(i)] = 0xFF;  // offset near 4 GiB: no overflow
    // 92 bytes is the full header, so that case has a complete header but lacks the areas it
    // describes.
    const Case cases[] = {
        {"complete", good, true},
        {"91 bytes", Bytes(good.begin(), good.begin() + 91), false},
        {"92-byte header only", Bytes(good.begin(), good.begin() + 92), false},
        {"no signature", noSignature, false},
        {"line index one byte too long", lineIndexTooLong, false},
        {"line index to the end", lineIndexExact, true},
        {"draw order beyond", drawOrderBeyond, false},
        {"point data offset near 4 GiB", pointDataHuge, false},
    };
    for (const Case& c : cases) {
        // A fresh object for each case keeps the data of an earlier successful attach out of the
        // HasData check.
        TypFile file;
        EXPECT_EQ(file.Attach(c.bytes.data(), c.bytes.size()), c.ok) << c.what;
        EXPECT_EQ(file.HasData(), c.ok) << c.what;
    }
    TypFile file;
    EXPECT_FALSE(file.Attach(nullptr, 100));
}

TEST(TypFileTest, IndexRecordSizes)
{
    struct Case {
        int recordSize;
        std::size_t entries;
    };
    // A record is a two-byte type word followed by the element offset, so sizes 3 to 6 leave one
    // to four offset bytes. Size 2 leaves none and size 7 leaves five; both give an empty walk,
    // while Attach still succeeds.
    const Case cases[] = {{2, 0}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 0}};
    for (const Case& c : cases) {
        TypBuilder builder;
        builder.recordSize[2] = c.recordSize;
        builder.sections[2].push_back({TypeWord(0x3C), SolidPolygon(0x0000FF)});
        builder.sections[2].push_back({TypeWord(0x4B), SolidPolygon(0x00FF00)});
        const Bytes bytes = builder.Build();
        TypFile file;
        ASSERT_TRUE(file.Attach(bytes.data(), bytes.size()));
        const auto entries = Walk(file, TypSectionKind::Polygons);
        ASSERT_EQ(entries.size(), c.entries) << c.recordSize;
        // Positions count from the start of the file, so the first element sits at the section's
        // dataOffset and the second four bytes on, right after the first solid polygon.
        if (c.entries == 2) {
            const std::size_t data = file.GetSection(TypSectionKind::Polygons).dataOffset;
            EXPECT_EQ(entries[0], std::make_pair(std::uint64_t{0x3C}, data));
            EXPECT_EQ(entries[1], std::make_pair(std::uint64_t{0x4B}, data + 4));
        }
    }
}

TEST(TypFileTest, WideOffsetsAndTheEndOfTheWalk)
{
    // A 5-byte record holds a 3-byte offset: the high byte must count.
    TypBuilder builder;
    builder.recordSize[0] = 5;
    // Three elements of three bytes each put the offsets at 0, 3 and 6.
    builder.sections[0].push_back({TypeWord(0x2A), {0x00, 1, 1}});
    builder.sections[0].push_back({TypeWord(0x2B), {0x00, 1, 1}});
    builder.sections[0].push_back({TypeWord(0x2C), {0x00, 1, 1}});
    Bytes bytes = builder.Build();
    TypFile file;
    ASSERT_TRUE(file.Attach(bytes.data(), bytes.size()));
    // The second record starts 5 bytes into the index, and its byte 4 is the high byte of the
    // offset. If that byte were ignored, the offset would still be 3 and the walk would find all
    // three entries.
    const TypSection points = file.GetSection(TypSectionKind::Points);
    // Second record: offset 0x010003 lies beyond the 9 data bytes: the walk ends there.
    bytes[points.indexOffset + 5 + 4] = 0x01;
    // Attach accepts the file all the same, because element offsets are judged during the walk.
    // The third record is not reached, although its own offset is good.
    ASSERT_TRUE(file.Attach(bytes.data(), bytes.size()));
    const auto entries = Walk(file, TypSectionKind::Points);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, 0x2A00u);
}

TEST(TypFileTest, TypeWords)
{
    // A word holds the type in its upper 11 bits and the subtype in its low 5. 0x05E6 splits into
    // 0x2F and 6, so the point code is 0x2F06. The shape word 0x0140 has type 0x0A and gives just
    // that type, while 0x2A01 has type 0x150, too large for a byte, and keeps its subtype in the
    // low byte: 0x15001.
    EXPECT_EQ(TypIndexCursor::PointCode(0x2A01), 0x15001u);
    EXPECT_EQ(TypIndexCursor::ShapeCode(0x2A01), 0x15001u);
    EXPECT_EQ(TypIndexCursor::ShapeCode(0x0140), 0x0Au);
    EXPECT_EQ(TypIndexCursor::PointCode(0x0540), 0x2A00u);
    EXPECT_EQ(TypIndexCursor::PointCode(0x05E6), 0x2F06u);
    EXPECT_EQ(TypIndexCursor::ShapeCode(0x1FE0), 0xFFu);
}

TEST(TypFileTest, DrawOrderRecords)
{
    TypBuilder builder;
    builder.DrawOrder(0x01, 0);
    // A record of zeros takes up an index of its own and does not end the table, so the third
    // record is found at index 2.
    builder.DrawOrder(0x00, 0);
    builder.DrawOrder(0x02, 0b101);
    const Bytes bytes = builder.Build();
    TypFile file;
    ASSERT_TRUE(file.Attach(bytes.data(), bytes.size()));
    ASSERT_EQ(file.GetDrawOrderCount(), 3u);
    TypDrawOrderRecord record;
    ASSERT_TRUE(file.GetDrawOrderEntry(2, record));
    EXPECT_EQ(record.type, 0x02);
    EXPECT_EQ(record.subtypes, 0b101u);
    EXPECT_FALSE(file.GetDrawOrderEntry(3, record));

    // Records too short for their fields are not read at all.
    Bytes shortRecords = bytes;
    // The header byte at 0x55 gives the length of a draw order record. Attach accepts the short
    // length, and the count drops to 0.
    shortRecords[0x55] = 4;
    ASSERT_TRUE(file.Attach(shortRecords.data(), shortRecords.size()));
    EXPECT_EQ(file.GetDrawOrderCount(), 0u);
}

TEST(TypFileTest, OpenMapsAFileAndReportsFailures)
{
    kvtest::TempFolder folder;
    TypBuilder builder;
    builder.sections[2].push_back({TypeWord(0x3C), SolidPolygon(0x0000FF)});
    const Bytes bytes = builder.Build();
    const std::string path = folder.Write("a.typ", std::string(bytes.begin(), bytes.end()));
    TypFile file;
    ASSERT_TRUE(file.Open(PathToWide(path)));
    EXPECT_EQ(Walk(file, TypSectionKind::Polygons).size(), 1u);
    file.Close();
    EXPECT_FALSE(file.HasData());

    EXPECT_FALSE(file.Open(PathToWide(folder.Path("missing.typ"))));
    EXPECT_NE(file.GetLastErrno(), 0);
    // 200 bytes exceed the 92-byte header, so it is the contents and not a short header that get
    // this file refused.
    const std::string junk = folder.Write("junk.typ", std::string(200, 'x'));
    EXPECT_FALSE(file.Open(PathToWide(junk)));
    EXPECT_FALSE(file.HasData());
}

TEST(TypElementTest, IconBitsPerPixel)
{
    struct Case {
        unsigned colours, mode, bits;
    };
    // In mode 0 the width is the smallest of 1, 2, 4 and 8 bits that can hold the colour count
    // itself: 3 fits in 2 bits, 15 in 4, and 16 needs 8. Mode 0x10 counts one colour more, so 3
    // becomes 4 and needs 4 bits, and 15 becomes 16 and needs 8.
    const Case cases[] = {{0, 0, 1}, {1, 0, 1}, {1, 0x10, 2}, {2, 0, 2}, {3, 0, 2}, {3, 0x10, 4},
                          {15, 0, 4}, {15, 0x10, 8}, {16, 0, 8}, {255, 0x20, 8}, {1, 0x30, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(TypIconBitsPerPixel(c.colours, c.mode), c.bits) << c.colours << " " << c.mode;
}

TEST(TypElementTest, IconWithTransparencyColours)
{
    // Two 28-bit colours, least significant bit first: red opaque, green with
    // transparency 8 (clear). 2 bits per pixel; a 3 x 1 icon: 0, 1, 2.
    Bytes b{2, 0x20};
    std::uint64_t bits = 0;
    bits |= std::uint64_t{0x00} | std::uint64_t{0x00} << 8 | std::uint64_t{0xFF} << 16 | std::uint64_t{0} << 24;
    bits |= (std::uint64_t{0x00} | std::uint64_t{0xFF} << 8 | std::uint64_t{0x00} << 16 | std::uint64_t{8} << 24) << 28;
    Put(b, bits, 7);
    // Pixels are taken from the low end, two bits each, so 10 01 00 reads as 0, 1, 2.
    b.push_back(0b100100);
    TypIcon icon;
    const std::uint8_t* p = b.data();
    ASSERT_TRUE(DecodeTypIcon(p, b.data() + b.size(), 3, 1, icon));
    EXPECT_EQ(p, b.data() + b.size());
    EXPECT_EQ(icon.bitsPerPixel, 2);
    EXPECT_EQ(icon.ColorAt(0, 0), 0xFF0000u);
    EXPECT_TRUE(icon.IsTransparent(1, 0));
    EXPECT_TRUE(icon.IsTransparent(2, 0));  // index 2 of 2 colours
    // One pixel row short: refused, the cursor stays.
    p = b.data();
    EXPECT_FALSE(DecodeTypIcon(p, b.data() + b.size(), 3, 2, icon));
    EXPECT_EQ(p, b.data());
    // The largest icon reads exactly its rows, no further.
    Bytes large{0, 0};
    large.resize(2 + 32 * 255, 0);
    p = large.data();
    ASSERT_TRUE(DecodeTypIcon(p, large.data() + large.size(), 255, 255, icon));
    EXPECT_TRUE(icon.AllTransparent());
    p = large.data();
    EXPECT_FALSE(DecodeTypIcon(p, large.data() + large.size() - 1, 255, 255, icon));
}

TEST(TypElementTest, TextBlocksChooseTheLanguage)
{
    struct Case {
        std::vector<std::pair<int, std::string>> texts;
        std::wstring name;
    };
    // Language 4 wins wherever it stands, then language 0, and failing both the first text is
    // taken. Names in capitals come out with just the first letter large, as FOUR becomes Four.
    const Case cases[] = {
        {{{4, "FOUR"}, {0, "ZERO"}}, L"Four"},
        {{{0, "ZERO"}, {4, "FOUR"}}, L"Four"},
        {{{2, "TWO"}, {0, "ZERO"}, {3, "THREE"}}, L"Zero"},
        {{{2, "TWO"}, {3, "THREE"}}, L"Two"},
        {{}, L""},
    };
    for (const Case& c : cases) {
        Bytes b;
        PutTexts(b, c.texts);
        b.push_back(0xEE);  // what follows the block
        const std::uint8_t* p = b.data();
        // Starting from x shows that an empty block clears the name and does not just leave it
        // alone.
        std::wstring name = L"x";
        ASSERT_TRUE(DecodeTypTexts(p, b.data() + b.size(), 1252, name));
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(*p, 0xEE);
    }
    // A block longer than its section, and a text without its zero byte.
    Bytes cut;
    PutTexts(cut, {{4, "LONG NAME"}});
    const std::uint8_t* p = cut.data();
    std::wstring name;
    EXPECT_FALSE(DecodeTypTexts(p, cut.data() + cut.size() - 1, 1252, name));
    // 0x09 is 4 * 2 + 1, for the four bytes that follow: the language and three letters. The end
    // of the block then ends the text in place of a zero byte.
    const Bytes unterminated{0x09, 0x04, 'A', 'B', 'C'};
    p = unterminated.data();
    ASSERT_TRUE(DecodeTypTexts(p, unterminated.data() + unterminated.size(), 1252, name));
    EXPECT_EQ(name, L"Abc");
}

TEST(TypElementTest, CutElementsAreRefused)
{
    // After the first byte come width 2, height 2, two colours and mode 0x10. That makes 2 bits
    // per pixel, so each of the two rows below fits in one byte.
    Bytes point{0x0D, 2, 2, 2, 0x10};
    PutColor(point, 0x0000FF);
    PutColor(point, 0xFFFF00);
    point.push_back(0x04);
    point.push_back(0x02);
    PutTexts(point, {{4, "DINING"}});
    point.insert(point.end(), {0x0A, 0x00, 0xFF, 0x00});

    // The upper bits of the first byte give the number of pattern rows. There are none here, so
    // two single bytes follow the colours where the pattern line below has its rows.
    Bytes line{0x00, 0x05};
    PutColor(line, 0xFF0000);
    PutColor(line, 0x000000);
    line.insert(line.end(), {3, 5});
    PutTexts(line, {{4, "ROAD"}});
    line.insert(line.end(), {0x0B, 1, 2, 3});

    // Two rows in the upper bits and colour type 6 in the low three make 0x16. The two 4-byte rows
    // after the colour must match that count.
    Bytes patternLine{static_cast<std::uint8_t>(2 << 3 | 6), 0x00};
    PutColor(patternLine, 0x0000FF);
    Put(patternLine, 0x00FF00FF, 4);
    Put(patternLine, 0x00FF00FF, 4);

    Bytes polygon{0x38};
    PutColor(polygon, 0xFF0000);
    PutColor(polygon, 0x0000FF);
    for (int i = 0; i < 32; ++i)
        Put(polygon, 0x55555555, 4);
    PutTexts(polygon, {{4, "TOWN"}});
    polygon.insert(polygon.end(), {0x1B, 1, 2, 3, 4, 5, 6});

    struct Case {
        const char* what;
        // This is a reference, so the four buffers above must stay alive and unchanged while the
        // cases run.
        const Bytes& bytes;
        // Lambdas without captures convert to this plain function pointer, which lets decoders
        // with different element types share one loop.
        bool (*decode)(const std::uint8_t*, const std::uint8_t*, unsigned);
    };
    const Case cases[] = {
        {"point", point, [](const std::uint8_t* b, const std::uint8_t* e, unsigned cp) { TypPointElement x; return DecodeTypPoint(b, e, cp, x); }},
        {"line", line, [](const std::uint8_t* b, const std::uint8_t* e, unsigned cp) { TypLineElement x; return DecodeTypLine(b, e, cp, x); }},
        {"pattern line", patternLine, [](const std::uint8_t* b, const std::uint8_t* e, unsigned cp) { TypLineElement x; return DecodeTypLine(b, e, cp, x); }},
        {"polygon", polygon, [](const std::uint8_t* b, const std::uint8_t* e, unsigned cp) { TypPolygonElement x; return DecodeTypPolygon(b, e, cp, x); }},
    };
    for (const Case& c : cases) {
        // Each element decodes whole; every shorter cut is refused. The cut
        // copy lives in its own buffer, so a read past it is a sanitizer report.
        EXPECT_TRUE(c.decode(c.bytes.data(), c.bytes.data() + c.bytes.size(), 1252)) << c.what;
        // The first cut is empty and its data() may be null, so the decoders must cope with begin
        // equal to end.
        for (std::size_t n = 0; n < c.bytes.size(); ++n) {
            const Bytes cut(c.bytes.begin(), c.bytes.begin() + static_cast<std::ptrdiff_t>(n));
            EXPECT_FALSE(c.decode(cut.data(), cut.data() + cut.size(), 1252)) << c.what << " cut to " << n;
        }
    }
}

TEST(TypElementTest, UnknownColourTypes)
{
    struct Case {
        bool line;
        std::uint8_t first;
    };
    const Case cases[] = {{false, 0x00}, {false, 0x05}, {false, 0x0A}, {false, 0x0C}, {true, 0x02}, {true, 0x04}, {true, 0x0C}};
    // 200 spare bytes are more than a 128-byte pattern and its colours need, so a refusal comes
    // from the colour type and not from running out of data.
    const Bytes tail(200, 0);
    for (const Case& c : cases) {
        Bytes b{c.first, 0};
        b.insert(b.end(), tail.begin(), tail.end());
        TypLineElement line;
        TypPolygonElement polygon;
        const bool ok = c.line ? DecodeTypLine(b.data(), b.data() + b.size(), 0, line)
                               : DecodeTypPolygon(b.data(), b.data() + b.size(), 0, polygon);
        EXPECT_FALSE(ok) << int(c.first);
    }
}

TEST(TypElementTest, IconAsPackedBitmapAndBmpFile)
{
    // A 2 x 2 icon: blue, yellow / clear, blue.
    Bytes b{2, 0x10};
    PutColor(b, 0x0000FF);
    PutColor(b, 0xFFFF00);
    // From the low bits up, 0x04 holds the indexes 0 and 1, and 0x02 holds 2 and 0. Index 2 is
    // past the two colours and therefore clear.
    b.push_back(0x04);
    b.push_back(0x02);
    TypIcon icon;
    const std::uint8_t* p = b.data();
    ASSERT_TRUE(DecodeTypIcon(p, b.data() + b.size(), 2, 2, icon));
    const std::vector<std::uint8_t> dib = icon.ToPackedDib();
    // Header 40, palette 4 entries (2 colours, black, white), rows of 4 bytes x 4.
    ASSERT_EQ(dib.size(), 40u + 16u + 16u);
    EXPECT_EQ(dib[8], 4);   // height 2H
    EXPECT_EQ(dib[14], 8);  // bits
    // The rows begin after header and palette, at 40 + 16 = 56. The mask takes the first 8 bytes
    // and the picture the next 8, each row being two pixel bytes and two of padding. The palette
    // runs blue 0, yellow 1, black 2, white 3.
    const std::uint8_t* rows = dib.data() + 56;
    // Mask bottom-up: first stored row is the icon's last (clear, opaque).
    EXPECT_EQ(rows[0], 3);  // white: clear
    EXPECT_EQ(rows[1], 2);  // black: opaque
    EXPECT_EQ(rows[4], 2);
    EXPECT_EQ(rows[5], 2);
    // Picture: last row clear -> white, blue -> index 0; then blue, yellow.
    EXPECT_EQ(rows[8], 3);
    EXPECT_EQ(rows[9], 0);
    EXPECT_EQ(rows[12], 0);
    EXPECT_EQ(rows[13], 1);

    kvtest::TempFolder folder;
    const std::string path = folder.Path("icon.bmp");
    ASSERT_TRUE(WriteBmpFile(PathToWide(path), dib));
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(file.size(), 14u + dib.size());
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    // The total is 14 + 72 = 86, so the low byte of the size field is enough. The cast keeps a
    // char above 127 from turning negative.
    EXPECT_EQ(static_cast<unsigned char>(file[2]), 14u + dib.size());
    EXPECT_EQ(static_cast<unsigned char>(file[10]), 54u + 16u);  // pixel offset

    // A failed save reports failure: the folder does not exist, or the DIB is junk.
    EXPECT_FALSE(WriteBmpFile(PathToWide(folder.Path("no/such/folder/icon.bmp")), dib));
    // Ten bytes can't hold the 40-byte header that starts a DIB.
    EXPECT_FALSE(WriteBmpFile(PathToWide(folder.Path("junk.bmp")), std::vector<std::uint8_t>(10, 1)));
}

TEST(TypElementTest, PatternAsPackedBitmap)
{
    // Two rows: the top one with pixel 0 set, the bottom one with pixel 31.
    const std::uint32_t rows[] = {0x00000001u, 0x80000000u};
    // Pixel n is bit n of a row word, while the DIB keeps pixel 0 in the top bit of the first
    // byte. So 0x80000000 is stored as 0, 0, 0, 0x01 and 0x00000001 as 0x80, 0, 0, 0.
    const std::vector<std::uint8_t> dib = MakePatternDib(rows, 2, 0xFF0000, TypNoColor);
    // Header 40, two palette entries of 4 bytes, and two rows of 32 pixels in 4 bytes each.
    ASSERT_EQ(dib.size(), 40u + 8u + 8u);
    EXPECT_EQ(dib[14], 1);  // one bit per pixel
    // Palette: background (white when clear), then foreground red (blue, green, red, 0).
    EXPECT_EQ((std::vector<std::uint8_t>(dib.begin() + 40, dib.begin() + 48)), (std::vector<std::uint8_t>{255, 255, 255, 0, 0, 0, 255, 0}));
    // Bottom-up, most significant bit first: the bottom row's pixel 31, then the top row's pixel 0.
    EXPECT_EQ((std::vector<std::uint8_t>(dib.begin() + 48, dib.end())), (std::vector<std::uint8_t>{0, 0, 0, 0x01, 0x80, 0, 0, 0}));
}
