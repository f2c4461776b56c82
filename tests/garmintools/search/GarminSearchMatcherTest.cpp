/*
 * Exercises the search matcher in two ways: through whole map sets, where FindObjects feeds it,
 * and directly, by calling MatchObject, AddHit and IsFarther with made-up objects. A small
 * subclass records what the matcher reports, and the search settings are plain fields filled in
 * before use. MatchObject leaves the object's style behind for the next AddHit, which builds the
 * type text from it, so the order of these two calls matters. The expected distances are worked
 * out here independently of the matcher.
 */
#include "garmintools/search/GarminSearchMatcher.h"

#include "garmin/set/GarminMapSet.h"
#include "garmin/typ/GarminTypStyle.h"
#include "garmintools/search/RouteCorridor.h"
#include "geo/base/Geodesy.h"
#include "geo/model/MetaItem.h"
#include "geo/model/Route.h"
#include "geo/model/Waypoint.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

std::wstring Data(const char* name) { return kvtest::TestDataPath(std::string("data/garmin/") + name).wstring(); }

class Matcher : public GarminSearchMatcher {
public:
    std::vector<Hit> hits;
    unsigned outside = 0;
    // The number of cancel questions answered with no. With 40 the 41st question cancels, with 0
    // the very first; the default is the largest unsigned value, which the counter can never
    // exceed.
    unsigned cancelAfter = ~0u;
    unsigned questions = 0;
    bool IsCancelled() override { return ++questions > cancelAfter; }

protected:
    void OnHit(Hit&& hit) override { hits.push_back(std::move(hit)); }
    void OnOutside() override { ++outside; }
};

void AddPoint(Route& route, double lat, double lon)
{
    // release() gives up the point, so from Append on it belongs to the route and nothing here
    // deletes it.
    auto point = std::make_unique<Waypoint>();
    point->lat = lat;
    point->lon = lon;
    route.Append(point.release());
}

// Cross-track distance of P from the great circle through A and B, on the
// sphere of the system's radius (the formula as a Python check writes it).
double CrossTrack(double latA, double lonA, double latB, double lonB, double latP, double lonP)
{
    const double r = GeoSphereRadius, d = GeoDegToRad;
    // The formula works on angles, so the distance from A to P is divided by the radius here and
    // the result multiplied by it at the end.
    const double d13 = HaversineDistance(latA, lonA, latP, lonP) / r;
    // Initial bearing from the first to the second point, in radians from north; atan2 keeps the
    // quadrant, which a plain quotient would lose.
    auto bearing = [&](double la1, double lo1, double la2, double lo2) {
        const double y = std::sin((lo2 - lo1) * d) * std::cos(la2 * d);
        const double x = std::cos(la1 * d) * std::sin(la2 * d) - std::sin(la1 * d) * std::cos(la2 * d) * std::cos((lo2 - lo1) * d);
        return std::atan2(y, x);
    };
    // The sign tells on which side of the line P lies and is dropped. The distance is to the whole
    // great circle, not to the piece between A and B, so it fits only points that lie beside the
    // segment.
    return std::fabs(std::asin(std::sin(d13) * std::sin(bearing(latA, lonA, latP, lonP) - bearing(latA, lonA, latB, lonB))) * r);
}

} // namespace

TEST(GarminSearchMatcherTest, PointSearchListsFiftyNearestFirst)
{
    GarminMapSet set;
    ASSERT_TRUE(set.Open(Data("address_town.img"), L"", false));
    Matcher m;
    m.text = L"diner";
    m.reference = {47.816, 9.656};
    EXPECT_FALSE(set.FindObjects(m));  // ended by the fiftieth hit
    ASSERT_EQ(m.hits.size(), 50u);
    EXPECT_LE(m.hits.front().distance, m.hits.back().distance);
    EXPECT_EQ(m.hits.front().classText, L"Point");
    EXPECT_FALSE(m.hits.front().typeText.empty());

    // A cancel keeps the hits so far.
    Matcher cancelled;
    cancelled.text = L"diner";
    cancelled.cancelAfter = 40;
    // FindObjects returns false here just as it does when the list is full, so the number of hits
    // has to tell the two endings apart.
    EXPECT_FALSE(set.FindObjects(cancelled));
    EXPECT_LT(cancelled.hits.size(), 50u);

    // Hexadecimal 0x06 finds the residential ways, whatever their kind.
    Matcher hex;
    hex.searchKind = GarminSearchQuery::HexType;
    hex.hexValue = 0x06;
    hex.showTypeCodes = true;
    set.FindObjects(hex);
    ASSERT_FALSE(hex.hits.empty());
    for (const auto& hit : hex.hits) {
        EXPECT_EQ(hit.type, 0x06u);
        EXPECT_EQ(hit.classText, L"Way");
        // The suffix has seven characters. Its bracket stands directly before the code, so this
        // also shows that the type is not marked invisible, where a word and a colon would come
        // between.
        EXPECT_EQ(hit.typeText.substr(hit.typeText.size() - 7), L" (0x06)");
    }
}

