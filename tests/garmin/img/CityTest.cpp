/*
 * Checks how city records of an LBL subfile resolve to a name, a region, a country and a position.
 * CityLbl assembles the subfile byte by byte, and the test joins it with two indexed points in a
 * HandTile before building the tile. GetCity then takes the name either from the record's own
 * label or from the point that the record refers to by subdivision and number. Text offsets tie
 * both halves together: moving a text changes the tables and the point's label.
 */
#include "garmin/img/GarminSubImage.h"
#include "garmin/img/RgnObject.h"

#include "support/garmin/img/HandTile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace kvtest::garmin;

namespace {

// An 8-bit LBL with texts, one country, one region and four cities.
std::string CityLbl()
{
    const std::string texts = std::string(1, '\0') + "TESTLAND" + '\0' + "NORTH" + '\0' + "SPRINGFIELD" + '\0' +
        "SHELBYVILLE" + '\0';
    // Offsets into texts, counting the leading zero and the terminators: TESTLAND takes 1 to 8 and
    // its zero 9, so NORTH starts at 10.
    enum { Testland = 1, North = 10, Springfield = 16, Shelbyville = 28 };
    std::string lbl(0xAC, '\0');
    PutLE(lbl, 0, 0xAC, 2);
    PutLE(lbl, 0x15, lbl.size(), 4);
    PutLE(lbl, 0x19, texts.size(), 4);
    lbl[0x1E] = 9;
    PutLE(lbl, 0xAA, 1252, 2);
    lbl += texts;
    // The descriptor must be written before the records are appended, because the size of lbl at
    // that moment is their offset.
    auto table = [&lbl](std::size_t at, const std::string& records, unsigned recordSize) {
        PutLE(lbl, at, lbl.size(), 4);
        PutLE(lbl, at + 4, records.size(), 4);
        PutLE(lbl, at + 8, recordSize, 2);
        lbl += records;
    };
    std::string country(3, '\0');
    PutLE(country, 0, Testland, 3);
    table(0x1F, country, 3);
    std::string region(5, '\0');
    // The region names country 1, which is how city 2 gets Testland without a country of its own.
    PutLE(region, 0, 1, 2);
    PutLE(region, 2, North, 3);
    table(0x2D, region, 5);
    std::string cities(25, '\0');
    // 1: an indexed point of subdivision 0, which does not exist.
    cities[0] = 1;
    PutLE(cities, 3, 0x8000, 2);
    // 2: indexed point 2 of subdivision 3, in region 1.
    cities[5] = 2;
    PutLE(cities, 6, 3, 2);
    // Bit 15 marks a point reference and the low bits give the region; 0x4001 below marks a
    // country instead.
    PutLE(cities, 8, 0x8001, 2);
    // 3: a label, in country 1.
    PutLE(cities, 10, Shelbyville, 3);
    PutLE(cities, 13, 0x4001, 2);
    // 4: a label, in region 2, which does not exist.
    PutLE(cities, 15, Shelbyville, 3);
    PutLE(cities, 18, 0x0002, 2);
    // 5: indexed point 3 of subdivision 3, which has two.
    cities[20] = 3;
    PutLE(cities, 21, 3, 2);
    PutLE(cities, 23, 0x8001, 2);
    table(0x3B, cities, 5);
    return lbl;
}

} // namespace

TEST(CityTest, CitiesByLabelOrIndexedPoint)
{
    HandTile hand;
    hand.generalLevels = true;
    hand.subdivisions[0].flags = 0x20;
    // Two indexed points; the second is Springfield, 16 units north-east of the centre.
    std::string points(16, '\0');
    points[0] = 0x0B;
    points[8] = 0x0B;
    // This 16 is the text offset of Springfield; the next two are coordinate differences.
    PutLE(points, 9, 16, 3);
    PutLE(points, 12, 16, 2);
    PutLE(points, 14, 16, 2);
    hand.objects = points;
    hand.lbl = CityLbl();
    GarminSubImage& tile = hand.Build();
    ASSERT_EQ(tile.GetFirstLevel(), 1u);

    struct Case {
        std::uint64_t index;
        bool ok;
        std::wstring name, region, country;
        bool positioned;
    };
    const Case cases[] = {
        {0, false, L"", L"", L"", false},
        {1, false, L"", L"", L"", false},
        {2, true, L"Springfield", L"North", L"Testland", true},
        {3, true, L"Shelbyville", L"", L"Testland", false},
        {4, true, L"Shelbyville", L"", L"", false},
        {5, false, L"", L"", L"", false},
        {6, false, L"", L"", L"", false},
    };
    for (const Case& c : cases) {
        // Start values that no case expects show that a failed lookup clears its outputs too.
        std::wstring name = L"x", region = L"x", country = L"x";
        GarminPosition position{1, 1};
        EXPECT_EQ(tile.GetLblFile().GetCity(name, region, country, c.index, &position), c.ok) << c.index;
        EXPECT_EQ(name, c.name) << c.index;
        EXPECT_EQ(region, c.region) << c.index;
        EXPECT_EQ(country, c.country) << c.index;
        if (c.positioned) {
            EXPECT_NEAR(position.lat, 47.5 + 16 * CoordUnit, CoordUnit / 2) << c.index;
            EXPECT_NEAR(position.lon, 9.5 + 16 * CoordUnit, CoordUnit / 2) << c.index;
        } else {
            EXPECT_TRUE(std::isnan(position.lat)) << c.index;
        }
    }
    RgnObject point;
    EXPECT_TRUE(tile.FindIndexedPoint(point, 3, 1));
    EXPECT_EQ(point.GetPointType(), 0x0B00u);
    // Point numbers start at 1, so 0 finds nothing.
    EXPECT_FALSE(tile.FindIndexedPoint(point, 3, 0));
    EXPECT_FALSE(tile.FindIndexedPoint(point, 2, 1));  // level 1 is not searched
    EXPECT_FALSE(tile.FindIndexedPoint(point, 4, 1));
}
