// The cells of the points list: every field of a generated way with exact
// distances, times, heart rates, cadences, powers and temperatures, in metric
// and imperial units; empty cells where a value is missing.
#include "support/geo/model/WayFixtures.h"
#include "ui/core/PtsFields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <ctime>
#include <limits>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace {

using namespace waytest;

// A leg a little over 1 km, so that cumulative distances reach the 1 km
// split boundaries whatever the rounding; it prints as 1.000 km.
constexpr double Leg = 1000.0005;

// Field ids by name.
int Field(const wchar_t* id)
{
    const wchar_t* const* ids = PtsCells::GetFieldIds();
    for (int i = 0; i < PtsCells::FieldCount; ++i) {
        if (std::wstring(ids[i]) == id)
            return i;
    }
    ADD_FAILURE() << "no field";
    return -1;
}

// One segment: 1 km in 200 s (5 m/s), 1 km in 250 s (4 m/s), then 100 s
// standing still (speed 0).
Track MakeTour()
{
    Track track = MakeWayTrack({{
        {0.0, T0, 100.0, 120, 80, 200},
        {Leg, T0 + 200, 110.0, 130, 85, 250},
        {2 * Leg, T0 + 450, 130.0, 0, 0, -1},
        {2 * Leg, T0 + 550, 120.0, 140, -1, 0},
    }});
    TrkSeg& seg = *track[0];
    seg[0]->temperature = 20.0;
    seg[1]->temperature = 21.5;
    seg[3]->temperature = -40.0;
    seg[0]->name = L"Start";
    return track;
}

class PtsFieldsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tour = MakeTour();
        cells.Build(MetaItem::OfTrack(&tour), Sphere, true, 5.0);
    }
    std::wstring Cell(std::size_t row, const wchar_t* id, bool imperial = false)
    {
        cells.SetImperial(imperial);
        return cells.FormatField(row, Field(id));
    }

    Track tour;
    PtsCells cells;
};

struct CellCase {
    const wchar_t* field;
    const wchar_t* metric[4];   // rows 0 to 3
    const wchar_t* imperial[4];
};