TEST(GarminSearchMatcherTest, TwoHundredCitiesGiveFifty)
{
    // 210 hamlets, every one a match of the city range with an empty text.
    GarminMapSet set;
    ASSERT_TRUE(set.Open(Data("search_town.img"), L"", false));
    Matcher m;
    m.kindMask = 1;
    // The text stays empty and so matches each name; kind and range alone choose the objects.
    m.ranges = {{0x0100, 0x11FF}};
    m.reference = {48.013, 10.0145};  // the middle of the grid
    EXPECT_FALSE(set.FindObjects(m));
    ASSERT_EQ(m.hits.size(), 50u);
    for (const auto& hit : m.hits) {
        // rfind with position 0 tries only the start of the name, which makes it a prefix test.
        EXPECT_EQ(hit.name.rfind(L"Weiler ", 0), 0u);
        EXPECT_EQ(hit.classText, L"Point");
    }
    // Roughly the nearest: none lies farther than the 50th of all 210.
    std::vector<double> distances;
    // Rebuilds the map's grid of 14 rows with 15 hamlets each, 0.002 degrees apart. The integer
    // division gives the row: i = 209 is row 13, column 14, at 48.026, 10.028.
    for (int i = 0; i < 210; ++i) {
        const double lat = 48.0 + 0.002 * (i / 15), lon = 10.0 + 0.002 * (i % 15);
        distances.push_back(GeoDistance(m.reference.lon, m.reference.lat, lon, lat, GeodesyMethod::Ellipsoid));
    }
    std::sort(distances.begin(), distances.end());
    // After the sort index 49 holds the fiftieth smallest distance. The added 1.0 is slack for
    // small differences, and the order among the hits is not tested here.
    for (const auto& hit : m.hits)
        EXPECT_LE(hit.distance, distances[49] + 1.0) << std::string(hit.name.begin(), hit.name.end());
}

TEST(GarminSearchMatcherTest, HexCodeFindsWaysAndAreasAlike)
{
    GarminMapSet set;
    ASSERT_TRUE(set.Open(Data("search_town.img"), L"", false));
    Matcher m;  // "All Items"
    // The kind mask keeps its default, so one code can find objects of different kinds: here a way
    // and an area both have type 0x16.
    m.searchKind = GarminSearchQuery::HexType;
    m.hexValue = 0x16;
    m.reference = {48.0, 10.0};
    set.FindObjects(m);
    std::vector<std::wstring> found;
    for (const auto& hit : m.hits) {
        EXPECT_EQ(hit.type, 0x16u);
        found.push_back(hit.classText + L" " + hit.name);
    }
    // Hits come in an order that depends on distance, so they are sorted by class and name first.
    // Comparing the whole list also shows that nothing else was found.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::wstring>{L"Area Schutzgebiet", L"Way Pfad"}));
}

