/*
 * Checks the table that WayStatistics makes of a route or track: one row for each point and one
 * column for each quantity. Build or SetOptions fixes the rows and options, Compute then fills a
 * column together with the columns it depends on, and the Find and Get methods read the result.
 * The later tests cover work on a copy: Detach takes the needed point values along, the copy
 * computes without the points, and AdoptComputed brings the columns back if the table has not
 * changed meanwhile. Small ways with round distances and times keep the expected values easy to
 * work out by hand.
 */
#include "support/geo/model/WayFixtures.h"
#include "geo/model/ProjectContent.h"
#include "geo/calc/WayStatistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <vector>

using namespace waytest;

namespace {

using Q = WayQuantity;

// Builds the table over a route with the join flag off and, unless a radius is given, without
// smoothing; returns the number of rows. The table gets the route's address, so the route has to
// live as long as the table reads its points.
std::size_t BuildFor(WayStatistics& stats, Route& route, double radius = 0.0)
{
    return stats.Build(MetaItem::OfRoute(&route), Sphere, false, 5.0, radius);
}

// Compute has to come before the rows are read, because Build alone leaves the columns uncomputed.
// Asking again for a column that is already there gives the same values.
std::vector<double> Column(WayStatistics& stats, WayQuantity q)
{
    stats.Compute(q);
    std::vector<double> values;
    for (const WayStatisticsRow& row : stats.GetRows())
        values.push_back(row[q]);
    return values;
}

// A failed size check ends only this helper, not the calling test, and keeps the loop from reading
// past the shorter list. NoValue is compared exactly, so a number that merely lies near it does
// not pass as a missing value.
void ExpectColumn(WayStatistics& stats, WayQuantity q, const std::vector<double>& expected)
{
    const std::vector<double> actual = Column(stats, q);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (expected[i] == NoValue)
            EXPECT_EQ(actual[i], NoValue) << "row " << i;
        else
            EXPECT_NEAR(actual[i], expected[i], 1e-6) << "row " << i;
    }
}

// Counts on the quantities being numbered from 0 without gaps up to WayQuantityCount.
void ComputeAll(WayStatistics& stats)
{
    for (std::size_t q = 0; q < WayQuantityCount; ++q)
        stats.Compute(static_cast<WayQuantity>(q));
}

// Marks a missing value in the expected columns, and a point without elevation in the ways built
// below.
constexpr double N = NoValue;

} // namespace

// A single point, a project and an empty item have no way to tabulate. Build then reports 0 rows
// and the kind None, computing is still allowed, and each query answers with its own sign for
// nothing: -1, false or NoValue.
TEST(WayStatistics, OtherKindsGiveAnEmptyTable)
{
    ProjectContent project;
    auto point = MakeWayPoint({0, T0});
    const MetaItem items[] = {MetaItem::OfPoint(point.get()), MetaItem::Project(&project), MetaItem()};
    for (const MetaItem& item : items) {
        WayStatistics stats;
        EXPECT_EQ(stats.Build(item, Sphere, true, 5.0, 100.0), 0u);
        EXPECT_EQ(stats.kind, MetaItemKind::None);
        ComputeAll(stats);
        EXPECT_EQ(stats.FindRowByDistance(0.0), -1);
        EXPECT_EQ(stats.FindRowOfPoint(point.get()), -1);
        EXPECT_EQ(stats.GetElapsedTimeAtDistance(0.0), -1.0);
        MetaItem pointItem;
        std::size_t index = 0;
        EXPECT_FALSE(stats.GetPointItem(0, pointItem, index));
        EXPECT_EQ(stats.GetMinGradient(), NoValue);
    }
}

// The second leg goes back from 1000 m to 500 m, so the distance still grows to 1500 m while the
// course turns from 0 to 180. Its speed is 500 m in 50 s, which is 10 m/s; the average is 1500 m
// in 300 s, which is 5 m/s.
TEST(WayStatistics, SpeedOfOneLeg)
{
    Route route = MakeWay({{0, T0}, {1000, T0 + 250}, {500, T0 + 300}});
    WayStatistics stats;
    ASSERT_EQ(BuildFor(stats, route), 3u);
    ExpectColumn(stats, Q::LegDistance, {0, 1000, 500});
    ExpectColumn(stats, Q::Distance, {0, 1000, 1500});
    ExpectColumn(stats, Q::ElapsedTime, {0, 250, 300});
    ExpectColumn(stats, Q::Speed, {N, 4, 10});
    ExpectColumn(stats, Q::AverageSpeed, {N, 4, 5});
    ExpectColumn(stats, Q::Course, {0, 0, 180});
}