// Values of the tour, worked out by hand (factors: 1 yd/s = 0.9144 m/s,
// 1 mi = 1609.344 m, 1 ft = 0.3048 m).
const CellCase kCellCases[] = {
    {L"NO", {L"0", L"1", L"2", L"3"}, {L"0", L"1", L"2", L"3"}},
    {L"NAME", {L"Start", L"", L"", L""}, {L"Start", L"", L"", L""}},
    {L"ELEV", {L"100.0", L"110.0", L"130.0", L"120.0"}, {L"328.1", L"360.9", L"426.5", L"393.7"}},
    {L"DIST_DELTA", {L"0.000", L"1.000", L"1.000", L"0.000"}, {L"0.000", L"0.621", L"0.621", L"0.000"}},
    {L"DIST_TOTAL", {L"0.000", L"1.000", L"2.000", L"2.000"}, {L"0.000", L"0.621", L"1.243", L"1.243"}},
    {L"ASC_TOTAL", {L"0", L"10", L"30", L"30"}, {L"0", L"33", L"98", L"98"}},
    {L"DSC_TOTAL", {L"0", L"0", L"0", L"-10"}, {L"0", L"0", L"0", L"-33"}},
    {L"COURSE", {L"0.0", L"0.0", L"0.0", L"0.0"}, {L"0.0", L"0.0", L"0.0", L"0.0"}},
    {L"ELAPSED",
     {L"00:00:00.0", L"00:03:20.0", L"00:07:30.0", L"00:09:10.0"},
     {L"00:00:00.0", L"00:03:20.0", L"00:07:30.0", L"00:09:10.0"}},
    // None is empty; a cadence or power of 0 is a value.
    {L"BPM", {L"120", L"130", L"", L"140"}, {L"120", L"130", L"", L"140"}},
    {L"RPM", {L"80", L"85", L"0", L""}, {L"80", L"85", L"0", L""}},
    {L"WATT", {L"200", L"250", L"", L"0"}, {L"200", L"250", L"", L"0"}},
    // 21.5 rounds to even without decimals; Fahrenheit has one decimal.
    {L"TEMP", {L"20", L"22", L"", L"-40"}, {L"68.0", L"70.7", L"", L"-40.0"}},
    // Current speed: none at the start, 0 while standing; no pace for either.
    {L"CUR_SPEED_1", {L"", L"5.0", L"4.0", L"0.0"}, {L"", L"5.5", L"4.4", L"0.0"}},
    {L"CUR_SPEED_2", {L"", L"18.0", L"14.4", L"0.0"}, {L"", L"11.2", L"8.9", L"0.0"}},
    {L"CUR_PACE_1", {L"", L"00:00:20.0", L"00:00:25.0", L""}, {L"", L"00:00:18.3", L"00:00:22.9", L""}},
    {L"CUR_PACE_2", {L"", L"00:03:20.0", L"00:04:10.0", L""}, {L"", L"00:05:21.9", L"00:06:42.3", L""}},
    // Average from the start: 2 km in 450 s while moving.
    {L"AVR1_SPEED_1", {L"", L"5.0", L"4.4", L"4.4"}, {L"", L"5.5", L"4.9", L"4.9"}},
    {L"AVR1_SPEED_2", {L"", L"18.0", L"16.0", L"16.0"}, {L"", L"11.2", L"9.9", L"9.9"}},
    {L"AVR1_PACE_2", {L"", L"00:03:20.0", L"00:03:45.0", L"00:03:45.0"},
     {L"", L"00:05:21.9", L"00:06:02.1", L"00:06:02.1"}},
    // Trailing windows: 100 m (100 yd) keep the last leg only; 1 km too, but
    // 1 mi keeps both legs.
    {L"AVR2_SPEED_1", {L"", L"5.0", L"4.0", L"4.0"}, {L"", L"5.5", L"4.4", L"4.4"}},
    {L"AVR3_SPEED_1", {L"", L"5.0", L"4.0", L"4.0"}, {L"", L"5.5", L"4.9", L"4.9"}},
    {L"AVR3_PACE_1", {L"", L"00:00:20.0", L"00:00:25.0", L"00:00:25.0"},
     {L"", L"00:00:18.3", L"00:00:20.6", L"00:00:20.6"}},
    // Splits: each leg closes a 100 m and a 1 km split; the mile closes with
    // the second leg; the standing row alone has no time, so no value.
    {L"SPLIT1_SPEED_2", {L"18.0", L"18.0", L"14.4", L""}, {L"11.2", L"11.2", L"8.9", L""}},
    {L"SPLIT2_SPEED_1", {L"5.0", L"5.0", L"4.0", L""}, {L"4.9", L"4.9", L"4.9", L""}},
    {L"SPLIT2_PACE_2", {L"00:03:20.0", L"00:03:20.0", L"00:04:10.0", L""},
     {L"00:06:02.1", L"00:06:02.1", L"00:06:02.1", L""}},
    // One segment: one autosplit over the whole way.
    {L"AUTOSPLIT_SPEED_1", {L"4.4", L"4.4", L"4.4", L"4.4"}, {L"4.9", L"4.9", L"4.9", L"4.9"}},
    {L"AUTOSPLIT_PACE_1", {L"00:00:22.5", L"00:00:22.5", L"00:00:22.5", L"00:00:22.5"},
     {L"00:00:20.6", L"00:00:20.6", L"00:00:20.6", L"00:00:20.6"}},
};

TEST_F(PtsFieldsTest, CellsOfTheTourInBothUnitSystems)
{
    ASSERT_EQ(cells.GetRowCount(), 4u);
    for (const CellCase& c : kCellCases) {
        for (std::size_t row = 0; row < 4; ++row) {
            EXPECT_EQ(Cell(row, c.field), c.metric[row]) << "metric " << c.field << " row " << row;
            EXPECT_EQ(Cell(row, c.field, true), c.imperial[row]) << "imperial " << c.field << " row " << row;
        }
    }
}