TEST(GarminSearchMatcherTest, MatchingRules)
{
    Matcher m;
    m.text = L"rest";
    GarminTypStyle restaurant;
    restaurant.name = L"Restaurant";
    EXPECT_TRUE(m.MatchObject(GarminFindHelper::Point, 0x2a00, &restaurant, L""));  // by its style name
    EXPECT_FALSE(m.MatchObject(GarminFindHelper::Point, 0x2a00, nullptr, L""));
    m.text = L"zurich";
    EXPECT_TRUE(m.MatchObject(GarminFindHelper::Point, 0x2a00, nullptr, L"Café Zürich"));  // transliterated
    m.kindMask = 4;  // areas only
    EXPECT_FALSE(m.MatchObject(GarminFindHelper::Point, 0x2a00, nullptr, L"Café Zürich"));
    m.kindMask = 7;
    m.ranges = {{0x2a00, 0x2aff}, {0, 0}, {0x100, 0x200}};
    EXPECT_FALSE(m.MatchObject(GarminFindHelper::Point, 0x150, nullptr, L"zurich"));  // after the end mark
    // The subcategory code admits a type by itself, although no range before the end mark holds
    // 0x150.
    m.subcategoryCode = 0x150;
    EXPECT_TRUE(m.MatchObject(GarminFindHelper::Point, 0x150, nullptr, L"zurich"));

    // A style with a name gives the type text, with code digits by kind.
    m.showTypeCodes = true;
    // Called for its effect, not its answer: it leaves the restaurant style for the AddHit that
    // follows.
    m.MatchObject(GarminFindHelper::Point, 0x150, &restaurant, L"zurich");
    m.AddHit(0, GarminFindHelper::Point, 0x150, {0, 0}, L"x", nullptr);
    EXPECT_EQ(m.hits.back().typeText, L"Restaurant (0x0150)");
    // For an address search the class text is that of the search, and the type text stays empty
    // even with type codes switched on.
    m.searchKind = GarminSearchQuery::Address;
    m.AddHit(1, GarminFindHelper::Point, 0, {0, 0}, L"x", nullptr);
    EXPECT_EQ(m.hits.back().classText, L"Address");
    EXPECT_EQ(m.hits.back().typeText, L"");
    // Without a style: the built-in name, marked invisible.
    m.searchKind = GarminSearchQuery::Text;
    // Again the answer is not needed; the null style is what the next AddHit has to work with.
    m.MatchObject(GarminFindHelper::Polygon, 0x3c, nullptr, L"Pond");
    m.AddHit(2, GarminFindHelper::Polygon, 0x3c, {0, 0}, L"Pond", nullptr);
    EXPECT_NE(m.hits.back().typeText.find(L" (invisible:0x3c)"), std::wstring::npos);
    m.showTypeCodes = false;
    m.AddHit(3, GarminFindHelper::Polygon, 0x3c, {0, 0}, L"Pond", nullptr);
    // The mark of twelve characters stays when type codes are off; only the colon and the code go.
    EXPECT_EQ(m.hits.back().typeText.substr(m.hits.back().typeText.size() - 12), L" (invisible)");

    // The order stays strict after a cancel.
    m.reference = {47.0, 9.0};
    // From here each cancel question is answered with yes. IsFarther must still compare: 47.1 is
    // twice as far from the reference as 47.05. Both directions are asked, because the same answer
    // both ways would break the strict order that sorting relies on.
    m.cancelAfter = 0;
    EXPECT_TRUE(m.IsFarther({47.1, 9.0}, {47.05, 9.0}));
    EXPECT_FALSE(m.IsFarther({47.05, 9.0}, {47.1, 9.0}));
}

