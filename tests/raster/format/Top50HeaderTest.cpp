// Sheet headers: both binary byte orders and the text form parse to the
// record the fixture script predicts, the writer reproduces the file, and
// malformed headers are refused without reading outside the buffer.
#include "raster/format/Top50HeaderIo.h"

#include "support/raster/format/SheetFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <utility>
#include <vector>

using namespace kvtest::raster;

namespace {

// Builds one little-endian record: tag in two bytes, the bytes 4 and 0, the count in four bytes,
// then the data. The count is not matched to the data, so that a test can declare more than it
// supplies: Record(141, 0x10000000, "") is just the eight bytes 8D 00 04 00 00 00 00 10.
std::string Record(std::uint16_t tag, std::uint32_t count, const std::string& data)
{
    std::string out;
    const std::uint8_t head[8] = {static_cast<std::uint8_t>(tag & 0xFF), static_cast<std::uint8_t>(tag >> 8), 4, 0,
                                  static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8),
                                  static_cast<std::uint8_t>(count >> 16), static_cast<std::uint8_t>(count >> 24)};
    out.append(reinterpret_cast<const char*>(head), 8);
    return out + data;
}

// Lowest byte first: U32(9) is 09 00 00 00.
std::string U32(std::uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
    return s;
}

// The record that must close a binary header: eight bytes of head and one zero byte, nine in all.
const std::string End = Record(199, 1, std::string(1, '\0'));

} // namespace

TEST(Top50HeaderTest, BinaryHeaderParsesWritesBackAndMatchesTheScriptsRecord)
{
    const std::string bytes = SheetFixtureBytes("map8.mph");
    Top50HeaderRecord record;
    ASSERT_TRUE(ParseHeader(record, bytes));
    EXPECT_STREQ(record.name, "Testblatt 8 Bit");
    EXPECT_EQ(record.width, 48);
    EXPECT_EQ(record.height, 16);
    EXPECT_EQ(record.tileBytes, 128u);
    EXPECT_EQ(record.refPointCount, 2u);
    EXPECT_EQ(record.colourCount, 4);
    EXPECT_EQ(record.palette[2][2], 200);  // red of entry 2
    // The checksum covers what the single checks above leave out, and its expected value does not
    // come from the parser under test.
    EXPECT_EQ(Top50RecordCrc(record), FixtureRecordCrc("map8"));

    std::string written;
    WriteTop50Header(record, written);
    EXPECT_EQ(written, bytes);
    Top50HeaderRecord again;
    ASSERT_TRUE(ParseHeader(again, written));
    // memcmp also compares padding and unused array entries. The parser therefore has to bring the
    // whole record into a fixed state, not only the fields that the file mentions.
    EXPECT_EQ(std::memcmp(&again, &record, sizeof record), 0);

    // The big-endian twin: the same record but the byte-order flag.
    Top50HeaderRecord big;
    ASSERT_TRUE(ParseHeader(big, SheetFixtureBytes("map8mm.mph")));
    EXPECT_EQ(big.bigEndian, 1);
    // Must come before the flag is cleared below, since the predicted checksum is that of the
    // record with bigEndian set.
    EXPECT_EQ(Top50RecordCrc(big), FixtureRecordCrc("map8mm"));
    big.bigEndian = 0;
    EXPECT_EQ(std::memcmp(&big, &record, sizeof record), 0);

    for (const char* name : {"odd4", "dem"}) {
        Top50HeaderRecord other;
        ASSERT_TRUE(ParseHeader(other, SheetFixtureBytes(std::string(name) + ".mph"))) << name;
        EXPECT_EQ(Top50RecordCrc(other), FixtureRecordCrc(name)) << name;
    }
}

TEST(Top50HeaderTest, WrittenFileReadsBackAndSurvivesTheGermanLocale)
{
    Top50HeaderRecord record;
    ASSERT_TRUE(ParseHeader(record, SheetFixtureBytes("map8.mph")));
    kvtest::TempFolder folder("kv-raster");
    const std::wstring path = PathToWide(folder.Path("copy.mph"));
    ASSERT_TRUE(WriteTop50HeaderFile(record, path));
    Top50HeaderRecord back;
    ASSERT_TRUE(ReadTop50HeaderFile(back, path));
    // The record went to disk and back, so this covers the file functions as well as the
    // conversion in memory.
    EXPECT_EQ(std::memcmp(&back, &record, sizeof record), 0);
    EXPECT_FALSE(ReadTop50HeaderFile(back, PathToWide(folder.Path("missing.mph"))));
}