TEST_F(PtsFieldsTest, DaytimeIsLocalTimeAndEmptyWithoutTime)
{
    const std::time_t t = T0 + 200;
    std::tm local{};
    ASSERT_NE(localtime_r(&t, &local), nullptr);
    char expected[32];
    std::strftime(expected, sizeof expected, "%Y-%m-%d %H:%M:%S", &local);
    EXPECT_EQ(Cell(1, L"TIME"), std::wstring(expected, expected + std::strlen(expected)));

    (*tour[0])[1]->time = 0;
    cells.SetOptions(Sphere, true, 5.0);
    EXPECT_EQ(Cell(1, L"TIME"), L"");
    EXPECT_EQ(Cell(1, L"ELAPSED"), L"");
    EXPECT_EQ(Cell(1, L"CUR_PACE_2"), L"");
}

struct TitleCase {
    const wchar_t* field;
    const wchar_t* metric;
    const wchar_t* imperial;
};

TEST(PtsFieldTables, TitlesInBothUnitSystems)
{
    const TitleCase cases[] = {
        {L"NO", L"No.", L"No."},
        {L"ELEV", L"Elevation [m]", L"Elevation [ft]"},
        {L"DIST_DELTA", L"Delta [km]", L"Delta [mi]"},
        {L"DSC_TOTAL", L"Descent [m]", L"Descent [ft]"},
        {L"TEMP", L"Temperature [°C]", L"Temperature [°F]"},
        {L"CUR_PACE_1", L"Cur. Pace [/100m]", L"Cur. Pace [/100yd]"},
        {L"AVR1_SPEED_2", L"Avr. Speed [km/h]", L"Avr. Speed [mi/h]"},
        {L"AVR2_SPEED_1", L"Avr. 100m Speed [m/s]", L"Avr. 100yd Speed [yd/s]"},
        {L"AVR3_PACE_2", L"Avr. 1km Pace [/km]", L"Avr. 1mi Pace [/mi]"},
        {L"SPLIT1_SPEED_2", L"Split 100m Speed [km/h]", L"Split 100yd Speed [mi/h]"},
        {L"SPLIT2_PACE_1", L"Split 1km Pace [/100m]", L"Split 1mi Pace [/100yd]"},
        {L"AUTOSPLIT_PACE_2", L"Autosplit Pace [/km]", L"Autosplit Pace [/mi]"},
    };
    for (const TitleCase& c : cases) {
        const int id = Field(c.field);
        ASSERT_GE(id, 0);
        EXPECT_STREQ(PtsCells::GetFieldTable(false)[id].title, c.metric);
        EXPECT_STREQ(PtsCells::GetFieldTable(true)[id].title, c.imperial);
    }
    // The last id closes the table; both tables share the ids.
    EXPECT_STREQ(PtsCells::GetFieldIds()[45], L"AUTOSPLIT_PACE_2");
    for (int i = 0; i < PtsCells::FieldCount; ++i)
        EXPECT_STREQ(PtsCells::GetFieldTable(true)[i].id, PtsCells::GetFieldIds()[i]);
}

TEST(PtsFieldRows, NumbersCarrySegmentAndIndexInTracksOfSeveralSegments)
{
    Track two = MakeWayTrack({{{0.0}, {10.0}, {20.0}}, {{30.0}, {40.0}, {50.0}}});
    Track one = MakeWayTrack({{{0.0}, {10.0}, {20.0}}});
    PtsCells cells;
    const wchar_t* const expectedTwo[] = {L"0 [0,0]", L"1 [0,1]", L"2 [0,2]", L"3 [1,0]", L"4 [1,1]", L"5 [1,2]"};
    ASSERT_EQ(cells.Build(MetaItem::OfTrack(&two), Sphere, true, 5.0), 6u);
    for (std::size_t row = 0; row < 6; ++row)
        EXPECT_EQ(cells.FormatField(row, 0), expectedTwo[row]);
    // A segment of that track, and a track of one segment, count plainly.
    ASSERT_EQ(cells.Build(MetaItem::TrackSegment(two[1], &two), Sphere, true, 5.0), 3u);
    EXPECT_EQ(cells.FormatField(2, 0), L"2");
    ASSERT_EQ(cells.Build(MetaItem::OfTrack(&one), Sphere, true, 5.0), 3u);
    EXPECT_EQ(cells.FormatField(2, 0), L"2");
}

