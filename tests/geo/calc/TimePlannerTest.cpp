#include "geo/calc/TimePlannerSettings.h"

#include "geo/base/Geodesy.h"
#include "geo/model/MetaItem.h"
#include "geo/model/Route.h"
#include "geo/model/Track.h"
#include "geo/model/Wpts.h"

#include <GeographicLib/Geodesic.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr std::int64_t T0 = 1'700'000'000;
// Legs along the equator measure a·Δλ on the ellipsoid. 1000.37 m keeps every
// planned time of the first hundred points clear of a whole second.
constexpr double Leg = 1000.37;
constexpr double EquatorRadius = 6378137.0;

double EquatorLongitude(double metres)
{
    return metres / EquatorRadius * GeoRadToDeg;
}

std::unique_ptr<Waypoint> PointAt(double metres, double elevation = NoValue)
{
    auto p = std::make_unique<Waypoint>();
    p->lon = EquatorLongitude(metres);
    p->elevation = elevation;
    return p;
}

// A route of count points, one leg apart along the equator.
Route MakeRoute(std::size_t count)
{
    Route route;
    for (std::size_t k = 0; k < count; ++k)
        route.Append(PointAt(static_cast<double>(k) * Leg));
    return route;
}

TimePlannerSettings Walking()
{
    TimePlannerSettings plan;
    plan.startTime = T0;
    plan.speed = 1.0;
    return plan;
}

// Seconds after the start.
std::vector<std::int64_t> Offsets(const std::vector<std::int64_t>& times)
{
    std::vector<std::int64_t> offsets;
    for (std::int64_t t : times)
        offsets.push_back(t - T0);
    return offsets;
}

// Seconds at point k without any stop: floor(k · Leg / speed).
std::int64_t Plain(int k)
{
    return static_cast<std::int64_t>(std::floor(k * Leg));
}

TEST(TimePlanner, EmptyItemGivesNoTimesAndFirstPointTheStart)
{
    Route empty;
    TimePlannerSettings plan = Walking();
    std::vector<std::int64_t> times{1, 2, 3};
    EXPECT_TRUE(plan.PlanTimes(times, MetaItem::OfRoute(&empty), Wpts(), {}));
    EXPECT_TRUE(times.empty());

    Route route = MakeRoute(3);
    plan.periodicRests = true;
    plan.restPause = 600.0;
    plan.restTime = 1.0; // due at once, but the first point has no leg
    ASSERT_TRUE(plan.PlanTimes(times, MetaItem::OfRoute(&route), Wpts(), {}));
    ASSERT_EQ(times.size(), 3u);
    EXPECT_EQ(times[0], T0);
}

TEST(TimePlanner, LegLengthsAgreeWithGeographicLib)
{
    // A winding way at mid latitudes, timed at 1 m/s: each time is the
    // truncated running length that GeographicLib measures.
    std::mt19937 random(36);
    std::uniform_real_distribution<double> step(-0.01, 0.01);
    Route route;
    double lat = 47.3;
    double lon = 8.5;
    for (int i = 0; i < 200; ++i) {
        auto p = std::make_unique<Waypoint>();
        p->lat = lat;
        p->lon = lon;
        route.Append(std::move(p));
        lat += step(random);
        lon += step(random);
    }
    TimePlannerSettings plan = Walking();
    std::vector<std::int64_t> times;
    ASSERT_TRUE(plan.PlanTimes(times, MetaItem::OfRoute(&route), Wpts(), {}));
    const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
    double total = 0.0;
    for (std::size_t i = 1; i < route.GetCount(); ++i) {
        double s12 = 0.0;
        wgs84.Inverse(route[i - 1]->lat, route[i - 1]->lon, route[i]->lat, route[i]->lon, s12);
        total += s12;
        const double fraction = total - std::floor(total);
        if (fraction > 1e-3 && fraction < 1.0 - 1e-3) {
            EXPECT_EQ(times[i] - T0, static_cast<std::int64_t>(total)) << i;
        }
    }
}

struct RestCase {
    const char* what;
    double pause, distance, time;
    std::vector<int> restAt; // the points that rest, of 0..24
};