TEST(Top50HeaderTest, EveryFieldOfAParsedHeaderReadsBackAfterWriting)
{
    // Records as the readers give them, each field set to a value of its own.
    auto text = [](const std::string& from, const std::string& to) {
        std::string bytes = SheetFixtureBytes("text.mph");
        bytes.replace(bytes.find(from), from.size(), to);
        return bytes;
    };
    // Fills a record in such a way that a swapped, shortened or forgotten field shows up in the
    // byte comparison below.
    auto filled = [](std::uint32_t projection, bool big, bool sheetInfo) {
        Top50HeaderRecord r;
        // Clears the padding too, which the later memcmp would otherwise compare as chance values.
        std::memset(&r, 0, sizeof r);
        // The longest name allowed; the zero that ends it comes from the memset above.
        std::memset(r.name, 'n', Top50HeaderRecord::MaxNameLength);
        r.bigEndian = big ? 1 : 0;
        r.mapKind = Top50KindOverview;
        r.compression = 3;
        r.geoReferenced = 1;
        r.sheetInfo = sheetInfo ? 1 : 0;
        r.tileWidth = 300;
        r.tileHeight = 200;
        r.tilesAcross = 7;
        r.tilesDown = 5;
        r.bitsPerPixel = 24;
        // Needs the tile fields set just before: 7 tiles of 300 pixels make a width of 2100, 5 of
        // 200 a height of 1000. The parser has to arrive at the same sizes for the comparison to
        // hold.
        DeriveTop50Sizes(r);
        r.datum = Top50DatumMgi;
        r.projectionWord2 = 0xA5A5A5A5u;
        r.projection = projection;
        // Only the fields of the chosen projection are filled. The others stay zero and must read
        // back as zero.
        if (projection == Top50ProjLambert) {
            r.lambertParallel1 = 46;
            r.lambertParallel2 = 49;
            r.lambertMeridian = 13.333333;
        } else if (projection == Top50ProjPolynomial) {
            // Each coefficient names its own place: row 2, column 5 holds 5.003, so exchanged rows
            // or columns are noticed.
            r.coefficientsPerRow = 10;
            r.coefficientRows = 4;
            for (int row = 0; row < 4; ++row)
                for (int c = 0; c < 10; ++c)
                    r.coefficients[row][c] = (row + 1) * 1e-3 + c;
        } else {
            r.metresPerPixelEast = 2.5;
            r.metresPerPixelNorth = -1.25;
            r.meridian = -33;
        }
        r.scale = -50000;
        // Negative zero equals 0.0 under ==, so only the byte comparison can tell whether its sign
        // was kept.
        r.pixelsPerMm = -0.0;
        r.gridEast = 25;
        r.gridNorth = -30;
        // The full number of points, with differing values in the fields of a point. Thirds such
        // as 1e6 + 1 / 3.0 use the whole precision of a double and would not survive being stored
        // as a float.
        r.refPointCount = Top50HeaderRecord::MaxRefPoints;
        for (int i = 0; i < Top50HeaderRecord::MaxRefPoints; ++i)
            r.refPoints[i] = {i - 5, 7 * i, i % 9, -i, 1e6 + i / 3.0, -4.5e6 - i};
        // A full palette, whose three channels run differently: entry 10 holds 10, 245 and 70.
        r.colourCount = Top50HeaderRecord::MaxColours;
        for (int i = 0; i < Top50HeaderRecord::MaxColours; ++i)
            r.palette[i][0] = static_cast<std::uint8_t>(i), r.palette[i][1] = static_cast<std::uint8_t>(255 - i),
            r.palette[i][2] = static_cast<std::uint8_t>(i * 7);
        return r;
    };
    struct Case {
        const char* what;
        Top50HeaderRecord record;
    };
    // Holds 22 records in the end: five parsed from fixtures, sixteen filled ones and one without
    // geo-reference. The order of the first five matters, since two of them are checked by index
    // below.
    std::vector<Case> cases;
    for (const auto& [what, bytes] : {std::pair<const char*, std::string>{"binary", SheetFixtureBytes("map8.mph")},
                                      {"big-endian binary", SheetFixtureBytes("map8mm.mph")},
                                      {"text", SheetFixtureBytes("text.mph")},
                                      {"text with sheet information", text("BlattInfo=FALSE", "BlattInfo=TRUE")},
                                      {"big-endian text", text("Endian = II", "Endian = MM")}}) {
        Case c{what, {}};
        ASSERT_TRUE(ParseHeader(c.record, bytes)) << what;
        cases.push_back(c);
    }
    for (const std::uint32_t projection : {Top50ProjUtm, Top50ProjLambert, Top50ProjPolynomial, Top50ProjWebMercator})
        for (const bool big : {false, true})
            for (const bool sheetInfo : {false, true})
                cases.push_back({"filled", filled(projection, big, sheetInfo)});
    // The projection, scale and points stay filled and must come back unchanged although the flag
    // says 0.
    cases.push_back({"not geo-referenced", filled(Top50ProjBmn, false, false)});
    cases.back().record.geoReferenced = 0;

    // Confirms that the edited text reached the parser's result; otherwise cases 3 and 4 would
    // only repeat the plain text case.
    ASSERT_EQ(cases[3].record.sheetInfo, 1);
    ASSERT_EQ(cases[4].record.bigEndian, 1);
    for (const Case& c : cases) {
        // Many cases share the name "filled", so the message needs the projection and flags to
        // tell which one failed.
        SCOPED_TRACE(std::string(c.what) + ", projection " + std::to_string(c.record.projection) + ", big "
                     + std::to_string(c.record.bigEndian) + ", sheet info " + std::to_string(c.record.sheetInfo));
        std::string written;
        WriteTop50Header(c.record, written);
        // Records read from the text form are also written in the binary form, in the byte order
        // that their flag asks for.
        EXPECT_EQ(written.substr(0, 2), c.record.bigEndian ? "MM" : "II");
        Top50HeaderRecord back;
        ASSERT_TRUE(ParseHeader(back, written));
        // These two flags are compared on their own first, as a failing memcmp does not say which
        // field differs.
        EXPECT_EQ(back.sheetInfo, c.record.sheetInfo);
        EXPECT_EQ(back.bigEndian, c.record.bigEndian);
        EXPECT_EQ(std::memcmp(&back, &c.record, sizeof back), 0);
        EXPECT_EQ(Top50RecordCrc(back), Top50RecordCrc(c.record));
        std::string again;
        WriteTop50Header(back, again);
        // A second writing must give the same bytes, so repeated saving does not change a header.
        EXPECT_EQ(again, written);
    }
}