TEST(PtsFieldRows, WaypointListShowsPointValuesButNoWayStatistics)
{
    Wpts list;
    auto a = std::make_unique<Waypoint>();
    a->name = L"Hut";
    a->comment = L"  first line\nsecond line ";
    a->lat = 47.5;
    a->lon = 8.25;
    a->elevation = 1234.5;
    a->time = T0;
    a->heartRate = 99;
    a->cadence = 0;
    a->power = 150;
    a->temperature = 5.0;
    list.Append(std::move(a));
    auto b = std::make_unique<Waypoint>();
    b->lat = 47.6;
    b->lon = 8.25;
    b->time = T0 + 60;
    list.Append(std::move(b));

    PtsCells cells;
    cells.SetCoordinateFormats(L"%+.6c", L"%03D %07.4m %H");
    ASSERT_EQ(cells.Build(MetaItem::WaypointList(&list), Sphere, true, 5.0), 2u);
    EXPECT_TRUE(cells.IsWaypointList());
    const std::pair<const wchar_t*, const wchar_t*> shown[] = {
        {L"NAME", L"Hut"},   {L"CMNT", L"first line · second line"},
        {L"LAT", L"+47.500000"}, {L"LON", L"008 15.0000 E"},
        {L"ELEV", L"1234.5"}, {L"BPM", L"99"}, {L"RPM", L"0"}, {L"WATT", L"150"}, {L"TEMP", L"5"},
    };
    for (const auto& [field, text] : shown)
        EXPECT_EQ(cells.FormatField(0, Field(field)), text) << field;
    EXPECT_NE(cells.FormatField(0, Field(L"TIME")), L"");
    for (const wchar_t* field : {L"DIST_DELTA", L"DIST_TOTAL", L"ASC_TOTAL", L"COURSE", L"ELAPSED", L"CUR_SPEED_1",
                                 L"AVR1_PACE_2", L"SPLIT2_SPEED_2", L"AUTOSPLIT_PACE_1"})
        EXPECT_EQ(cells.FormatField(1, Field(field)), L"") << field;
    // The same points as a route do have way statistics.
    Route route;
    static_cast<Wpts&>(route) = list;
    ASSERT_EQ(cells.Build(MetaItem::OfRoute(&route), Sphere, true, 5.0), 2u);
    EXPECT_FALSE(cells.IsWaypointList());
    EXPECT_EQ(cells.FormatField(1, Field(L"ELAPSED")), L"00:01:00.0");
}