TEST(TimePlanner, PeriodicRestsByDistanceAndByTimeRestartEachOther)
{
    // Without stops point k is due at k · 1000.37 s.
    const RestCase cases[] = {
        // Every 10 km.
        {"distance", 600.0, 10000.0, 0.0, {10, 20}},
        // Every 3600 s of planned time, counted on from the last due time:
        // 4001 (due 3600), 7602 (7200), 11203 (10800), ...
        {"time", 600.0, 0.0, 3600.0, {4, 7, 10, 13, 16, 19, 22}},
        // Point 8 rests by time (8002.96 ≥ 7200) and the next rest by
        // distance moves to 18002.96 m: point 10 does not rest at 10 km.
        {"time restarts distance", 600.0, 10000.0, 7200.0, {8, 14, 21}},
        // Point 4 rests by distance (4001.48 m) and the next rest by time
        // moves to 4001.48 + 5000 s: point 5 (8001.85 s) does not rest.
        {"distance restarts time", 3000.0, 4000.0, 5000.0, {4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24}},
    };
    Route route = MakeRoute(25);
    for (const RestCase& c : cases) {
        TimePlannerSettings plan = Walking();
        plan.periodicRests = true;
        plan.restPause = c.pause;
        plan.restDistance = c.distance;
        plan.restTime = c.time;
        std::vector<std::int64_t> expected;
        std::int64_t rests = 0;
        for (int k = 0; k < 25; ++k) {
            rests += std::count(c.restAt.begin(), c.restAt.end(), k);
            expected.push_back(Plain(k) + rests * static_cast<std::int64_t>(c.pause));
        }
        std::vector<std::int64_t> times;
        ASSERT_TRUE(plan.PlanTimes(times, MetaItem::OfRoute(&route), Wpts(), {})) << c.what;
        EXPECT_EQ(Offsets(times), expected) << c.what;
    }
}

struct PauseCase {
    const char* what;
    double pause, interval, proximity;
    std::vector<int> poiAt;      // points of interest at these track points
    std::vector<int> pausedAt;   // the track points that pause
};

TEST(TimePlanner, PausesNearPointsOfInterest)
{
    const PauseCase cases[] = {
        // Nothing before the interval has passed since the start.
        {"interval from start", 300.0, 2500.0, 50.0, {1, 2, 3}, {3}},
        // Starting near a point: no pause until the way has left it.
        {"start near", 300.0, 0.0, 1500.0, {0, 5}, {4}},
        // A short pause: staying near beyond the interval pauses again.
        {"pause shorter", 100.0, 2500.0, 3500.0, {8}, {5, 8, 11}},
        // A pause as long as the interval: staying near never pauses again.
        {"pause longer", 3000.0, 2500.0, 3500.0, {8}, {5}},
        // Leaving between two points of interest lets the second one pause.
        {"two apart", 200.0, 0.0, 50.0, {2, 3, 6}, {2, 6}},
    };
    for (const PauseCase& c : cases) {
        Route route = MakeRoute(14);
        Wpts interest;
        for (int k : c.poiAt)
            interest.Append(PointAt(k * Leg));
        TimePlannerSettings plan = Walking();
        plan.pointRests = true;
        plan.pointPause = c.pause;
        plan.pointInterval = c.interval;
        plan.pointProximity = c.proximity;
        std::vector<std::int64_t> times;
        ASSERT_TRUE(plan.PlanTimes(times, MetaItem::OfRoute(&route), interest, {})) << c.what;
        std::vector<int> paused;
        std::int64_t stops = 0;
        for (int k = 0; k < 14; ++k) {
            const std::int64_t extra = times[static_cast<std::size_t>(k)] - T0 - Plain(k);
            if (extra > stops) {
                paused.push_back(k);
                EXPECT_EQ(extra - stops, static_cast<std::int64_t>(c.pause)) << c.what << " at " << k;
                stops = extra;
            }
        }
        EXPECT_EQ(paused, c.pausedAt) << c.what;
    }
}

TEST(TimePlanner, RestAndPauseAtOnePointAddOnlyTheLonger)
{
    Route route = MakeRoute(12);
    Wpts interest;
    interest.Append(PointAt(10 * Leg));
    for (double pointPause : {300.0, 900.0}) {
        TimePlannerSettings plan = Walking();
        plan.periodicRests = true;
        plan.restPause = 600.0;
        plan.restDistance = 10000.0;
        plan.pointRests = true;
        plan.pointPause = pointPause;
        plan.pointProximity = 50.0;
        std::vector<std::int64_t> times;
        ASSERT_TRUE(plan.PlanTimes(times, MetaItem::OfRoute(&route), interest, {}));
        EXPECT_EQ(times[10] - T0, Plain(10) + static_cast<std::int64_t>(std::max(600.0, pointPause)));
        EXPECT_EQ(times[11] - times[10], Plain(11) - Plain(10));
    }
}