TEST(Top50HeaderTest, BinaryRecordRules)
{
    // The explicit length keeps the two zero bytes; built from the literal alone, the string would
    // end after "II".
    const std::string start = std::string("II\0\0", 4);
    const std::string kind9 = Record(110, 1, U32(9));
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
    };
    // An end record does not stop the reading: what follows it is still read, and the header is
    // valid only if its last record is again an end, with no byte left over. The truncated head
    // has five of its eight bytes.
    const Case cases[] = {
        {"only the end", start + End, true},
        {"tag 101", start + Record(101, 1, U32(0)) + End, false},
        {"tag 200", start + Record(200, 1, U32(0)) + End, false},
        {"tag 133 is passed over", start + Record(133, 1, U32(5)) + End, true},
        {"records after an end are read", start + End + kind9 + End, true},
        {"an end must close the file", start + End + kind9, false},
        {"no end", start + kind9, false},
        {"a byte after the end", start + End + std::string(1, '\0'), false},
        {"reference points beyond the file", start + Record(141, 0x10000000, "") + End, false},
        {"truncated record head", start + End.substr(0, 5), false},
        {"too short", std::string("II\0", 3), false},
        {"unknown form", std::string("XX\0\0", 4) + End, false},
    };
    for (const Case& c : cases) {
        Top50HeaderRecord record;
        EXPECT_EQ(ParseHeader(record, c.bytes), c.ok) << c.what;
    }
    Top50HeaderRecord record;
    ASSERT_TRUE(ParseHeader(record, start + End + kind9 + End));
    // Shows that the record between the two ends was applied and not merely stepped over.
    EXPECT_EQ(record.mapKind, 9u);

    // Tag 112: 0 sets the flag, 7 clears it, anything else leaves it.
    for (const auto& [value, flag] : {std::pair{0u, 1u}, {7u, 0u}, {5u, 0u}}) {
        ASSERT_TRUE(ParseHeader(record, start + Record(112, 1, U32(value)) + End));
        EXPECT_EQ(record.geoReferenced, flag) << value;
    }
    // Tag 142: exactly four points, whatever the count; at most 32 kept.
    std::string points;
    // Ten records of four points, 64 bytes a point, offer 40 points. The limit of 32 is reached
    // with the eighth record; the last two must still be passed over at full length, or the end
    // record would not be found.
    for (int i = 0; i < 10; ++i)
        points += Record(142, 0, std::string(256, '\1'));
    ASSERT_TRUE(ParseHeader(record, start + points + End));
    EXPECT_EQ(record.refPointCount, 32u);
}