TEST(PtsFieldRows, BrokenValuesBadIdsAndSmallBuffersGiveNoJunk)
{
    Route route = MakeWay({{0.0, T0, 100.0}, {500.0, T0 + 100}});
    route[0]->elevation = std::numeric_limits<double>::quiet_NaN();
    route[1]->temperature = std::numeric_limits<double>::infinity();
    route[1]->lat = std::numeric_limits<double>::quiet_NaN();
    route[0]->name = L"Longname";
    PtsCells cells;
    ASSERT_EQ(cells.Build(MetaItem::OfRoute(&route), Sphere, true, 5.0), 2u);
    for (bool imperial : {false, true}) {
        cells.SetImperial(imperial);
        for (int id = 0; id < PtsCells::FieldCount; ++id) {
            for (std::size_t row = 0; row < 2; ++row) {
                const std::wstring text = cells.FormatField(row, id);
                EXPECT_EQ(text.find(L"nan"), std::wstring::npos) << id;
                EXPECT_EQ(text.find(L"inf"), std::wstring::npos) << id;
            }
        }
    }
    EXPECT_EQ(cells.FormatField(0, Field(L"ELEV")), L"");
    EXPECT_EQ(cells.FormatField(1, Field(L"TEMP")), L"");
    // Ids outside the table and rows outside the list are empty.
    EXPECT_EQ(cells.FormatField(0, 46), L"");
    EXPECT_EQ(cells.FormatField(0, -1), L"");
    EXPECT_EQ(cells.FormatField(2, 1), L"");
    // Texts are cut to the buffer and always terminated.
    wchar_t buffer[5] = {L'x', L'x', L'x', L'x', L'x'};
    EXPECT_EQ(cells.FormatField(buffer, 5, 0, Field(L"NAME")), 4);
    EXPECT_EQ(std::wstring(buffer), L"Long");
    EXPECT_EQ(cells.FormatField(buffer, 0, 0, Field(L"NAME")), 0);
    EXPECT_EQ(cells.FormatField(buffer, 1, 0, Field(L"NAME")), 0);
    EXPECT_EQ(buffer[0], L'\0');
}

} // namespace

