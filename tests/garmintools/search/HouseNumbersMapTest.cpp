/*
 * Compares the house numbers stored in a map with a text list of addresses. It first gathers the
 * roads of all tiles with their names and number ranges, then takes the list line by line, each
 * holding city, street and number, and looks for a road of that name with a range that holds the
 * number.
 */
#include "garmin/img/GarminSubImage.h"
#include "garmin/img/HouseNumbers.h"
#include "garmin/img/NetRoad.h"
#include "garmin/set/GarminMapSet.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::wstring Data(const char* name) { return kvtest::TestDataPath(std::string("data/garmin/") + name).wstring(); }

// Widens byte by byte, which gives the right text only for ASCII names.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// A side may count downwards, so its ends are put in order first. An odd side from 9 to 3 holds 5
// but not 4, and a side of style None holds nothing.
bool Holds(const HouseNumberRange::Side& side, int n)
{
    const bool parity = side.style == HouseNumberRange::Both || (side.style == HouseNumberRange::Even && n % 2 == 0) ||
                        (side.style == HouseNumberRange::Odd && n % 2 != 0);
    return parity && n >= std::min(side.first, side.last) && n <= std::max(side.first, side.last);
}

} // namespace

TEST(HouseNumbersMapTest, EveryAddressNodeLiesInARangeOfItsStreet)
{
    GarminMapSet set;
    ASSERT_TRUE(set.Open(Data("address_town.img"), L"", false));
    struct Road {
        std::wstring name;
        HouseNumberList numbers;
        std::uint32_t singleCity;
    };
    std::vector<Road> roads;
    for (const auto& tile : set.GetTiles()) {
        for (NetRoadIndexCursor c(*tile, 0); c.IsValid(); c.Next()) {
            NetRoad road(*tile, c.GetRoad());
            GarminLabel label;
            tile->GetLblFile().GetLabel(label, c.GetLabelOffset(), LblFile::LabelKind::Text);
            Road r{label.text, {}, road.GetSingleCity()};
            road.GetHouseNumbers(r.numbers);
            roads.push_back(std::move(r));
        }
    }
    std::ifstream in(kvtest::TestDataPath("data/garmin/address_town.txt"));
    std::string line;
    int houses = 0;
    while (std::getline(in, line)) {
        std::stringstream fields(line);
        // The city is read only to get past it. Roads are chosen by street name alone; several may
        // share one, and it is enough that one of them holds the number.
        std::string city, street, number;
        std::getline(fields, city, '|');
        std::getline(fields, street, '|');
        std::getline(fields, number, '|');
        const int n = std::stoi(number);
        bool found = false;
        for (const Road& road : roads) {
            if (road.name != Wide(street))
                continue;
            for (const HouseNumberRange& range : road.numbers.ranges) {
                // A side that has numbers has a city, from a run or the road.
                for (const HouseNumberRange::Side* side : {&range.left, &range.right}) {
                    // City 0 on a side means it names none of its own, and the road's default city
                    // takes its place.
                    if (side->style != HouseNumberRange::None) {
                        EXPECT_NE(side->city != 0 ? side->city : road.numbers.defaultCity, 0u) << line;
                    }
                    // The loop goes on after a match, so that the city check above reaches each
                    // range of the street.
                    found = found || Holds(*side, n);
                }
            }
        }
        EXPECT_TRUE(found) << line;
        ++houses;
    }
    // If the list could not be opened, the loop would never run and nothing would have been
    // checked; this makes that case fail.
    EXPECT_GT(houses, 40);

    // A road without house numbers gives no ranges.
    const auto allee = std::find_if(roads.begin(), roads.end(), [](const Road& r) { return r.name == L"Allee"; });
    ASSERT_NE(allee, roads.end());
    EXPECT_TRUE(allee->numbers.ranges.empty());
    EXPECT_NE(allee->singleCity, 0u);
}