TEST(Top50HeaderTest, TextHeader)
{
    Top50HeaderRecord r;
    ASSERT_TRUE(ParseHeader(r, SheetFixtureBytes("text.mph")));
    EXPECT_EQ(r.compression, 3u);
    EXPECT_EQ(r.tileWidth, 16);
    EXPECT_EQ(r.tileHeight, 8);
    EXPECT_EQ(r.width, 48);
    EXPECT_EQ(r.height, 16);
    // One tile of 16 x 8 pixels at 8 bits; the 48 x 16 pixels of the sheet thus take three tiles
    // across and two down.
    EXPECT_EQ(r.tileBytes, 128u);
    EXPECT_EQ(r.scale, 25000);
    EXPECT_DOUBLE_EQ(r.pixelsPerMm, 4.5);
    EXPECT_EQ(r.datum, 3u);
    EXPECT_EQ(r.projection, 3u);
    EXPECT_DOUBLE_EQ(r.metresPerPixelEast, 2.5);
    EXPECT_EQ(r.meridian, 9);
    EXPECT_STREQ(r.name, "Textblatt");
    EXPECT_EQ(r.sheetInfo, 0);
    ASSERT_EQ(r.refPointCount, 3u);
    EXPECT_EQ(r.refPoints[0].kind, 7);
    EXPECT_EQ(r.refPoints[0].datum, 3);
    EXPECT_DOUBLE_EQ(r.refPoints[0].first, 3500000.5);
    EXPECT_DOUBLE_EQ(r.refPoints[0].second, 5400000.25);
    EXPECT_EQ(r.refPoints[0].pixelX, 24);
    EXPECT_EQ(r.refPoints[1].kind, 4);   // "GKX" is no "GK"
    EXPECT_EQ(r.refPoints[1].datum, 0);  // unknown name
    EXPECT_EQ(r.refPoints[2].kind, 2);
    EXPECT_EQ(r.refPoints[2].first, 0);
    ASSERT_EQ(r.colourCount, 2);  // the malformed entry is skipped
    EXPECT_EQ(r.palette[1][0], 252);
    EXPECT_EQ(r.palette[1][2], 250);

    // A "Pixel" section without tile counts has no size; an unknown datum
    // name keeps the code; an empty value counts as absent.
    ASSERT_TRUE(ParseHeader(r, "[pixel]\nKlen_XY=256 256\nBitsProPixel=8\n[ProjParameter]\nGeoDatum=Mars\n"
                               "[Option]\nName=\nKartentyp= 1 \n"));
    EXPECT_EQ(r.width, 0);
    EXPECT_EQ(r.height, 0);
    // 256 x 256 pixels at 8 bits: the tile size is known without the tile counts, and the section
    // is recognised in lower case.
    EXPECT_EQ(r.tileBytes, 65536u);
    // r still held datum 3 and the name "Textblatt" from the first parse, so the 0 here and the
    // empty name below show that parsing starts from a cleared record.
    EXPECT_EQ(r.datum, 0u);
    EXPECT_EQ(r.mapKind, 1u);
    EXPECT_EQ(r.name[0], '\0');
}

TEST(Top50HeaderTest, TruncatedAndChangedHeadersStayInsideTheBuffer)
{
    std::mt19937 rng(101);
    for (const char* name : {"map8.mph", "map8mm.mph", "text.mph", "dem.mph"}) {
        const std::string bytes = SheetFixtureBytes(name);
        for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
            // A heap block of exactly the cut length lets a memory checker report a read of even
            // one byte too many, which spare room in a std::string could hide. For cut 0 the block
            // has one byte, but the range handed over is empty.
            auto copy = std::make_unique<std::uint8_t[]>(cut ? cut : 1);
            std::memcpy(copy.get(), bytes.data(), cut);
            Top50HeaderRecord record;
            const bool ok = ReadTop50Header(record, copy.get(), copy.get() + cut);
            // A binary header must close with an end record, so no shortened one may be accepted.
            // The text form has no such mark, and a cut text can still be valid; there only the
            // reading within bounds counts.
            if (bytes[0] != '[') {
                EXPECT_FALSE(ok) << name << " cut at " << cut;
            }
        }
        // Up to three random bytes are changed, fewer if the same place is hit twice. The fixed
        // seed makes the sequence repeatable.
        for (int round = 0; round < 500; ++round) {
            std::string bad = bytes;
            for (int f = 0; f < 3; ++f)
                bad[rng() % bad.size()] = static_cast<char>(rng());
            auto copy = std::make_unique<std::uint8_t[]>(bad.size());
            std::memcpy(copy.get(), bad.data(), bad.size());
            Top50HeaderRecord record;
            // The result is ignored, since a changed header may be accepted or refused. The limits
            // below must hold in both cases: the name stays terminated and the counts stay within
            // their arrays.
            ReadTop50Header(record, copy.get(), copy.get() + bad.size());
            EXPECT_LE(std::strlen(record.name), 255u);
            EXPECT_LE(record.refPointCount, 32u);
            EXPECT_LE(record.colourCount, 256);
        }
    }
}
