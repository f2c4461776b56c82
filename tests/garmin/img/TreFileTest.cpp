#include "garmin/img/GarminImgFileComplete.h"
#include "garmin/img/GarminImgFileTiled.h"
#include "garmin/img/TreFile.h"

#include "support/TestSupport.h"
#include "support/garmin/img/ImgFixtures.h"

#include "platform/files/PathBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

using namespace kvtest::garmin;

namespace {

void Put(std::string& s, std::size_t at, std::uint64_t v, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::int32_t ToUnits(double degrees)
{
    return static_cast<std::int32_t>(std::lround(degrees / CoordUnit));
}

// A TRE subfile with the given levels (number, bits, subdivision count),
// most general first; each subdivision has the content byte of the list (0
// when the list is short) and is centred at (lat, lon) with half sizes of 10
// units.
struct TreBuilder {
    struct Level {
        unsigned number, bits, count;
    };
    std::vector<Level> levels;
    std::vector<std::uint8_t> contents;
    double lat = 47.5, lon = 9.5;
    unsigned headerLength = 188;
    double north = 48, east = 10, south = 47, west = 9;
    std::uint64_t subdivisionSizeField = 0;  // 0: the records' length
    std::size_t extendedRecords = 0;

    std::string Build() const
    {
        std::string s(188, '\0');
        Put(s, 0, headerLength, 2);
        Put(s, 0x15, static_cast<std::uint32_t>(ToUnits(north)), 3);
        Put(s, 0x18, static_cast<std::uint32_t>(ToUnits(east)), 3);
        Put(s, 0x1B, static_cast<std::uint32_t>(ToUnits(south)), 3);
        Put(s, 0x1E, static_cast<std::uint32_t>(ToUnits(west)), 3);
        Put(s, 0x21, s.size(), 4);
        Put(s, 0x25, levels.size() * 4, 4);
        for (const Level& l : levels) {
            std::string r(4, '\0');
            r[0] = static_cast<char>(l.number);
            r[1] = static_cast<char>(l.bits);
            Put(r, 2, l.count, 2);
            s += r;
        }
        const std::size_t subdivisions = s.size();
        std::size_t n = 0;
        for (std::size_t li = 0; li < levels.size(); ++li) {
            const bool last = li + 1 == levels.size();
            for (unsigned i = 0; i < levels[li].count; ++i, ++n) {
                std::string r(last ? 14 : 16, '\0');
                r[3] = static_cast<char>(n < contents.size() ? contents[n] : 0);
                Put(r, 4, static_cast<std::uint32_t>(ToUnits(lon)), 3);
                Put(r, 7, static_cast<std::uint32_t>(ToUnits(lat)), 3);
                Put(r, 10, 10 | 0x8000, 2);
                Put(r, 12, 10, 2);
                s += r;
            }
        }
        Put(s, 0x29, subdivisions, 4);
        Put(s, 0x2D, subdivisionSizeField ? subdivisionSizeField : s.size() - subdivisions, 4);
        if (extendedRecords > 0) {
            const std::size_t ext = s.size();
            for (std::size_t i = 0; i < extendedRecords; ++i) {
                std::string r(13, '\0');
                r[0] = static_cast<char>(i);
                s += r;
            }
            Put(s, 0x7C, ext, 4);
            Put(s, 0x80, extendedRecords * 13, 4);
            Put(s, 0x84, 13, 2);
        }
        return s;
    }
};

TreFile Parse(const std::string& bytes)
{
    return TreFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

} // namespace

TEST(TreFileTest, LevelsWithoutRecordTakeANeighbour)
{
    TreBuilder b;
    b.levels = {{4, 16, 1}, {3, 18, 1}, {1, 20, 2}, {0, 24, 3}};
    b.contents = {0, 0x10, 0x40, 0x80, 0x10, 0, 0};
    const std::string bytes = b.Build();
    const TreFile tre = Parse(bytes);
    EXPECT_EQ(tre.GetFirstLevel(), 3u);
    EXPECT_FALSE(tre.HasLevel(2));
    EXPECT_TRUE(tre.HasLevel(1));
    EXPECT_EQ(tre.GetLevelBits(2), 20u);  // level 1's entry
    EXPECT_EQ(tre.GetSubdivisionCount(2), 2u);
    for (unsigned l = 5; l < 16; ++l)
        EXPECT_EQ(tre.GetLevelBits(l), 16u) << l;  // level 4's entry
    EXPECT_EQ(tre.GetLevelUnit(0), 360.0 / 16777216.0);
    EXPECT_EQ(tre.GetSubdivisionsBefore(0), 4u);
    EXPECT_EQ(tre.GetSubdivisionRecordSize(0), 14u);
    EXPECT_EQ(tre.GetSubdivisionRecordSize(1), 16u);
    // Records are 16 bytes apart, 14 in the last level.
    EXPECT_EQ(tre.GetSubdivision(1, 1) - tre.GetSubdivision(1, 0), 16);
    EXPECT_EQ(tre.GetSubdivision(0, 2) - tre.GetSubdivision(0, 1), 14);
    EXPECT_EQ(tre.GetSubdivision(0, 3), nullptr);
    EXPECT_EQ(tre.GetSubdivision(16, 0), nullptr);
    EXPECT_EQ(tre.GetSubdivision(1, 0)[3], 0x40);

    // Numbers 0..3 lie in levels 4, 3, 1 and 1; only levels below the first
    // level with objects are searched.
    struct Case {
        unsigned number;
        bool found;
        unsigned level, index;
    };
    const Case cases[] = {{0, false, 0, 0}, {1, false, 0, 0}, {2, true, 1, 0}, {3, true, 1, 1},
        {4, true, 0, 0}, {6, true, 0, 2}, {7, false, 0, 0}};
    for (const Case& c : cases) {
        unsigned level = 99, index = 99;
        EXPECT_EQ(tre.FindSubdivision(c.number, level, index), c.found) << c.number;
        if (c.found) {
            EXPECT_EQ(level, c.level) << c.number;
            EXPECT_EQ(index, c.index) << c.number;
        }
    }
}

TEST(TreFileTest, NoContentAndLevelsBelowTheLowest)
{
    TreBuilder b;
    b.levels = {{3, 18, 1}, {2, 22, 2}};
    const std::string bytes = b.Build();
    const TreFile tre = Parse(bytes);
    EXPECT_EQ(tre.GetFirstLevel(), 0u);
    unsigned level = 0, index = 0;
    for (unsigned n = 0; n < 4; ++n)
        EXPECT_FALSE(tre.FindSubdivision(n, level, index));
    // Levels 0 and 1 take the entry of the last level of the table.
    EXPECT_EQ(tre.GetLevelBits(0), 22u);
    EXPECT_EQ(tre.GetLevelBits(1), 22u);
    EXPECT_EQ(tre.GetLevelBits(4), 18u);
}

TEST(TreFileTest, BoundsOfTileAndSubdivisions)
{
    struct Case {
        double west, east;
        double expectEast;
    };
    const Case tiles[] = {{10, -180, 180}, {-180, -180, -180}, {10, -170, -170}, {9, 10, 10}};
    for (const Case& c : tiles) {
        TreBuilder b;
        b.west = c.west;
        b.east = c.east;
        const std::string bytes = b.Build();
        const TreFile tre = Parse(bytes);
        EXPECT_NEAR(tre.GetEast(), c.expectEast, CoordUnit) << c.west << " " << c.east;
        EXPECT_NEAR(tre.GetWest(), c.west, CoordUnit);
    }

    // A subdivision of level bits 10 (unit 360/1024) with half sizes 10:
    // 21 units wide and high, cut at the poles and the date line.
    struct Sub {
        double lat, lon;
        double north, east, south, west;
    };
    const double f = 360.0 / 1024;
    const Sub subs[] = {
        {0, 0, 10.5 * f, 10.5 * f, -10.5 * f, -10.5 * f},
        {89, 179, 90, 180, 89 - 10.5 * f, 179 - 10.5 * f},
        {-89, -179, -89 + 10.5 * f, -179 + 10.5 * f, -90, -180},
    };
    for (const Sub& s : subs) {
        TreBuilder b;
        b.levels = {{0, 10, 1}};
        b.lat = s.lat;
        b.lon = s.lon;
        const std::string bytes = b.Build();
        const TreFile tre = Parse(bytes);
        double north = 0, east = 0, south = 0, west = 0;
        ASSERT_TRUE(tre.GetSubdivisionBounds(0, 0, north, east, south, west));
        EXPECT_NEAR(north, s.north, 1e-4) << s.lat;
        EXPECT_NEAR(east, s.east, 1e-4) << s.lat;
        EXPECT_NEAR(south, s.south, 1e-4) << s.lat;
        EXPECT_NEAR(west, s.west, 1e-4) << s.lat;
        double lat = 0, lon = 0, width = 0, height = 0;
        ASSERT_TRUE(tre.GetSubdivisionCentreAndSize(0, 0, lat, lon, width, height));
        EXPECT_NEAR(width, 21 * f, 1e-9);
        EXPECT_NEAR(height, 21 * f, 1e-9);
        EXPECT_FALSE(tre.GetSubdivisionBounds(0, 1, north, east, south, west));
    }
}

TEST(TreFileTest, TablesAreWholeRecordsInsideTheSubfile)
{
    TreBuilder b;
    b.levels = {{1, 20, 2}, {0, 24, 2}};
    b.contents = {0x10, 0x10, 0x10, 0x10};
    b.extendedRecords = 4;
    const std::string full = b.Build();
    {
        const TreFile tre = Parse(full);
        EXPECT_NE(tre.GetSubdivision(0, 1), nullptr);
        const std::uint8_t* ext = tre.GetExtendedRecord(0, 1);
        ASSERT_NE(ext, nullptr);
        EXPECT_EQ(ext[0], 3);  // number 2 + 1
        EXPECT_EQ(tre.GetExtendedRecord(0, 2), nullptr);
    }
    // The extended table needs a header of 154 bytes and 13-byte records.
    {
        std::string shortHeader = full;
        Put(shortHeader, 0, 153, 2);
        EXPECT_EQ(Parse(shortHeader).GetExtendedRecord(0, 0), nullptr);
        std::string otherSize = full;
        Put(otherSize, 0x84, 12, 2);
        EXPECT_EQ(Parse(otherSize).GetExtendedRecord(0, 0), nullptr);
    }
    // The subdivision table's size reaches far beyond the subfile: its offset
    // still counts and only whole records inside are used.
    {
        TreBuilder big = b;
        big.subdivisionSizeField = 0xFFFFFFF0u;
        big.extendedRecords = 0;
        std::string bytes = big.Build();
        const TreFile whole = Parse(bytes);
        EXPECT_NE(whole.GetSubdivision(0, 1), nullptr);
        bytes.resize(bytes.size() - 1);  // the last record is cut
        const TreFile cut = Parse(bytes);
        EXPECT_NE(cut.GetSubdivision(0, 0), nullptr);
        EXPECT_EQ(cut.GetSubdivision(0, 1), nullptr);
        EXPECT_EQ(cut.GetSubdivisionCount(0), 1u);
    }
    // A level table that claims more subdivisions than the table holds.
    {
        TreBuilder more = b;
        std::string bytes = more.Build();
        Put(bytes, 188 + 4 + 2, 60000, 2);  // level 0 claims 60000
        const TreFile tre = Parse(bytes);
        EXPECT_EQ(tre.GetSubdivisionCount(0), 2u);
        EXPECT_EQ(tre.GetSubdivision(0, 2), nullptr);
    }
    // Headers too short for the tables, and no bytes at all.
    for (unsigned length : {0u, 2u, 0x20u, 0x30u, 0xFFFFu}) {
        std::string bytes = full;
        Put(bytes, 0, length, 2);
        const TreFile tre = Parse(bytes);
        EXPECT_EQ(tre.GetSubdivision(0, 0) != nullptr, length >= 0x31) << length;
    }
    const TreFile empty(nullptr, 100);
    EXPECT_EQ(empty.GetSubdivision(0, 0), nullptr);
    EXPECT_EQ(empty.GetFirstLevel(), 0u);
}

TEST(TreFileTest, TestMapBoundsMatchTheTown)
{
    // make_town.py puts the town into 47.60..47.61 N, 9.40..9.41 E; the
    // east tile of the map sets lies 0.02 degrees further east.
    struct Case {
        const char* map;
        const char* tile;
        double west;
    };
    const Case cases[] = {{"town6.img", "12345678", 9.40}, {"gmapsupp.img", "10000001", 9.40},
        {"gmapsupp.img", "00000002", 9.42}};
    for (const Case& c : cases) {
        GarminImgFileComplete image;
        ASSERT_TRUE(image.Open(PathToWide(FixturePath(c.map))));
        std::unique_ptr<GarminSubImage> tile;
        for (auto f = image.CreateFactory(); f->IsValid() && !tile; f->Next()) {
            auto t = f->CreateSubImage();
            if (t->GetTileName() == c.tile)
                tile = std::move(t);
        }
        ASSERT_TRUE(tile) << c.tile;
        const TreFile* tre = tile->GetTre();
        ASSERT_NE(tre, nullptr);
        EXPECT_NEAR(tre->GetNorth(), 47.61, CoordUnit) << c.tile;
        EXPECT_NEAR(tre->GetSouth(), 47.60, CoordUnit) << c.tile;
        EXPECT_NEAR(tre->GetWest(), c.west, CoordUnit) << c.tile;
        EXPECT_NEAR(tre->GetEast(), c.west + 0.01, CoordUnit) << c.tile;
        // Levels 0:24, 1:21, 2:18 of the style, and an empty top level.
        EXPECT_EQ(tre->GetLevelBits(0), 24u);
        EXPECT_EQ(tre->GetLevelBits(1), 21u);
        EXPECT_EQ(tre->GetLevelBits(2), 18u);
        EXPECT_EQ(tre->GetFirstLevel(), 2u);
        EXPECT_EQ(tile->GetFirstLevel(), 2u);
    }
}

TEST(TreFileTest, PatchedTestMapEastBoundAndLock)
{
    // The TRE of town6.img starts at block 9 of 512 bytes.
    const std::string town = FixtureBytes("town6.img");
    const std::size_t tre = 9 * 512;
    ASSERT_EQ(town.substr(tre + 2, 10), "GARMIN TRE");
    std::string east = town;
    Put(east, tre + 0x18, 0x800000, 3);  // -180
    std::string locked = town;
    locked[tre + 0x0D] = 1;
    kvtest::TempFolder folder("kv-tre");
    const std::wstring eastPath = PathToWide(folder.Write("east.img", east));
    const std::wstring lockedPath = PathToWide(folder.Write("locked.img", locked));
    for (bool tiled : {false, true}) {
        std::unique_ptr<GarminImgFile> image;
        if (tiled)
            image = std::make_unique<GarminImgFileTiled>();
        else
            image = std::make_unique<GarminImgFileComplete>();
        ASSERT_TRUE(image->Open(eastPath));
        auto tile = image->CreateFactory()->CreateSubImage();
        ASSERT_NE(tile->GetTre(), nullptr);
        EXPECT_EQ(tile->GetTre()->GetEast(), 180.0);
        ASSERT_TRUE(image->Open(lockedPath));
        tile = image->CreateFactory()->CreateSubImage();
        EXPECT_EQ(tile->GetTre(), nullptr);
        EXPECT_NE(tile->GetLbl(), nullptr);
    }
}

namespace {

// What a TreFile parses at construction, with the subdivision and extended
// records as positions in the subfile (not read).
std::string DescribeParse(const TreFile& tre)
{
    std::ostringstream out;
    out << tre.GetNorth() << " " << tre.GetEast() << " " << tre.GetSouth() << " " << tre.GetWest() << " first "
        << unsigned(tre.GetFirstLevel());
    const auto position = [&tre](const std::uint8_t* p) { return p ? p - tre.GetData() : -1; };
    for (unsigned l = 0; l < TreFile::LevelCount; ++l) {
        out << "; " << tre.HasLevel(l) << " " << tre.GetLevelBits(l) << " " << tre.GetLevelUnit(l) << " "
            << tre.GetSubdivisionCount(l) << " " << tre.GetSubdivisionsBefore(l) << " "
            << tre.GetSubdivisionRecordSize(l) << " " << tre.GetNextLevel(l);
        for (unsigned i = 0; i < tre.GetSubdivisionCount(l); ++i)
            out << " " << position(tre.GetSubdivision(l, i)) << "/" << position(tre.GetExtendedRecord(l, i));
    }
    return out.str();
}

} // namespace

TEST(TreFileTest, ParsesTheSameFromACopyOfAnyPrefix)
{
    // A tile reads the TRE's first bytes from the file into a copy and parses
    // from it; whatever of the tables lies beyond comes from the subfile.
    TreBuilder built;
    built.levels = {{4, 16, 1}, {3, 18, 2}, {1, 20, 2}, {0, 24, 3}};
    built.contents = {0, 0, 0x10, 0x40, 0x80, 0x10, 0, 0};
    built.extendedRecords = 8;
    GarminImgFileComplete image;
    ASSERT_TRUE(image.Open(PathToWide(FixturePath("town6.img"))));
    auto tile = image.CreateFactory()->CreateSubImage();
    ASSERT_NE(tile->GetTre(), nullptr);
    const std::string town(reinterpret_cast<const char*>(tile->GetTre()->GetData()), tile->GetTre()->GetSize());

    for (const std::string& bytes : {built.Build(), town}) {
        const std::string expected = DescribeParse(Parse(bytes));
        for (std::size_t k = 0; k <= bytes.size(); ++k) {
            // The copy holds exactly the first k bytes: the sanitizer sees a
            // read past it. (That the copy spares the mapping, the container
            // tests check on a mapped file.)
            const std::vector<std::uint8_t> head(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(k));
            const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
            const TreFile tre(data, bytes.size(), head.data(), head.size());
            ASSERT_EQ(DescribeParse(tre), expected) << "copy of " << k << " of " << bytes.size() << " bytes";
        }
    }
}