// A row without a speed repeats the last average, here 15 to the end. Elapsed time is simply the
// point's time less the first one, so it may fall, as from 40 to 30 where the clock runs
// backwards.
TEST(WayStatistics, LegsWithoutDistanceOrTime)
{
    Route route = MakeWay({
        {0, T0},        // first row: no speed
        {100, T0 + 10}, // 10 m/s
        {100, T0 + 10}, // 0 m in 0 s: the previous speed again
        {100, T0 + 30}, // 0 m in 20 s: standing, left out of the average
        {300, T0 + 40}, // 20 m/s; average (100 + 200) / (10 + 10)
        {400, T0 + 40}, // 100 m in 0 s: none
        {500, T0 + 30}, // time runs backwards: none
        {600, 0},       // no time: none
    });
    WayStatistics stats;
    BuildFor(stats, route);
    ExpectColumn(stats, Q::Speed, {N, 10, 10, 0, 20, N, N, N});
    ExpectColumn(stats, Q::AverageSpeed, {N, 10, 10, 10, 15, 15, 15, 15});
    ExpectColumn(stats, Q::ElapsedTime, {0, 10, 10, 30, 40, 40, 30, N});
}

TEST(WayStatistics, TrailingAndSplitSpeeds)
{
    // Legs of 50 m at 5, 5, 2.5 and 2.5 m/s.
    Route route = MakeWay({{0, T0}, {50, T0 + 10}, {100, T0 + 20}, {150, T0 + 40}, {200, T0 + 60}});
    // The trailing averages take whole legs. 100 yd is 91.44 m, so two legs fill it and the last
    // row gives 100 m in 40 s; for 100 m a third leg is taken, giving 150 m in 50 s.
    WayStatistics stats;
    BuildFor(stats, route);
    struct Case {
        WayQuantity quantity;
        std::vector<double> expected;
    };
    // A split's speed stands on each of its rows, including the one that ends it: the row at 100 m
    // has 5 m/s and the next split starts after it. The way is shorter than 1 km or 1 mi, so those
    // splits cover all of it, 200 m in 60 s.
    const Case cases[] = {
        {Q::AverageSpeed100m, {N, 5, 5, 150.0 / 40, 150.0 / 50}},
        {Q::AverageSpeed100yd, {N, 5, 5, 100.0 / 30, 100.0 / 40}},
        {Q::AverageSpeed1km, {N, 5, 5, 150.0 / 40, 200.0 / 60}},
        {Q::AverageSpeed1mi, {N, 5, 5, 150.0 / 40, 200.0 / 60}},
        {Q::SplitSpeed100m, {5, 5, 5, 2.5, 2.5}},
        {Q::SplitSpeed100yd, {5, 5, 5, 2.5, 2.5}},
        {Q::SplitSpeed1km, {200.0 / 60, 200.0 / 60, 200.0 / 60, 200.0 / 60, 200.0 / 60}},
        {Q::SplitSpeed1mi, {200.0 / 60, 200.0 / 60, 200.0 / 60, 200.0 / 60, 200.0 / 60}},
        // One segment: the average speed of the whole route on every row.
        {Q::AutosplitSpeed, {200.0 / 60, 200.0 / 60, 200.0 / 60, 200.0 / 60, 200.0 / 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.quantity));
        ExpectColumn(stats, c.quantity, c.expected);
    }
}

