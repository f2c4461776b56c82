#include "garmin/render/GarminMap.h"
#include "garmin/typ/TypFile.h"
#include "garmin/set/GarminFindHelper.h"

#include "support/TestSupport.h"
#include "garmin/img/RgnCursor.h"
#include "support/garmin/img/HandTile.h"
#include "support/garmin/render/BoxServer.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using kvtest::garmin::BoxServer;

std::wstring Data(const char* name) { return kvtest::TestDataPath(std::string("data/garmin/") + name).wstring(); }

// The town lies north-east of 47.60 N, 9.40 E within 0.01 degree; 800
// pixels show 0.008 degree of latitude and 0.009 of longitude.
constexpr int Side = 800;
constexpr double North = 47.608, South = 47.600, West = 9.400, East = 9.409;
const Rect Client{0, 0, Side, Side};

Point Pixel(double lat, double lon)
{
    return {static_cast<int>(std::lround((lon - West) / (East - West) * Side)),
            static_cast<int>(std::lround((North - lat) / (North - South) * Side))};
}

const Point Diner = Pixel(47.6022, 9.402);
const Point B31 = Pixel(47.60175, 9.4025);  // on the primary road only
const Point Pond = Pixel(47.6062, 9.4022);
const Point Nothing = Pixel(47.6075, 9.4075);

class TownObjects : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(map.Open(Data("townutf8.img"), L"", false)); }
    void LoadRestaurantTyp()
    {
        TypFile typ;
        ASSERT_TRUE(typ.Open(Data("typ/restaurant.typ")));
        ASSERT_TRUE(map.GetTyp().Load(typ));
    }
    std::wstring Tip(Point at)
    {
        std::wstring text;
        map.GetToolTip(server, Client, 0, at, text);
        return text;
    }
    std::wstring Info(Point at)
    {
        std::wstring text;
        map.GetItemInfo(server, Client, 0, at, text);
        return text;
    }

    GarminMap map;
    BoxServer server{Client, North, East, South, West};
};

bool Has(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

} // namespace

TEST_F(TownObjects, RestaurantNamedByTheTyp)
{
    LoadRestaurantTyp();
    map.typeIdInTips = true;
    const std::wstring tip = Tip(Diner);
    EXPECT_TRUE(Has(tip, L"<b>Main Street Diner</b> (2a00:Restaurant)")) << testing::PrintToString(tip);
    map.typeIdInTips = false;
    EXPECT_TRUE(Has(Tip(Diner), L"<b>Main Street Diner</b> (Restaurant)")) << testing::PrintToString(Tip(Diner));

    const std::wstring info = Info(Diner);
    EXPECT_TRUE(Has(info, L"---- Point ----\n"
                          L"Type Id:     0x2a00\n"
                          L"Type Name:   Restaurant\n"
                          L"Garmin Name: Food - Dining\n"
                          L"Item Name:   Main Street Diner\n\n"))
        << testing::PrintToString(info);
}

TEST_F(TownObjects, RoadInformationNamesRoutingAndShield)
{
    const std::wstring info = Info(B31);
    EXPECT_TRUE(Has(info, L"---- Line ----\n"
                          L"Type Id:     0x0002\n"
                          L"Type Name:   Principal highway\n"
                          L"Garmin Name: Roads - Principal highway (thick)\n"
                          L"Item Name:   B31\n"
                          L"Routable:    Yes\n"
                          L"Shield:      5: Medium Roads\n\n"))
        << testing::PrintToString(info);
    EXPECT_FALSE(Has(info, L"---- Point ----"));
    // The tip drops the shield code (mkgmap's box shield drops the blank)
    // and, with a line hit, leaves the map background out.
    map.typeIdInTips = true;
    EXPECT_EQ(Tip(B31), L"<b>B31</b> (02:Principal highway)");
}