TEST(PtsFieldRows, AWayListedAgainKeepsWhatWasComputedUntilForgotten)
{
    Track tour = MakeTour();
    Route other = MakeWay({{0.0, T0}, {500.0, T0 + 100}});
    const MetaItem tourItem = MetaItem::OfTrack(&tour);
    PtsCells cells;
    ASSERT_EQ(cells.Build(tourItem, Sphere, true, 5.0), 4u);
    const std::wstring total = cells.FormatField(2, Field(L"DIST_TOTAL"));
    ASSERT_TRUE(cells.GetStatistics().IsComputed(WayQuantity::Distance));

    struct Case {
        const char* name;
        std::function<void()> between; // what happens while another item is listed
        GeodesyMethod method;
        bool kept;
    };
    const Case cases[] = {
        {"another way", [&] { cells.Build(MetaItem::OfRoute(&other), Sphere, true, 5.0); }, Sphere, true},
        {"nothing", [&] { cells.Build(MetaItem(), Sphere, true, 5.0); }, Sphere, true},
        {"forgotten", [&] { cells.Build(MetaItem(), Sphere, true, 5.0); cells.ForgetKept(); }, Sphere, false},
        {"other method", [&] { cells.Build(MetaItem(), Sphere, true, 5.0); }, GeodesyMethod::Ellipsoid, false},
        // Listing the same item again means its points changed: built anew.
        {"the same item", [] {}, Sphere, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(cells.Build(tourItem, Sphere, true, 5.0), 4u);
        cells.FormatField(2, Field(L"DIST_TOTAL"));
        c.between();
        ASSERT_EQ(cells.Build(tourItem, c.method, true, 5.0), 4u);
        EXPECT_EQ(cells.GetStatistics().IsComputed(WayQuantity::Distance), c.kept);
        if (c.method == Sphere) {
            EXPECT_EQ(cells.FormatField(2, Field(L"DIST_TOTAL")), total);
        }
        EXPECT_EQ(cells.GetStatistics().GetRows()[0].point, tour[0]->front());
    }
    // The other way's table is kept in turn.
    cells.Build(MetaItem::OfRoute(&other), Sphere, true, 5.0);
    EXPECT_EQ(cells.FormatField(1, Field(L"DIST_TOTAL")), L"0.500");
    cells.Build(tourItem, Sphere, true, 5.0);
    ASSERT_TRUE(cells.HasKept());
    ASSERT_EQ(cells.Build(MetaItem::OfRoute(&other), Sphere, true, 5.0), 2u);
    EXPECT_TRUE(cells.GetStatistics().IsComputed(WayQuantity::Distance));
}

namespace {

// A route of n points about 5 m apart, with heart rates.
Route MakeLongRoute(std::size_t n)
{
    Route route;
    for (std::size_t i = 0; i < n; ++i) {
        auto point = std::make_unique<Waypoint>();
        point->lon = 8.0 + 6e-5 * static_cast<double>(i) + 1e-6 * std::sin(static_cast<double>(i));
        point->lat = 47.0 + 1e-5 * std::cos(static_cast<double>(i) / 50.0);
        point->heartRate = static_cast<std::int16_t>(100 + i % 50);
        point->elevation = 400.0 + 50.0 * std::sin(static_cast<double>(i) / 300.0);
        route.Append(std::move(point));
    }
    return route;
}

// Waits for the cells' notifier, as the view's queued call does.
struct LegsSignal {
    std::mutex mutex;
    std::condition_variable arrived;
    int count = 0;

    std::function<void()> Notifier()
    {
        return [this] {
            std::lock_guard lock(mutex);
            ++count;
            arrived.notify_all();
        };
    }
    void WaitFor(int n)
    {
        std::unique_lock lock(mutex);
        arrived.wait(lock, [&] { return count >= n; });
    }
};

} // namespace

TEST(PtsFieldRows, LegsOfLongWaysArriveFromTheirThreadUnchanged)
{
    const Route route = MakeLongRoute(PtsCells::BackgroundLegMinimum + 3000);
    const MetaItem item = MetaItem::OfRoute(const_cast<Route*>(&route));
    const int distance = Field(L"DIST_TOTAL");
    const std::size_t last = route.size() - 1;

    PtsCells direct; // without a notifier: computed at once, as before
    direct.Build(item, GeodesyMethod::Ellipsoid, false, 5.0);
    const std::wstring lastDistance = direct.FormatField(last, distance);
    ASSERT_FALSE(lastDistance.empty());

    LegsSignal signal;
    PtsCells cells;
    cells.SetLegsNotifier(signal.Notifier());
    cells.Build(item, GeodesyMethod::Ellipsoid, false, 5.0);
    // Point values need no legs; distances wait for the thread.
    EXPECT_EQ(cells.FormatField(last, Field(L"BPM")), direct.FormatField(last, Field(L"BPM")));
    EXPECT_EQ(cells.FormatField(last, distance), L"");
    EXPECT_TRUE(cells.AreLegsPending());
    signal.WaitFor(1);
    EXPECT_EQ(cells.FormatField(last, distance), L""); // until taken on the owner's thread
    ASSERT_TRUE(cells.TakeArrivedLegs());
    EXPECT_FALSE(cells.AreLegsPending());
    EXPECT_EQ(cells.FormatField(last, distance), lastDistance);
    for (const WayQuantity q : {WayQuantity::LegDistance, WayQuantity::Distance, WayQuantity::Course}) {
        for (std::size_t row = 0; row < route.size(); row += 777)
            ASSERT_EQ(cells.GetStatistics().GetValue(row, q), direct.GetStatistics().GetValue(row, q)) << row;
    }
    // Speeds and ascents build on the arrived legs like on computed ones.
    EXPECT_EQ(cells.FormatField(last, Field(L"ASC_TOTAL")), direct.FormatField(last, Field(L"ASC_TOTAL")));

    // Legs that arrive for a table built anew meanwhile are not taken.
    cells.Build(item, GeodesyMethod::Ellipsoid, false, 5.0);
    EXPECT_EQ(cells.FormatField(last, distance), L"");
    signal.WaitFor(2);
    cells.Build(item, GeodesyMethod::Ellipsoid, false, 5.0);
    EXPECT_FALSE(cells.TakeArrivedLegs());
    EXPECT_FALSE(cells.GetStatistics().IsComputed(WayQuantity::Distance));
    // Short ways are summed at once.
    const Route shortRoute = MakeLongRoute(100);
    cells.Build(MetaItem::OfRoute(const_cast<Route*>(&shortRoute)), GeodesyMethod::Ellipsoid, false, 5.0);
    EXPECT_NE(cells.FormatField(99, distance), L"");
}

TEST(PtsFieldRows, LongWaysAreCopiedStepByStepAndFollowEditsAndUndo)
{
    Route route = MakeLongRoute(PtsCells::CopyStepRows + 5000); // two steps
    for (std::size_t i = 0; i < route.size(); ++i)
        route[i]->time = 1'600'000'000 + static_cast<std::int64_t>(i);
    const MetaItem item = MetaItem::OfRoute(&route);
    const std::size_t last = route.size() - 1;
    const int fields[] = {Field(L"ELEV"), Field(L"DIST_TOTAL"), Field(L"ASC_TOTAL"), Field(L"DSC_TOTAL"),
                          Field(L"ELAPSED"), Field(L"COURSE")};

    // What the list shows of the last point, computed at once.
    auto direct = [&] {
        PtsCells cells;
        cells.Build(item, GeodesyMethod::Ellipsoid, false, 5.0);
        std::vector<std::wstring> texts;
        for (int field : fields)
            texts.push_back(cells.FormatField(last, field));
        return texts;
    };

    LegsSignal signal;
    int asked = 0;
    PtsCells cells;
    cells.SetLegsNotifier(signal.Notifier());
    cells.SetStepRequester([&] { ++asked; });
    // Copies the way a step per request, waits for the values and takes them.
    auto copyAndTake = [&](int arrivals) {
        while (asked > 0) {
            --asked;
            cells.CopyStep();
        }
        signal.WaitFor(arrivals);
        return cells.TakeArrivedLegs();
    };
    auto shown = [&] {
        std::vector<std::wstring> texts;
        for (int field : fields)
            texts.push_back(cells.FormatField(last, field));
        return texts;
    };

    cells.Build(item, GeodesyMethod::Ellipsoid, false, 5.0);
    EXPECT_EQ(cells.FormatField(last, Field(L"ELAPSED")), L""); // until the values arrive
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(cells.CopyStep());
    EXPECT_EQ(asked, 2); // the second step is asked for
    --asked;
    ASSERT_TRUE(copyAndTake(1));
    const std::vector<std::wstring> before = direct();
    EXPECT_EQ(shown(), before);
    ASSERT_FALSE(before[0].empty());
    ASSERT_FALSE(before[4].empty());

    // An edit while the copy is under way: the owner drops the copy, which
    // is made anew with the edited point.
    cells.SetOptions(GeodesyMethod::Ellipsoid, false, 5.0); // the values are stale
    cells.ForgetKept(); // as on every hint: the copy under way stays
    EXPECT_EQ(cells.FormatField(last, Field(L"ELEV")), L"");
    ASSERT_EQ(asked, 1);
    --asked;
    ASSERT_TRUE(cells.CopyStep()); // the first step has read the old points
    const double oldElevation = route[last]->elevation;
    route[last]->elevation = oldElevation + 250.0;
    route[last]->time += 3600;
    cells.DropCopy();
    EXPECT_FALSE(cells.CopyStep()); // the step asked for finds nothing to copy
    asked = 0;
    cells.SetOptions(GeodesyMethod::Ellipsoid, false, 5.0);
    EXPECT_EQ(cells.FormatField(last, Field(L"ELEV")), L"");
    ASSERT_TRUE(copyAndTake(2));
    const std::vector<std::wstring> edited = direct();
    EXPECT_NE(edited, before);
    EXPECT_EQ(shown(), edited);

    // Undone: the values follow back.
    route[last]->elevation = oldElevation;
    route[last]->time -= 3600;
    cells.DropCopy();
    cells.SetOptions(GeodesyMethod::Ellipsoid, false, 5.0);
    EXPECT_EQ(cells.FormatField(last, Field(L"ELEV")), L"");
    ASSERT_TRUE(copyAndTake(3));
    EXPECT_EQ(shown(), before);
}