// The gap between the segments is 100 m in 20 s. It adds to the distance with or without the flag,
// but only joining gives it a speed, 5 m/s, and puts it into the first split: 200 m in 30 s
// instead of 100 m in 10 s.
TEST(WayStatistics, JoinFlagGivesSpeedBetweenSegments)
{
    Track track = MakeWayTrack({{{0, T0}, {100, T0 + 10}}, {{200, T0 + 30}, {300, T0 + 50}}});
    struct Case {
        bool join;
        std::vector<double> speed;
        std::vector<double> autosplit;
    };
    const Case cases[] = {
        // The row that starts the second segment still belongs to the first split.
        {false, {N, 10, N, 5}, {10, 10, 10, 5}},
        {true, {N, 10, 5, 5}, {200.0 / 30, 200.0 / 30, 200.0 / 30, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.join);
        WayStatistics stats;
        ASSERT_EQ(stats.Build(MetaItem::OfTrack(&track), Sphere, c.join, 5.0, 0.0), 4u);
        ExpectColumn(stats, Q::Speed, c.speed);
        ExpectColumn(stats, Q::AutosplitSpeed, c.autosplit);
        ExpectColumn(stats, Q::Distance, {0, 100, 200, 300});
    }
}

// The nearest row wins, and a tie goes to the earlier one: 200 m lies halfway between 100 m and
// 300 m and gives row 1, while 201 m gives row 2. Beyond the end the last row is taken, but a
// negative distance or a NaN finds none.
TEST(WayStatistics, FindRowByDistance)
{
    Route route = MakeWay({{0, T0}, {100, T0 + 100}, {300, T0 + 200}});
    WayStatistics stats;
    BuildFor(stats, route);
    const std::pair<double, std::ptrdiff_t> cases[] = {
        {150, 1}, {200, 1}, {201, 2}, {400, 2}, {-1, -1}, {0, 0}, {49, 0}, {51, 1}, {300, 2}, {NAN, -1},
    };
    for (auto [metres, row] : cases)
        EXPECT_EQ(stats.FindRowByDistance(metres), row) << metres;
}

// Times between two rows are interpolated by distance: 200 m is halfway from 100 m to 300 m, so
// halfway from 100 s to 200 s. Unlike the search for a row, a distance beyond the end gives no
// value.
TEST(WayStatistics, ElapsedTimeAtDistance)
{
    struct Case {
        const char* name;
        Route route;
        std::vector<std::pair<double, double>> queries; // metres, seconds
    };
    // Both neighbouring rows need a time, so the untimed third point spoils 200 m but not 50 m,
    // and 100 m still gives its own row's time. Without a time on the first point nothing has a
    // start to count from, not even the timed rows.
    const Case cases[] = {
        {"all timed",
         MakeWay({{0, T0}, {100, T0 + 100}, {300, T0 + 200}}),
         {{200, 150}, {100, 100}, {0, 0}, {300, 200}, {-1, N}, {301, N}}},
        {"third point untimed",
         MakeWay({{0, T0}, {100, T0 + 100}, {300, 0}}),
         {{200, N}, {300, N}, {100, 100}, {50, 50}}},
        {"first point untimed", MakeWay({{0, 0}, {100, T0 + 100}, {300, T0 + 200}}), {{200, N}, {100, N}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases are const, but BuildFor takes a route it could change, so each run works on a
        // copy.
        Route route = c.route;
        WayStatistics stats;
        BuildFor(stats, route);
        for (auto [metres, seconds] : c.queries) {
            const double t = stats.GetElapsedTimeAtDistance(metres);
            if (seconds == N)
                EXPECT_EQ(t, N) << metres;
            else
                EXPECT_NEAR(t, seconds, 1e-6) << metres;
        }
    }
}

// Smoothing is asked for although there is nothing to smooth. A missing value has to come out as
// NoValue and not as a NaN, which would compare unequal to everything, itself included.
TEST(WayStatistics, WayWithoutElevationsHasNoProfile)
{
    Route route = MakeWay({{0, T0}, {100, T0 + 60}, {250, T0 + 120}, {400, T0 + 200}});
    WayStatistics stats;
    BuildFor(stats, route, 100.0);
    ComputeAll(stats);
    for (const WayStatisticsRow& row : stats.GetRows()) {
        for (std::size_t q = 0; q < WayQuantityCount; ++q)
            EXPECT_FALSE(std::isnan(row[static_cast<WayQuantity>(q)]));
        for (WayQuantity q : {Q::Elevation, Q::Ascent, Q::Descent, Q::ProfileElevation, Q::Gradient,
                              Q::HeartRate, Q::AverageHeartRate, Q::Power, Q::AveragePower})
            EXPECT_EQ(row[q], NoValue) << static_cast<int>(q);
    }
    EXPECT_EQ(stats.GetMinGradient(), NoValue);
    EXPECT_EQ(stats.GetMaxGradient(), NoValue);
}

// Small changes are held back until they add up. From 100 m the steps to 103, 98 and 104 count for
// nothing and do not move the reference, so 110 counts as 10 m of ascent and not as the 12 m from
// the low of 98. The following 104 is then 6 m below 110; descent is kept as a negative number.
TEST(WayStatistics, AscentAndDescentPerRow)
{
    Route route = MakeWay({{0, 0, N}, {10, 0, 100}, {20, 0, 103}, {30, 0, 98}, {40, 0, 104}, {50, 0, 110},
                           {60, 0, 104}});
    WayStatistics stats;
    BuildFor(stats, route);
    ExpectColumn(stats, Q::Ascent, {N, 0, 0, 0, 0, 10, 10});
    ExpectColumn(stats, Q::Descent, {N, 0, 0, 0, 0, 0, -6});
}

// The minimum and maximum are those of the column itself and do not include 0 by default: on a way
// that only descends, the maximum is -10 as well.
TEST(WayStatistics, GradientOfTheSimplifiedProfile)
{
    struct Case {
        const char* name;
        std::vector<double> elevations; // every 100 m
        std::vector<double> gradient;
        double minimum, maximum;
    };
    const Case cases[] = {
        {"only descending", {100, 90, 80, 70}, {-10, -10, -10, -10}, -10, -10},
        // Up 10 % for 300 m, down 5 % for 300 m; the knot takes the piece before it.
        {"hill", {0, 10, 20, 30, 25, 20, 15}, {10, 10, 10, 10, -5, -5, -5}, -5, 10},
        // 2 m of noise stays below the tolerance of 4 m.
        {"noise", {100, 102, 100, 98, 100}, {0, 0, 0, 0, 0}, 0, 0},
        // A single-row spike of the raw gradient is taken out by the median.
        {"one steep leg", {0, 0, 0, 30, 30, 30}, {0, 0, 0, 0, 0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Route route;
        for (std::size_t i = 0; i < c.elevations.size(); ++i)
            route.Append(MakeWayPoint({100.0 * static_cast<double>(i), 0, c.elevations[i]}));
        WayStatistics stats;
        BuildFor(stats, route);
        ExpectColumn(stats, Q::Gradient, c.gradient);
        EXPECT_NEAR(stats.GetMinGradient(), c.minimum, 1e-6);
        EXPECT_NEAR(stats.GetMaxGradient(), c.maximum, 1e-6);
    }
}

// The kept points are 100 m high at 100 m and 120 m high at 300 m, a rise of 10 %. The line gives
// 110 at 200 m and, carried back to the start, 90.
TEST(WayStatistics, ProfileFillsRowsWithoutElevation)
{
    Route route = MakeWay({{0, 0, N}, {100, 0, 100}, {200, 0, N}, {300, 0, 120}});
    WayStatistics stats;
    BuildFor(stats, route);
    // The line through the kept points, extended before the first one.
    ExpectColumn(stats, Q::ProfileElevation, {90, 100, 110, 120});
    ExpectColumn(stats, Q::Gradient, {10, 10, 10, 10});
}

TEST(WayStatistics, MissingElevationsDoNotSizeTheProfile)
{
    // 2 km at about 2,000 m with hills of ±30 m, rising and falling 30 %
    // between corners at 100 m + k·200 m; points every 50 m. One missing
    // elevation used to count as 0 m, size the simplification to 68 m and
    // flatten the whole profile to a single gradient.
    auto elevationAt = [](double x) {
        // A zigzag that repeats after 400 m. At x = 100 the phase is 0 and the height 2030, at x =
        // 300 it is 200 and the height 1970. Both corners are multiples of 50 m, so points lie
        // exactly on them and the profile can follow the hills without cutting a corner.
        const double phase = std::fmod(x + 300.0, 400.0);
        return phase < 200.0 ? 2030.0 - 0.3 * phase : 1970.0 + 0.3 * (phase - 200.0);
    };
    constexpr int Points = 41;
    std::vector<double> complete;
    {
        Route route;
        for (int i = 0; i < Points; ++i)
            route.Append(MakeWayPoint({50.0 * i, 0, elevationAt(50.0 * i)}));
        WayStatistics stats;
        BuildFor(stats, route);
        complete = Column(stats, Q::Gradient);
        EXPECT_NEAR(stats.GetMinGradient(), -30.0, 1e-6);
        EXPECT_NEAR(stats.GetMaxGradient(), 30.0, 1e-6);
    }
    // Rows without elevation at the start, on a slope and at the end.
    for (int missing : {0, 21, Points - 1}) {
        SCOPED_TRACE(::testing::Message() << "missing elevation in row " << missing);
        Route route;
        for (int i = 0; i < Points; ++i)
            route.Append(MakeWayPoint({50.0 * i, 0, i == missing ? N : elevationAt(50.0 * i)}));
        WayStatistics stats;
        BuildFor(stats, route);
        const std::vector<double> gradient = Column(stats, Q::Gradient);
        const std::vector<double> profile = Column(stats, Q::ProfileElevation);
        for (int i = 0; i < Points; ++i) {
            EXPECT_NEAR(gradient[i], complete[i], 1e-6) << "row " << i;
            // This includes the row whose elevation is missing. For row 0 the slope through 2015
            // at 50 m and 2030 at 100 m leads back to 2000, which is what elevationAt gives there.
            EXPECT_NEAR(profile[i], elevationAt(50.0 * i), 1e-6) << "row " << i;
        }
        EXPECT_NEAR(stats.GetMinGradient(), -30.0, 1e-6);
        EXPECT_NEAR(stats.GetMaxGradient(), 30.0, 1e-6);
    }
}

// Smoothing a level way at 500 m gives 499.9995, one part in a million lower. The helper's
// tolerance of 1e-6 tells the two apart, so the expected values also show that the radius took
// effect.
TEST(WayStatistics, SmoothingRadiusAndOptions)
{
    Route route = MakeWay({{0, 0, 500}, {30, 0, 500}, {60, 0, 500}, {90, 0, 500}});
    WayStatistics stats;
    BuildFor(stats, route, 100.0);
    ExpectColumn(stats, Q::Elevation, {499.9995, 499.9995, 499.9995, 499.9995});

    // New options keep the item and its four rows but drop the computed columns, so Elevation has
    // to be computed again before it is read.
    EXPECT_EQ(stats.SetOptions(Sphere, false, 5.0, 0.0), 4u);
    EXPECT_FALSE(stats.IsComputed(Q::Elevation));
    ExpectColumn(stats, Q::Elevation, {500, 500, 500, 500});
}

// Asking for the averaged heart rate also brings the raw heart rate and the distances it is
// averaged over, and the course along with the leg distances. Unrelated columns have to stay
// uncomputed.
TEST(WayStatistics, ComputesOnlyWhatIsAskedFor)
{
    Route route = MakeWay({{0, T0, 400, 120}, {100, T0 + 30, 410, 130}});
    WayStatistics stats;
    BuildFor(stats, route);
    stats.Compute(Q::AverageHeartRate);
    stats.Compute(static_cast<WayQuantity>(26)); // the time of day: not a column here
    for (WayQuantity q : {Q::AverageHeartRate, Q::HeartRate, Q::Distance, Q::LegDistance, Q::Course})
        EXPECT_TRUE(stats.IsComputed(q)) << static_cast<int>(q);
    for (WayQuantity q : {Q::Speed, Q::Elevation, Q::Gradient, Q::Power, Q::ElapsedTime})
        EXPECT_FALSE(stats.IsComputed(q)) << static_cast<int>(q);
}

// Zero means different things here: a heart rate of 0 is a missing value, while a cadence or power
// of 0 is a real reading and only -1 marks it as missing.
TEST(WayStatistics, PointValuesAndTheirNoneRules)
{
    Route route = MakeWay({{0, T0, 400, 0, -1, -1}, {100, T0 + 30, 410, 130, 0, 0}, {200, T0 + 60, 420, 140, 85, 250}});
    route[1]->temperature = 21.5;
    WayStatistics stats;
    BuildFor(stats, route);
    ExpectColumn(stats, Q::HeartRate, {N, 130, 140});
    ExpectColumn(stats, Q::Cadence, {N, 0, 85});
    ExpectColumn(stats, Q::Power, {N, 0, 250});
    ExpectColumn(stats, Q::Temperature, {N, 21.5, N});
    // Too few values to average over 100 m: the raw values.
    Route single = MakeWay({{0, T0, 400, 0}, {100, T0 + 30, 410, 130}, {200, T0 + 60}});
    // The same table is built again for another route, so the heart rates of the first one must
    // not show through.
    BuildFor(stats, single);
    ExpectColumn(stats, Q::AverageHeartRate, {N, 130, N});
}

// With one heart rate and one power throughout, the right averages are 140 and 200 however the
// distance is divided, so a deviation can only come from the averaging itself.
TEST(WayStatistics, AveragesOfCloseAndDistantPoints)
{
    // 100 km with points every 500 m, and one point 1 mm (or 1 µm) after the
    // first: the averaging must stay on a grid of sensible size.
    for (double gap : {1e-3, 1e-6}) {
        SCOPED_TRACE(gap);
        Route route;
        route.Append(MakeWayPoint({0, T0, 400, 140, -1, 200}));
        route.Append(MakeWayPoint({gap, T0 + 1, 400, 140, -1, 200}));
        for (int i = 1; i <= 200; ++i)
            route.Append(MakeWayPoint({500.0 * i, T0 + 100 * i, 400, 140, -1, 200}));
        WayStatistics stats;
        BuildFor(stats, route);
        for (double v : Column(stats, Q::AverageHeartRate))
            ASSERT_NEAR(v, 140.0, 1e-6);
        for (double v : Column(stats, Q::AveragePower))
            ASSERT_NEAR(v, 200.0, 1e-6);
    }
}

TEST(WayStatistics, AveragesStayWithinTheValues)
{
    // Two points a millimetre apart where heart rate and power change used to
    // give averages between −6,219 and 9,440.
    const double distances[] = {0, 25, 50, 50.001, 75, 100, 125, 150};
    Route route;
    for (std::size_t i = 0; i < std::size(distances); ++i) {
        // The first three points, up to 50 m, carry the lower values. The change to the higher
        // ones falls on the leg of 1 mm between 50 m and 50.001 m.
        const bool before = i < 3;
        // Braces refuse narrowing conversions, so the time and the two sensor values need their
        // casts to compile.
        route.Append(MakeWayPoint({distances[i], T0 + static_cast<std::int64_t>(10 * i), 400,
                                   static_cast<std::int16_t>(before ? 130 : 150), -1,
                                   static_cast<std::int16_t>(before ? 180 : 240)}));
    }
    WayStatistics stats;
    BuildFor(stats, route);
    for (double v : Column(stats, Q::AverageHeartRate)) {
        // The bounds are the smallest and largest input and have no tolerance: an average may not
        // overshoot them even slightly.
        EXPECT_GE(v, 130.0);
        EXPECT_LE(v, 150.0);
    }
    for (double v : Column(stats, Q::AveragePower)) {
        EXPECT_GE(v, 180.0);
        EXPECT_LE(v, 240.0);
    }
}

// The empty segment gives no rows but keeps its number. Rows 0 and 1 belong to segment 0 and rows
// 2 to 4 to segment 2, so row 3 is point 1 of segment 2.
TEST(WayStatistics, RowsOfATrackNameTheirSegments)
{
    Track track = MakeWayTrack({{{0}, {10}}, {}, {{20}, {30}, {40}}});
    WayStatistics stats;
    ASSERT_EQ(stats.Build(MetaItem::OfTrack(&track), Sphere, false, 5.0, 0.0), 5u);
    const WayStatisticsRow& row = stats.GetRows()[3];
    EXPECT_EQ(row.segment, 2u);
    EXPECT_EQ(row.index, 1u);
    EXPECT_EQ(row.point, (*track[2])[1]);

    MetaItem item;
    std::size_t index = 0;
    ASSERT_TRUE(stats.GetPointItem(3, item, index));
    // For a track the item is the segment, with the index counted inside it; for a route, further
    // down, it is the route itself.
    EXPECT_EQ(item, MetaItem::TrackSegment(track[2], &track));
    EXPECT_EQ(index, 1u);
    EXPECT_FALSE(stats.GetPointItem(5, item, index));
    EXPECT_EQ(stats.FindRowOfPoint((*track[2])[2]), 4);
    EXPECT_EQ(stats.FindRowOfPoint(nullptr), -1);

    Route route = MakeWay({{0}, {10}});
    BuildFor(stats, route);
    ASSERT_TRUE(stats.GetPointItem(1, item, index));
    EXPECT_EQ(item, MetaItem::OfRoute(&route));
    EXPECT_EQ(index, 1u);
    // After the table is built for the route, a point of the track it held before is no longer
    // found.
    EXPECT_EQ(stats.FindRowOfPoint((*track[2])[2]), -1);
}

namespace {

// Two segments with times, elevations and sensor values, some missing, and a
// pause, so that every quantity has values and gaps.
Track MixedTrack()
{
    // Nine rows in all, five and four. The pause is the 60 s between the two points at 900 m. The
    // second segment begins with a point that has an elevation but no time.
    Track track = MakeWayTrack({{{0, T0, 100.0, 120, 80, 200},
                                 {400, T0 + 120, 130.0, 125, 82, 210},
                                 {900, T0 + 300, NoValue, 0, -1, -1},
                                 {900, T0 + 360, 160.0, 140, 0, 250},
                                 {2100, T0 + 700, 90.0, 150, 85, 260}},
                                {{2500, 0, 95.0},
                                 {3100, T0 + 1200, 120.0, 130, 90, 300},
                                 {4200, T0 + 1500, 180.0, 128, 91, 290},
                                 {4300, T0 + 1560, 175.0, 0, -1, -1}}});
    // Raised by 0.5 before each use, this gives the five points of the first segment 10.0 to 12.0.
    // The next value, 12.5, is above the limit, so the second segment has no temperatures.
    double temperature = 9.5;
    for (std::size_t s = 0; s < track.size(); ++s)
        for (Waypoint* p : *track[s])
            p->temperature = (temperature += 0.5) > 12.0 ? NoValue : temperature;
    return track;
}

} // namespace

TEST(WayStatistics, ADetachedCopyComputesWhatTheTableWouldWithoutReadingThePoints)
{
    for (const bool join : {false, true}) {
        // The reference reads its own track, which stays as it was made. Only the points of the
        // other tracks are overwritten below.
        Track track = MixedTrack();
        WayStatistics reference;
        reference.Build(MetaItem::OfTrack(&track), GeodesyMethod::Ellipsoid, join, 5.0, 150.0);
        ComputeAll(reference);

        for (std::size_t q = 0; q < WayQuantityCount; ++q) {
            const auto quantity = static_cast<WayQuantity>(q);
            // A new track for each quantity, because the loop below spoils its points.
            Track copy = MixedTrack();
            WayStatistics table;
            table.Build(MetaItem::OfTrack(&copy), GeodesyMethod::Ellipsoid, join, 5.0, 150.0);
            // The copy takes along the point values this one quantity needs, so it has to be made
            // before the points change.
            WayStatistics detached = table.Detach({quantity});
            // The copy must not look at the points any more.
            for (std::size_t s = 0; s < copy.size(); ++s) {
                // Each field gets a different value, so a computation that still read a point
                // would give another result than the reference.
                for (Waypoint* p : *copy[s]) {
                    p->lat += 1.0;
                    p->elevation = 7.0;
                    p->time = 0;
                    p->heartRate = 99;
                    p->cadence = 1;
                    p->power = 1;
                    p->temperature = 50.0;
                }
            }
            detached.Compute(quantity);
            ASSERT_TRUE(table.AdoptComputed(std::move(detached))) << q;
            EXPECT_TRUE(table.IsComputed(quantity)) << q;
            for (std::size_t row = 0; row < table.GetRowCount(); ++row) {
                // Bit for bit: the same code on the same values.
                EXPECT_EQ(table.GetValue(row, quantity), reference.GetValue(row, quantity))
                    << "quantity " << q << " row " << row << " join " << join;
            }
            // The two extremes are kept beside the columns and have to come over together with the
            // gradient.
            if (quantity == Q::Gradient) {
                EXPECT_EQ(table.GetMinGradient(), reference.GetMinGradient());
                EXPECT_EQ(table.GetMaxGradient(), reference.GetMaxGradient());
            }
        }
    }
}

// A detached copy that gives back each copied value once the quantities
// left no longer need it computes the same, bit for bit, in any order.
TEST(WayStatistics, ADetachedCopyGivingBackItsValuesComputesTheSame)
{
    std::vector<WayQuantity> all;
    for (std::size_t q = 0; q < WayQuantityCount; ++q)
        all.push_back(static_cast<WayQuantity>(q));
    // Going through the quantities in reverse, and in the mixed last order, makes sure that no
    // result depends on another column having been asked for earlier.
    const std::vector<std::vector<WayQuantity>> orders{
        // the points list's background order
        {Q::LegDistance, Q::Distance, Q::Course, Q::ElapsedTime, Q::Elevation, Q::Ascent, Q::Descent},
        all,
        {all.rbegin(), all.rend()},
        {Q::Elevation, Q::Speed, Q::Gradient, Q::AverageHeartRate, Q::ElapsedTime}};
    for (const bool join : {false, true}) {
        Track track = MixedTrack();
        WayStatistics reference;
        reference.Build(MetaItem::OfTrack(&track), GeodesyMethod::Ellipsoid, join, 5.0, 150.0);
        ComputeAll(reference);
        for (std::size_t o = 0; o < orders.size(); ++o) {
            const std::vector<WayQuantity>& order = orders[o];
            Track copy = MixedTrack();
            WayStatistics table;
            table.Build(MetaItem::OfTrack(&copy), GeodesyMethod::Ellipsoid, join, 5.0, 150.0);
            WayStatistics detached = table.Detach(order);
            for (auto quantity = order.begin(); quantity != order.end(); ++quantity) {
                detached.Compute(*quantity);
                // Only the quantities after the current one are passed on, so values they still
                // need must stay. After the last quantity the list is empty and nothing has to be
                // kept.
                detached.ReleaseValuesNotNeededFor({quantity + 1, order.end()});
            }
            ASSERT_TRUE(table.AdoptComputed(std::move(detached))) << o;
            for (WayQuantity quantity : order) {
                ASSERT_TRUE(table.IsComputed(quantity)) << "order " << o;
                for (std::size_t row = 0; row < table.GetRowCount(); ++row) {
                    EXPECT_EQ(table.GetValue(row, quantity), reference.GetValue(row, quantity))
                        << "order " << o << " quantity " << static_cast<int>(quantity) << " row " << row
                        << " join " << join;
                }
            }
        }
    }
}

// The room a copy step writes into, asked for list by list: successive
// steps tile each list's room without gap or overlap, the last step's ends
// with the rows, a step beyond them asks for nothing, and the first list
// refused ends the asking.
TEST(WayStatistics, TheRoomOfCopyStepsTilesEachListOnce)
{
    struct Range {
        const std::uint8_t* at;
        std::size_t bytes;
    };
    // With nine rows, steps of 2 and 4 leave a short last step of one row, 9 fits exactly and 20
    // is larger than the whole table.
    for (const std::size_t step : {std::size_t{1}, std::size_t{2}, std::size_t{4}, std::size_t{9}, std::size_t{20}}) {
        Track track = MixedTrack();
        WayStatistics table;
        const std::size_t rows = table.Build(MetaItem::OfTrack(&track), GeodesyMethod::Ellipsoid, false, 5.0, 0.0);
        ASSERT_EQ(rows, 9u);
        // The copy starts with room for the rows, and CopyPointValues fills it step by step. The
        // room of a step is asked for before that step is copied.
        WayStatistics copy = table.DetachRows({Q::Distance, Q::ElapsedTime, Q::Elevation});
        std::vector<std::vector<Range>> lists; // the ranges asked, list by list
        std::size_t from = 0;
        while (from < rows) {
            std::vector<Range> asked;
            // Called once for each list with the part this step will write. Returning true goes on
            // to the next list.
            EXPECT_TRUE(copy.IsStepRoomReady(from, step, [&](const void* at, std::size_t bytes) {
                asked.push_back({static_cast<const std::uint8_t*>(at), bytes});
                return true;
            }));
            if (lists.empty())
                lists.resize(asked.size());
            ASSERT_EQ(asked.size(), lists.size()) << "step " << step << " from " << from;
            for (std::size_t i = 0; i < asked.size(); ++i) {
                if (!lists[i].empty()) {
                    // A part has to start at the very byte where the part of the step before
                    // ended; a gap or an overlap would shift this address.
                    EXPECT_EQ(asked[i].at, lists[i].back().at + lists[i].back().bytes) << "list " << i;
                }
                lists[i].push_back(asked[i]);
            }
            // Returns the row at which the next step starts, so the loop ends once all rows are
            // copied.
            from = table.CopyPointValues(copy, from, step);
        }
        // Positions, elevations and times follow the rows.
        ASSERT_EQ(lists.size(), 4u);
        for (const auto& list : lists) {
            std::size_t bytes = 0;
            for (const Range& range : list)
                bytes += range.bytes;
            // Each list's room is a whole number of rows of one size.
            EXPECT_EQ(bytes % rows, 0u);
            EXPECT_GT(bytes, 0u);
        }
        // The comma operator counts the call first and then returns the answer. The count is still
        // 0 before the refused call, so 1 afterwards means that no second list was asked about.
        int asks = 0;
        EXPECT_TRUE(copy.IsStepRoomReady(rows, step, [&](const void*, std::size_t) { return ++asks, true; }));
        EXPECT_EQ(asks, 0);
        EXPECT_FALSE(copy.IsStepRoomReady(0, step, [&](const void*, std::size_t) { return ++asks, false; }));
        EXPECT_EQ(asks, 1);
    }
}

// The table already has its distances when it adopts the speed. They have to stay as they were,
// and Elevation, which the copy was not asked for, must not appear as computed.
TEST(WayStatistics, AdoptTakesOnlyWhatIsNewAndOnlyFromTheSameVersion)
{
    Track track = MixedTrack();
    WayStatistics table;
    table.Build(MetaItem::OfTrack(&track), Sphere, false, 5.0, 0.0);
    table.Compute(Q::Distance);
    const std::vector<double> distances = Column(table, Q::Distance);

    WayStatistics detached = table.Detach({Q::Speed});
    detached.Compute(Q::Speed);
    // Adopts a temporary copy, so the detached table itself is not moved from.
    EXPECT_TRUE(table.AdoptComputed(WayStatistics(detached)));
    EXPECT_TRUE(table.IsComputed(Q::Speed));
    EXPECT_FALSE(table.IsComputed(Q::Elevation));
    EXPECT_EQ(Column(table, Q::Distance), distances);

    // New options or a new build make another version: nothing is taken.
    for (const auto& change : std::vector<std::function<void(WayStatistics&)>>{
             [](WayStatistics& t) { t.SetOptions(Sphere, false, 5.0, 0.0); },
             [&track](WayStatistics& t) { t.Build(MetaItem::OfTrack(&track), Sphere, false, 5.0, 0.0); },
             [](WayStatistics& t) { t.Reset(); }}) {
        WayStatistics other;
        other.Build(MetaItem::OfTrack(&track), Sphere, false, 5.0, 0.0);
        WayStatistics copy = other.Detach({Q::Elevation});
        copy.Compute(Q::Elevation);
        // The change comes after the copy was detached. Even setting the same options or building
        // the same track again counts as a new version, so the finished column is refused.
        change(other);
        EXPECT_FALSE(other.AdoptComputed(std::move(copy)));
        EXPECT_FALSE(other.IsComputed(Q::Elevation));
    }
}

TEST(WayStatistics, RowOfAPointByItsIndexInTheHint)
{
    Track track = MakeWayTrack({{{0}, {10}}, {}, {{20}, {30}, {40}}});
    Track other = MakeWayTrack({{{0}, {10}}});
    WayStatistics stats;
    stats.Build(MetaItem::OfTrack(&track), Sphere, false, 5.0, 0.0);
    // The hint names a list and an index in it. In this last segment index 1 means row 3, because
    // two rows of the first segment come before it; in the whole track the index is the row
    // itself.
    const MetaItem last = MetaItem::TrackSegment(track[2], &track);
    struct Case {
        const Waypoint* point;
        MetaItem list;
        std::size_t index;
        std::ptrdiff_t row;
    } cases[] = {
        {(*track[2])[1], last, 1, 3},
        {(*track[0])[1], MetaItem::TrackSegment(track[0], &track), 1, 1},
        {(*track[2])[2], MetaItem::OfTrack(&track), 4, 4},  // the row of the whole track
        {(*track[2])[2], last, 0, 4},                        // a wrong index: found all the same
        {(*track[2])[2], last, 9, 4},                        // beyond the rows
        {(*track[2])[0], MetaItem::TrackSegment(other[0], &other), 0, 2},
        {(*other[0])[0], MetaItem::TrackSegment(other[0], &other), 0, -1},
        {nullptr, last, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stats.FindRowOfPoint(c.point, c.list, c.index), c.row) << c.index;
}