// Part of the table of what lies where: tip lines and information blocks.
TEST_F(TownObjects, WhatLiesUnderAPoint)
{
    struct Case {
        const char* name;
        Point at;
        bool tip;
        bool info;
        const wchar_t* tipPart;
        const wchar_t* infoPart;
    };
    const Case cases[] = {
        {"pond: an area, shown as nothing else is hit", Pond, true, true, L"<b>Pond</b>", L"---- Area ----\nType Id:     0x003c"},
        // Only the map background lies there: no tip, but an area block.
        {"empty ground", Nothing, false, true, L"", L"---- Area ----\nType Id:     0x004b\nType Name:   Map background\n"},
        {"left of the client rectangle", Point{-5, 10}, false, false, L"", L""},
        {"below the client rectangle", Point{10, Side}, false, false, L"", L""},
        {"a pixel beside the road misses it", Point{B31.x, B31.y + 8}, false, true, L"", L"0x004b"},
    };
    map.typeIdInTips = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring tip, info;
        EXPECT_EQ(map.GetToolTip(server, Client, 0, c.at, tip), c.tip) << testing::PrintToString(tip);
        EXPECT_EQ(map.GetItemInfo(server, Client, 0, c.at, info), c.info) << testing::PrintToString(info);
        EXPECT_TRUE(Has(tip, c.tipPart)) << testing::PrintToString(tip);
        EXPECT_TRUE(Has(info, c.infoPart)) << testing::PrintToString(info);
    }
}

TEST_F(TownObjects, HotAreaAndSubdivisionsInTheTip)
{
    map.typeIdInTips = true;
    map.ShowSubdivisions(true, L"Subdivision hot area.");
    const std::wstring tip = Tip(Diner);
    EXPECT_TRUE(Has(tip, L"<b>Subdivisions(1):</b>\n  12345678(0)\n\n<b>Main Street Diner</b>")) << testing::PrintToString(tip);
    // In the 40 x 40 square the hot-area text comes first, outside the map too.
    EXPECT_EQ(Tip(Point{5, 5}).rfind(L"<b>Subdivision hot area.</b>\n", 0), 0u) << testing::PrintToString(Tip(Point{5, 5}));
    map.typeIdInTips = false;
    EXPECT_FALSE(Has(Tip(Point{5, 5}), L"hot area"));
}

TEST_F(TownObjects, ListElementsCountsTypesOfAllLevels)
{
    GarminMap::TypeCounts points, polygons, lines;
    std::vector<std::pair<std::size_t, std::size_t>> progress;
    auto record = [](std::size_t tile, std::size_t count, void* user) {
        static_cast<std::vector<std::pair<std::size_t, std::size_t>>*>(user)->emplace_back(tile, count);
        return true;
    };
    ASSERT_TRUE(map.ListElements(&points, &polygons, &lines, false, record, &progress));
    EXPECT_EQ(points, (GarminMap::TypeCounts{{0x2a00, 1}, {0x2a0e, 1}}));
    EXPECT_EQ(polygons.count(0x3c), 1u);
    EXPECT_GE(lines[0x02], 2u);  // the primary road on levels 0 and 1 (and 2)
    EXPECT_GE(lines[0x06], 3u);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), std::make_pair(std::size_t{1}, std::size_t{1}));

    // Undefined types only: before a TYP every type has a style (the
    // restaurant the fallback); a TYP without the cafe leaves it undefined.
    ASSERT_TRUE(map.ListElements(&points, nullptr, nullptr, true));
    EXPECT_TRUE(points.empty());
    LoadRestaurantTyp();
    ASSERT_TRUE(map.ListElements(&points, nullptr, nullptr, true));
    EXPECT_EQ(points, (GarminMap::TypeCounts{{0x2a0e, 1}}));

    // A progress call answering false ends the count.
    EXPECT_FALSE(map.ListElements(&points, nullptr, nullptr, false, [](std::size_t, std::size_t, void*) { return false; }));
    GarminMap closed;
    EXPECT_FALSE(closed.ListElements(&points, nullptr, nullptr, false));
}

namespace {

// Finds every object, nearest to the pond first; can cancel after a number
// of questions or refuse hits after a number of them.
class FindAll : public GarminFindHelper {
public:
    GarminPosition reference{47.6065, 9.4025};
    int cancelAfter = -1;
    int refuseAfter = -1;
    std::vector<std::pair<int, std::wstring>> hits;