TEST(GarminSearchMatcherTest, CorridorDistances)
{
    // Three points: east along 47°, then north.
    Route route;
    AddPoint(route, 47.0, 9.0);
    AddPoint(route, 47.0, 9.02);
    AddPoint(route, 47.02, 9.02);
    Matcher m;
    m.referenceMode = GarminSearchMatcher::AlongCorridor;
    // The width counts to each side of the route: the first case below lies about 111 m off and is
    // still listed.
    m.corridor.SetReference(MetaItem::OfRoute(&route), 200.0);
    GarminPosition first;
    ASSERT_TRUE(m.corridor.GetFirstPosition(first));
    EXPECT_DOUBLE_EQ(first.lat, 47.0);

    struct Case {
        const char* name;
        GarminPosition p;
        bool listed;
        int segment;  // 0 or 1: the segment the distance is measured to
    };
    // One thousandth of a degree is about 111 m northwards and about 76 m eastwards here. The
    // third point is 133 m from the first segment but 38 m from the second; the fourth is 44 m
    // from the first and 114 m from the second. The last is over 700 m from both.
    const Case cases[] = {
        {"beside the first segment", {47.001, 9.01}, true, 0},
        {"beside the second only", {47.01, 9.0215}, true, 1},
        {"within both, nearer the second: the second counts", {47.0012, 9.0195}, true, 1},
        {"within both, nearer the first: the first counts", {47.0004, 9.0185}, true, 0},
        {"outside", {47.01, 9.01}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = m.hits.size();
        // AddHit returns true for a position outside as well, so that a search goes on; only the
        // number of hits shows whether it was listed.
        EXPECT_TRUE(m.AddHit(0, GarminFindHelper::Point, 1, c.p, L"", nullptr));
        ASSERT_EQ(m.hits.size() - before, c.listed ? 1u : 0u);
        if (!c.listed)
            continue;
        const double expected = c.segment == 0 ? CrossTrack(47.0, 9.0, 47.0, 9.02, c.p.lat, c.p.lon)
                                               : CrossTrack(47.0, 9.02, 47.02, 9.02, c.p.lat, c.p.lon);
        EXPECT_NEAR(m.hits.back().distance, expected, 0.5);
    }
    EXPECT_EQ(m.outside, 1u);
    // An area lying on the first segment counts; one a whole degree farther north, about 111 km,
    // does not.
    EXPECT_TRUE(m.IsAreaRelevant(47.0, 9.01, 0.001, 0.001));
    EXPECT_FALSE(m.IsAreaRelevant(48.0, 9.01, 0.001, 0.001));

    // Width 0: only positions on a segment.
    RouteCorridor narrow;
    narrow.SetReference(MetaItem::OfRoute(&route), 0.0);
    // Starts at 1, so that the result near zero below proves that GetDistance has set it.
    double d = 1;
    EXPECT_TRUE(narrow.GetDistance(47.0, 9.0, d));
    EXPECT_NEAR(d, 0.0, 1e-6);
    EXPECT_FALSE(narrow.GetDistance(47.0001, 9.01, d));
    // After a reset there is no route left: no first position, and even a wide area around the old
    // start is not near.
    narrow.Reset();
    EXPECT_FALSE(narrow.GetFirstPosition(first));
    EXPECT_FALSE(narrow.IsAreaNear(47.0, 9.0, 1, 1));

    // The haversine distance on the system's sphere: a quarter meridian.
    EXPECT_NEAR(HaversineDistance(0, 0, 90, 0), 1.00008e7, 1e-3);
}

TEST(GarminSearchMatcherTest, TypeCodesArePaddedLowerCaseHexadecimal)
{
    struct Case {
        GarminSearchMatcher::Kind kind;
        std::uint64_t type;
        const wchar_t* code;
    };
    // Points are padded to four digits, ways and areas to two, so 0x1 becomes 0x0001 and 0x6
    // becomes 0x06. The padding is a minimum: longer codes keep their digits, up to the full 64
    // bits.
    const Case cases[] = {
        {GarminSearchMatcher::Point, 0x2a00, L"0x2a00"},  {GarminSearchMatcher::Point, 0x1, L"0x0001"},
        {GarminSearchMatcher::Point, 0x0, L"0x0000"},     {GarminSearchMatcher::Point, 0x10f04, L"0x10f04"},
        {GarminSearchMatcher::Polyline, 0x6, L"0x06"},    {GarminSearchMatcher::Polygon, 0x4c, L"0x4c"},
        {GarminSearchMatcher::Polyline, 0x123, L"0x123"}, {GarminSearchMatcher::Polygon, ~std::uint64_t{0}, L"0xffffffffffffffff"},
    };
    for (const Case& c : cases) {
        Matcher m;
        m.showTypeCodes = true;
        m.reference = {47.8, 9.6};
        // No MatchObject comes before this, so there is no style and the text ends in the
        // invisible mark with the code.
        m.AddHit(0, c.kind, c.type, {47.8, 9.6}, L"Name", nullptr);
        ASSERT_EQ(m.hits.size(), 1u) << c.code;
        const std::wstring& text = m.hits[0].typeText;
        const std::wstring expected = std::wstring(L" (invisible:") + c.code + L")";
        // Stops the test on a text that is too short, where the unsigned subtraction in the next
        // line would wrap around and substr would throw.
        ASSERT_GE(text.size(), expected.size()) << c.code;
        EXPECT_EQ(text.substr(text.size() - expected.size()), expected);
    }
}