TEST(TimePlanner, GradientUsesTheModelAndFailsOnMissingValues)
{
    // Three points 1000.37 m apart climbing 50 m, then descending 50 m.
    auto build = [](double middleElevation) {
        Route route;
        route.Append(PointAt(0.0, 100.0));
        route.Append(PointAt(Leg, middleElevation));
        route.Append(PointAt(2 * Leg, 100.0));
        return route;
    };
    TimePlannerSettings plan = Walking();
    plan.considerGradient = true;
    plan.SetSpeedModel(std::make_unique<EquivalentFlatDistanceRunning>(0));
    const std::vector<double> grades{NoValue, 5.0, -5.0};

    Route route = build(150.0);
    std::vector<std::int64_t> times;
    ASSERT_TRUE(plan.PlanTimes(times, MetaItem::OfRoute(&route), Wpts(), grades));
    // +50 m at 5 %: 291 extra metres; -50 m at -5 %: -207.5.
    EXPECT_EQ(Offsets(times), (std::vector<std::int64_t>{0, 1291, 2084}));

    struct Failure {
        const char* what;
        double middle;
        std::vector<double> grades;
    };
    const Failure failures[] = {
        {"missing elevation", NoValue, grades},
        {"missing grade", 150.0, {NoValue, NoValue, -5.0}},
        {"short grade list", 150.0, {NoValue, 5.0}},
    };
    for (const Failure& f : failures) {
        Route broken = build(f.middle);
        std::vector<std::int64_t> untouched{42};
        EXPECT_FALSE(plan.PlanTimes(untouched, MetaItem::OfRoute(&broken), Wpts(), f.grades)) << f.what;
        EXPECT_EQ(untouched, std::vector<std::int64_t>{42}) << f.what;
    }
    // Without the gradient the missing values do not matter.
    plan.considerGradient = false;
    Route flat = build(NoValue);
    EXPECT_TRUE(plan.PlanTimes(times, MetaItem::OfRoute(&flat), Wpts(), {}));
}

TEST(TimePlanner, ZeroLengthLegsKeepTheTimeAndTimesNeverDecrease)
{
    // A repeated point, then a steep descent that wins more time than the
    // leg takes: the time stays at its predecessor's.
    Route route;
    route.Append(PointAt(0.0, 500.0));
    route.Append(PointAt(0.0, 500.0));
    route.Append(PointAt(100.0, 400.0));
    TimePlannerSettings plan = Walking();
    plan.considerGradient = true;
    plan.SetSpeedModel(std::make_unique<EquivalentFlatDistanceRunning>(0));
    std::vector<std::int64_t> times;
    ASSERT_TRUE(plan.PlanTimes(times, MetaItem::OfRoute(&route), Wpts(), {NoValue, NoValue, -5.0}));
    EXPECT_EQ(Offsets(times), (std::vector<std::int64_t>{0, 0, 0}));
}

TEST(TimePlanner, TrackSegmentGapsAreLegs)
{
    Track track;
    for (int s = 0; s < 2; ++s) {
        auto seg = std::make_unique<TrkSeg>();
        seg->Append(PointAt((2 * s) * Leg));
        seg->Append(PointAt((2 * s + 1) * Leg));
        track.Append(std::move(seg));
    }
    TimePlannerSettings plan = Walking();
    std::vector<std::int64_t> times;
    ASSERT_TRUE(plan.PlanTimes(times, MetaItem::OfTrack(&track), Wpts(), {}));
    EXPECT_EQ(Offsets(times), (std::vector<std::int64_t>{0, Plain(1), Plain(2), Plain(3)}));
}

struct ValidityCase {
    const char* what;
    void (*change)(TimePlannerSettings&);
    bool valid;
};

TEST(TimePlanner, InvalidSettingsAndUnrepresentableTimesFail)
{
    const ValidityCase cases[] = {
        {"walking", [](TimePlannerSettings&) {}, true},
        {"no start", [](TimePlannerSettings& p) { p.startTime = 0; }, false},
        {"speed 0", [](TimePlannerSettings& p) { p.speed = 0.0; }, false},
        {"speed NaN", [](TimePlannerSettings& p) { p.speed = std::nan(""); }, false},
        {"gradient without model", [](TimePlannerSettings& p) { p.considerGradient = true; }, false},
        {"gradient with invalid model",
         [](TimePlannerSettings& p) {
             p.considerGradient = true;
             p.SetSpeedModel(std::make_unique<EquivalentFlatDistanceCycling>(0, 0.0));
         },
         false},
        {"negative rest", [](TimePlannerSettings& p) { p.periodicRests = true; p.restTime = -1.0; }, false},
        {"negative rest unused", [](TimePlannerSettings& p) { p.restTime = -1.0; }, true},
        {"negative proximity", [](TimePlannerSettings& p) { p.pointRests = true; p.pointProximity = -1.0; }, false},
    };
    for (const ValidityCase& c : cases) {
        TimePlannerSettings plan = Walking();
        c.change(plan);
        EXPECT_EQ(plan.IsValid(), c.valid) << c.what;
    }

    // Speeds so small, or starts so late, that no 64-bit time can hold the result.
    Route route = MakeRoute(2);
    for (double speed : {1e-300, 1e-16}) {
        TimePlannerSettings plan = Walking();
        plan.speed = speed;
        std::vector<std::int64_t> times{7};
        EXPECT_FALSE(plan.PlanTimes(times, MetaItem::OfRoute(&route), Wpts(), {})) << speed;
        EXPECT_EQ(times, std::vector<std::int64_t>{7});
    }
    TimePlannerSettings late = Walking();
    late.startTime = INT64_MAX - 10;
    std::vector<std::int64_t> times;
    EXPECT_FALSE(late.PlanTimes(times, MetaItem::OfRoute(&route), Wpts(), {}));
}