    bool IsFarther(const GarminPosition& a, const GarminPosition& b) override { return Distance(a) > Distance(b); }
    bool IsCancelled() override { return cancelAfter >= 0 && cancelAfter-- == 0 ? (cancelled = true) : cancelled; }
    bool IsAreaRelevant(double, double, double, double) override { return true; }
    bool MatchObject(Kind, std::uint64_t, const GarminTypStyle*, const std::wstring& label) override { return !label.empty(); }
    bool IsKindEnabled(Kind) override { return true; }
    bool AddHit(unsigned number, Kind kind, std::uint64_t, const GarminPosition&, const std::wstring& label,
                const void* data) override
    {
        EXPECT_EQ(number, hits.size());
        EXPECT_NE(data, nullptr);
        hits.emplace_back(kind, label);
        return refuseAfter < 0 || static_cast<int>(hits.size()) < refuseAfter;
    }

private:
    double Distance(const GarminPosition& p) const
    {
        return (p.lat - reference.lat) * (p.lat - reference.lat) + (p.lon - reference.lon) * (p.lon - reference.lon);
    }
    bool cancelled = false;
};

} // namespace

TEST_F(TownObjects, FindObjectsReportsEachNamedObjectOnceNearestFirst)
{
    FindAll all;
    ASSERT_TRUE(map.FindObjects(all));
    std::vector<std::wstring> labels;
    for (const auto& hit : all.hits)
        labels.push_back(hit.second);
    // One line per road name, the shield text from its number on.
    for (const wchar_t* name : {L"Main Street Diner", L"Café Zürich", L"Main Street", L"O'neil Road" /* as mkgmap stores it */, L"B31",
                                L"Café Zürich Lane", L"Pond"})
        EXPECT_EQ(std::count(labels.begin(), labels.end(), name), 1)
            << testing::PrintToString(std::wstring(name)) << testing::PrintToString(labels);
    // Within the one subdivision the hits come nearest to the pond first.
    EXPECT_EQ(all.hits.front().second, L"Pond");

    FindAll refusing;
    refusing.refuseAfter = 2;
    EXPECT_FALSE(map.FindObjects(refusing));
    EXPECT_EQ(refusing.hits.size(), 2u);

    FindAll cancelling;
    cancelling.cancelAfter = 3;  // the tile, its subdivision, then the first point
    EXPECT_FALSE(map.FindObjects(cancelling));
    EXPECT_TRUE(cancelling.hits.empty());
}

// A road of 800 points: 500 going east, then 300 going north. Only the
// first 500 points are hit-tested, so its northern part cannot be hit.
TEST(GarminHitTest, LongPolylinesAreTestedAlongTheirFirst500Points)
{
    using kvtest::garmin::HandTile;
    using kvtest::garmin::LsbBits;
    LsbBits bits;
    bits.Add(1, 1).Add(0, 1).Add(1, 1).Add(0, 1);  // both signs fixed, positive
    for (int i = 1; i < 800; ++i)
        bits.Add(i < 500 ? 1 : 0, 2).Add(i < 500 ? 0 : 1, 2);  // base 0: 2 bits each
    const std::string stream = std::string(1, '\0') + bits.Bytes();
    std::string record(1, static_cast<char>(0x06 | 0x80));  // two length bytes follow
    record += std::string(3, '\0');                          // no label
    record += std::string(4, '\0');                          // the first point on the centre
    const std::size_t length = stream.size() - 1;
    record += static_cast<char>(length & 0xFF);
    record += static_cast<char>(length >> 8);
    record += stream;
    HandTile hand;
    hand.subdivisions[0].flags = 0x40;
    hand.objects = record;
    const GarminSubImage& tile = hand.Build();
    RgnCursor cursor;
    ASSERT_TRUE(cursor.BeginPolylines(tile, 0, 0));
    std::vector<GarminPosition> all(1000);
    ASSERT_EQ(cursor.Object().GetPolylinePoints(all.data(), all.size()), 800u);

    // One map unit a pixel, the line's first point at (100, 900).
    const double unit = CoordUnit, lat0 = all[0].lat, lon0 = all[0].lon;
    const Rect client{0, 0, 1000, 1000};
    BoxServer server(client, lat0 + 900 * unit, lon0 + 900 * unit, lat0 - 100 * unit, lon0 - 100 * unit);
    GarminMap map;
    std::wstring name, label;
    struct Case {
        const char* name;
        Point at;
        bool hit;
    };
    const Case cases[] = {
        {"on the eastern part", {350, 900}, true},
        {"two pixels beside it", {350, 902}, true},
        {"three pixels beside it", {350, 903}, false},
        {"on the northern part, points 500 to 799", {599, 700}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(map.HitPolyline(server, cursor.Object(), 0, c.at, name, label), c.hit);
    }
    EXPECT_EQ(name, L"Residential street");
}
