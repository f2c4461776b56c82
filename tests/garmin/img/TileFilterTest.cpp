/*
 * Tests the box filter in two layers. The parser cases check which texts are accepted, where an
 * error is reported and how many boxes result; the filter cases run such texts against tiles built
 * in memory with chosen bounds, and the last test walks a fixture image. Excludes both answers for
 * a tile and may add it to the list of excluded tiles, so the tests read that list after the
 * calls.
 */
#include "garmin/img/GarminImgFileComplete.h"
#include "garmin/img/ImgBytes.h"
#include "garmin/img/TileFilter.h"

#include "support/garmin/img/ImgFixtures.h"

#include "platform/files/PathBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace kvtest::garmin;

TEST(TileFilterParserTest, SyntaxAndErrorPositions)
{
    struct Case {
        std::wstring text;
        bool ok;
        std::size_t position;  // of the error, or the text's length
        // A box that crosses 180 degrees counts twice. A failed parse leaves none, even when a
        // whole box came before the error.
        std::size_t terms;
    };
    // An error is placed at the start of the offending item: 181 in the second bad latitude or
    // longitude case begins at offset 9, and an unclosed comment is reported at its opening,
    // offset 11. A value missing at the end gives the text's length.
    const Case cases[] = {
        {L"", true, 0, 0},
        {L"  \t ", true, 4, 0},
        {L"BOX: 50, 10, 40, 20", true, 19, 1},
        {L"BOX:NOT 50,10,40,20", true, 19, 1},
        {L"BOX: 40, 10, 50, 20", true, 19, 2},                  // swapped, then across 180
        {L"BOX: 50,10,40,20, 10,10,5,20, BOX: -1,-2,-3,+4", true, 46, 3},
        {L"BOX: 3,2,1,4, NOT 3,2,1,4", true, 25, 2},
        {L"BOX: 91, 10, 40, 20", false, 5, 0},
        {L"BOX: 50, 181, 40, 20", false, 9, 0},
        {L"BOX: 50, 10, -90, -180", true, 22, 2},             // -180 lies west of 10
        {L"BOX: 12345678901234567, 1, 2, 3", false, 5, 0},      // 17 integer digits
        {L"BOX: 00000000000000003, 1, 2, 3", true, 31, 1},      // leading zeros do not count
        {L"BOX: 1234567890123456.1, 1, 2, 3", false, 5, 0},     // a 17th digit, not zero
        {L"BOX: 1234567890123456.0, 1, 2, 3", false, 5, 0},     // but 1234567890123456 > 90 anyway
        {L"BOX: 2.234567890123456, 1, 2, 3", true, 31, 1},
        {L"BOX: 1.2345678901234567, 1, 2, 3", false, 5, 0},
        {L"BOX: 50,10,40,20 // the lake", true, 28, 1},
        {L"BOX: 50,10,40,20 // the lake\n", false, 28, 0},
        {L"BOX: 50,10,/* note */40,20", true, 26, 1},
        {L"BOX: 50,10,/* note 40,20", false, 11, 0},
        {L"box: 50,10,40,20", false, 0, 0},
        {L"BOX 50,10,40,20", false, 4, 0},
        {L"BOX: 50,10,40", false, 13, 0},
        {L"BOX: 50,10,40,20,", false, 17, 0},
        {L"BOX: 50,10,40,20, FOO", false, 18, 0},
        {L"BOX: 50,10,40,20 BOX", false, 17, 0},
        {L"BOX: 50;10,40,20", false, 7, 0},
        {L"NOT 50,10,40,20", false, 0, 0},
        {L"\r", false, 0, 0},
    };
    for (const Case& c : cases) {
        TileFilterParser parser;
        // No case expects 999, so a Parse that left the position unwritten would fail the
        // comparison.
        std::size_t position = 999;
        EXPECT_EQ(parser.Parse(c.text, &position), c.ok) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(position, c.position) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(parser.GetTerms().size(), c.terms) << std::string(c.text.begin(), c.text.end());
    }
    TileFilterParser parser;
    // The numbers are north, west, south, east. As 40 lies below 50, the two corners change
    // places: north 50, west 20, south 40, east 10. West is now greater than east, so the box is
    // split at 180 degrees into 20..180 and -180..10.
    ASSERT_TRUE(parser.Parse(L"BOX: 40, 10, 50, 20"));
    const auto& terms = parser.GetTerms();
    ASSERT_EQ(terms.size(), 2u);
    EXPECT_EQ(terms[0].north, 50);
    EXPECT_EQ(terms[0].west, 20);
    EXPECT_EQ(terms[0].south, 40);
    EXPECT_EQ(terms[0].east, 180);
    EXPECT_EQ(terms[1].west, -180);
    EXPECT_EQ(terms[1].east, 10);
}

namespace {

// A tile whose TRE has the given bounds.
struct BoundedTile {
    // Declared before tile so that it is destroyed after it: Attach is given a pointer into this
    // string's buffer.
    std::string tre;
    GarminSubImage tile;