TEST(TimePlanner, AssignClonesTheModel)
{
    TimePlannerSettings plan = Walking();
    plan.summary = L"x";
    plan.SetSpeedModel(std::make_unique<EquivalentFlatDistanceRunning>(1));
    TimePlannerSettings copy(plan);
    ASSERT_NE(copy.GetSpeedModel(), nullptr);
    EXPECT_NE(copy.GetSpeedModel(), plan.GetSpeedModel());
    EXPECT_EQ(copy.GetSpeedModel()->GetName(), L"Bad Downhill Runner");
    EXPECT_EQ(copy.summary, L"x");
    plan = plan; // self-assignment keeps the model
    EXPECT_NE(plan.GetSpeedModel(), nullptr);
    plan.Reset();
    EXPECT_EQ(plan.GetSpeedModel(), nullptr);
    EXPECT_EQ(plan.startTime, 0);
    EXPECT_NE(copy.GetSpeedModel(), nullptr);
}

struct CommentCase {
    const wchar_t* summary;
    const wchar_t* before;
    const wchar_t* after;
};

TEST(TimePlanner, CommentBlockIsAppendedOrReplacedInPlace)
{
    const CommentCase cases[] = {
        {L"12 km\n", L"", L"Time Planner\n12 km\n--\n"},
        {L"12 km\n", L"one line", L"one line\nTime Planner\n12 km\n--\n"},
        {L"12 km\n", L"ends\n", L"ends\nTime Planner\n12 km\n--\n"},
        {L"new\n", L"a\nTime Planner\nold\n--\nb", L"a\nTime Planner\nnew\n--\nb"},
        {L"", L"a\nTime Planner\nold\n--\nb", L"a\nb"},
        {L"", L"plain", L"plain"},
        // A head without a closing line is not a block.
        {L"s\n", L"Time Planner\nno end", L"Time Planner\nno end\nTime Planner\ns\n--\n"},
    };
    for (const CommentCase& c : cases) {
        TimePlannerSettings plan;
        plan.summary = c.summary;
        std::wstring comment = c.before;
        plan.UpdateComment(comment);
        EXPECT_EQ(comment, c.after) << std::wstring(c.before).size();
    }
}

TEST(WptsProximity, BoxPrefilterGivesTheExactAnswer)
{
    // Seeded random points near the equator, at mid latitudes, near a pole
    // and across the date line: the filtered answer equals the plain one.
    std::mt19937 random(131);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    const double centres[][2] = {{0.0, 0.0}, {47.0, 8.0}, {88.9, 40.0}, {-60.0, 179.99}};
    int near = 0;
    for (const auto& centre : centres) {
        Wpts list;
        for (int i = 0; i < 40; ++i) {
            auto p = std::make_unique<Waypoint>();
            p->lat = std::clamp(centre[0] + (uniform(random) - 0.5) * 0.2, -90.0, 90.0);
            p->lon = std::remainder(centre[1] + (uniform(random) - 0.5) * 0.6, 360.0);
            list.Append(std::move(p));
        }
        for (int q = 0; q < 200; ++q) {
            Waypoint probe;
            probe.lat = std::clamp(centre[0] + (uniform(random) - 0.5) * 0.2, -90.0, 90.0);
            probe.lon = std::remainder(centre[1] + (uniform(random) - 0.5) * 0.6, 360.0);
            const double distance = 3000.0 * uniform(random);
            bool exact = false;
            for (std::size_t i = 0; i < list.GetCount(); ++i)
                exact = exact || GeoDistance(probe.lon, probe.lat, list[i]->lon, list[i]->lat,
                                             GeodesyMethod::Ellipsoid) <= distance;
            EXPECT_EQ(list.IsNearAnyPoint(probe, distance), exact);
            near += exact;
        }
    }
    EXPECT_GT(near, 50);
    Wpts one;
    one.Append(PointAt(0.0));
    EXPECT_TRUE(one.IsNearAnyPoint(*one[0], 0.0));
    EXPECT_FALSE(one.IsNearAnyPoint(*one[0], -1.0));
}

} // namespace