    BoundedTile(const char* name, double north, double east, double south, double west)
        : tile(NameValue(name))
    {
        tre = MakeSubfile(188, 188);
        PutCoord(0x15, north);
        PutCoord(0x18, east);
        PutCoord(0x1B, south);
        PutCoord(0x1E, west);
        tile.Attach(GarminTre, reinterpret_cast<const std::uint8_t*>(tre.data()), tre.size());
    }
    // Packs eight characters with the first in the lowest byte, hence the loop from the last one
    // down: "10000002" becomes 0x3230303030303031. The name must have at least eight characters.
    static std::uint64_t NameValue(const char* name)
    {
        std::uint64_t v = 0;
        for (int i = 7; i >= 0; --i)
            v = v << 8 | static_cast<std::uint8_t>(name[i]);
        return v;
    }
    void PutCoord(std::size_t at, double degrees)
    {
        // Rounds to the nearest whole unit; a plain cast would cut towards zero and shift bounds
        // by up to a unit.
        const auto units = static_cast<std::int32_t>(std::lround(degrees / CoordUnit));
        // Three bytes, low byte first. The unsigned conversion keeps the two's complement bits, so
        // -1 unit is stored as FF FF FF.
        for (int i = 0; i < 3; ++i)
            tre[at + i] = static_cast<char>((static_cast<std::uint32_t>(units) >> (8 * i)) & 0xFF);
    }
};

} // namespace

TEST(TileFilterTest, TilesKeptAndExcluded)
{
    struct Case {
        std::wstring filter;
        double north, east, south, west;
        bool excluded;
    };
    // A plain box keeps a tile that overlaps it at one corner; the same box after NOT drops the
    // tile inside it and keeps the overlapping one. The touching case uses multiples of 11.25
    // degrees, 360/32, which a unit dividing the circle by a power of two holds without rounding.
    const Case cases[] = {
        {L"", 1, 1, 0, 0, false},
        {L"BOX: 50, 10, 40, 20", 45, 15, 44, 14, false},       // inside
        {L"BOX: 50, 10, 40, 20", 41, 11, 39, 9, false},        // one corner in
        {L"BOX: 50, 10, 40, 20", 60, 30, 30, 0, true},         // around the box, no edge in it
        {L"BOX: 50, 10, 40, 20", 45, 30, 44, 21, true},        // beside it
        {L"BOX: 45, 11.25, 33.75, 22.5", 33.75, 11.25, 30, 5, false},  // touching: bounds are inclusive
        {L"BOX: NOT 50, 10, 40, 20", 45, 15, 44, 14, true},    // wholly inside the cut
        {L"BOX: NOT 50, 10, 40, 20", 41, 11, 39, 9, false},
        {L"BOX: 40, 10, 50, 20", 45, 15, 44, 14, true},        // read as 20..180 and -180..10
        {L"BOX: 40, 10, 50, 20", 45, 25, 44, 21, false},
        {L"BOX: 40, 10, 50, 20", 45, 5, 44, 4, false},
        {L"BOX: 50, 10, 40, 20, NOT 46, 14, 44, 16", 45, 15, 44, 14.5, true},  // a later term wins
        {L"BOX: 91, 10, 40, 20", 0, 1, -1, 0, false},          // a broken text filters nothing
    };
    for (const Case& c : cases) {
        TileFilter filter;
        // The result goes unchecked because the last case sets a text that does not parse.
        filter.SetExpression(c.filter);
        BoundedTile t("11111111", c.north, c.east, c.south, c.west);
        EXPECT_EQ(filter.Excludes(t.tile), c.excluded) << std::string(c.filter.begin(), c.filter.end()) << " " << c.north;
        // Each case has its own filter, so the list holds one tile at most.
        EXPECT_EQ(filter.GetExcludedTiles().size(), c.excluded ? 1u : 0u);
    }
    // A tile without TRE is left out but not listed.
    TileFilter filter;
    // With an empty expression no box can reject the tile, so the exclusion below comes from the
    // absent TRE alone.
    filter.SetExpression(L"");
    GarminSubImage empty(0);
    EXPECT_TRUE(filter.Excludes(empty));
    EXPECT_TRUE(filter.GetExcludedTiles().empty());
}

TEST(TileFilterTest, BoxAroundOneTileOfTheMapSet)
{
    // Tile 10000001 covers 47.60..47.61 N, 9.40..9.41 E; 00000002 lies 0.02
    // degrees further east.
    GarminImgFileComplete image;
    ASSERT_TRUE(image.Open(PathToWide(FixturePath("gmapsupp.img"))));
    TileFilter filter;
    // The box leaves 0.005 degrees around the first tile, and its east edge at 9.415 stops 0.005
    // short of the second one at 9.42.
    ASSERT_TRUE(filter.SetExpression(L"BOX: 47.615, 9.395, 47.595, 9.415"));
    std::vector<std::string> kept;
    for (auto f = image.CreateFactory(); f->IsValid(); f->Next()) {
        auto tile = f->CreateSubImage();
        if (!filter.Excludes(*tile))
            kept.push_back(tile->GetTileName());
    }
    EXPECT_EQ(kept, std::vector<std::string>{"10000001"});
    ASSERT_EQ(filter.GetExcludedTiles().size(), 1u);  // the tiles without TRE are not listed
    const TileFilter::ExcludedTile& other = filter.GetExcludedTiles()[0];
    EXPECT_EQ(other.name, "00000002");
    // Bounds are held in whole units, so decimal degrees need not come back exactly; one unit is
    // the tolerance.
    EXPECT_NEAR(other.west, 9.42, CoordUnit);
    EXPECT_NEAR(other.east, 9.43, CoordUnit);
    EXPECT_NEAR(other.north, 47.61, CoordUnit);
    EXPECT_NEAR(other.south, 47.60, CoordUnit);
}
