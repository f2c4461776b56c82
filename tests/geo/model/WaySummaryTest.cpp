/*
 * Checks the figures of tracks and routes against small lists with known distances, times and
 * sensor values. One half feeds elevations to an ElevationAccumulator, directly or through a
 * track, and looks at climbs, drops and extremes. The other half has ComputeSummary fill a
 * WaySummary and looks at which legs count in the totals, within segments, while moving and in the
 * sensor sums. Throughout, NoValue for missing data is kept apart from a real zero.
 */
#include "support/geo/model/WayFixtures.h"
#include "geo/model/ElevationAccumulator.h"
#include "geo/model/WaySummary.h"

#include <gtest/gtest.h>

#include <vector>

using namespace waytest;

namespace {

constexpr double Walking = 1.0 / 3.6; // the default moving-speed limit, m/s

// Runs one accumulator over the elevations in the given order; the order matters, as each value is
// judged against earlier ones.
ElevationAccumulator Feed(double threshold, const std::vector<double>& elevations)
{
    ElevationAccumulator acc(threshold);
    for (double e : elevations)
        acc.Add(e);
    return acc;
}

} // namespace

TEST(ElevationAccumulator, CountsOnlyTurnsBeyondTheThreshold)
{
    struct Case {
        const char* name;
        std::vector<double> elevations;
        // Descent is a sum of negative steps, so it is zero or below.
        double ascent, descent, minimum, maximum;
    };
    // In the first case the reference stays at 100 while 103, 98 and 104 differ from it by less
    // than 5. The climb to 110 therefore adds 10, not the 12 from the low point, though 98 still
    // becomes the minimum. The steady climb adds 6, 2 and 1.
    const Case cases[] = {
        // 103, 98 and 104 stay within the triggers; 110 climbs, 104 turns by 6.
        {"hysteresis", {100, 103, 98, 104, 110, 104}, 10, -6, 98, 110},
        // A steady climb counts every rise at once, also below the threshold.
        {"steady climb", {100, 106, 108, 109}, 9, 0, 100, 109},
        {"steady drop", {100, 94, 93, 90}, 0, -10, 90, 100},
        // A turn smaller than the threshold is ignored.
        {"small wobble", {100, 104, 100, 104, 100}, 0, 0, 100, 104},
        {"none values in between", {100, NoValue, 110, NoValue, 100}, 10, -10, 100, 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ElevationAccumulator acc = Feed(5.0, c.elevations);
        EXPECT_DOUBLE_EQ(acc.ascent, c.ascent);
        EXPECT_DOUBLE_EQ(acc.descent, c.descent);
        EXPECT_DOUBLE_EQ(acc.minimum, c.minimum);
        EXPECT_DOUBLE_EQ(acc.maximum, c.maximum);
        // The count takes in the none values too: five in the last case, of which three have an
        // elevation.
        EXPECT_EQ(acc.count, c.elevations.size());
    }
}

// Without any elevation the results are none, unlike the flat "small wobble" above, which has an
// ascent of 0.
TEST(ElevationAccumulator, OnlyNoneValuesGiveNothing)
{
    const ElevationAccumulator acc = Feed(5.0, {NoValue, NoValue, NoValue});
    EXPECT_EQ(acc.count, 3u);
    EXPECT_EQ(acc.validCount, 0u);
    EXPECT_EQ(acc.ascent, NoValue);
    EXPECT_EQ(acc.descent, NoValue);
    EXPECT_EQ(acc.minimum, NoValue);
    EXPECT_EQ(acc.maximum, NoValue);
}

TEST(ElevationAccumulator, SegmentsAreFedWholeOrEachAfresh)
{
    // The second segment starts 50 m above where the first ends.
    const Track track = MakeWayTrack({{{0, 0, 100}, {100, 0, 120}}, {{200, 0, 170}, {300, 0, 160}}});

    // Fed as one run, the gap counts as a climb: 20 + 50 = 70 up, then 10 down.
    ElevationAccumulator whole(5.0);
    track.AccumulateElevation(whole);
    EXPECT_DOUBLE_EQ(whole.ascent, 70.0);
    EXPECT_DOUBLE_EQ(whole.descent, -10.0);

    // Each segment starts afresh, so the 50 m between them is left out and only 20 is climbed.
    // Minimum, maximum and counts still cover both segments.
    ElevationAccumulator bySegment(5.0);
    EXPECT_EQ(track.AccumulateElevationBySegment(bySegment), 2u);
    EXPECT_DOUBLE_EQ(bySegment.ascent, 20.0);
    EXPECT_DOUBLE_EQ(bySegment.descent, -10.0);
    EXPECT_DOUBLE_EQ(bySegment.minimum, 100.0);
    EXPECT_DOUBLE_EQ(bySegment.maximum, 170.0);
    EXPECT_EQ(bySegment.validCount, 4u);

    // Resetting forgets everything, the threshold stays.
    bySegment.Reset();
    EXPECT_EQ(bySegment.count, 0u);
    EXPECT_EQ(bySegment.ascent, NoValue);
    EXPECT_DOUBLE_EQ(bySegment.threshold, 5.0);
}

TEST(WaySummary, TimedListWithAStop)
{
    // 1000 m in 100 s, then 1 m in 10 s (slower than 1 km/h: stopped), then 500 m in 50 s.
    const Route route = MakeWay({{0, T0}, {1000, T0 + 100}, {1001, T0 + 110}, {1501, T0 + 160}});
    // The middle leg runs at 0.1 m/s, below the limit of about 0.278, so moving loses its 1 m and
    // 10 s. A route is a single list, which makes segment and total values equal.
    WaySummary s;
    route.ComputeSummary(s, Walking, Sphere);
    EXPECT_NEAR(s.totalDistance, 1501.0, 1e-6);
    EXPECT_NEAR(s.segmentDistance, 1501.0, 1e-6);
    EXPECT_NEAR(s.movingDistance, 1500.0, 1e-6);
    EXPECT_DOUBLE_EQ(s.totalTime, 160.0);
    EXPECT_DOUBLE_EQ(s.segmentTime, 160.0);
    EXPECT_DOUBLE_EQ(s.movingTime, 150.0);
    EXPECT_NEAR(route.GetLength(Sphere), 1501.0, 1e-6);
}

// One bad time makes all times of the list none and sets the segment and moving distances to 0,
// while the total distance needs no times. The sensor sums are decided leg by leg instead.
TEST(WaySummary, UnusableTimesKeepDistanceAndSums)
{
    struct Case {
        const char* name;
        Route route;
        double heartBeatTime;
    };
    // In the backward case the legs from 0 to 60 and from 30 to 90 give 60 s each, 120 in all; the
    // leg from 60 to 30 is dropped. In the last case, time 0 means no time, and both legs touch
    // that point.
    const Case cases[] = {
        {"no times", MakeWay({{0}, {100}, {300}}), 0.0},
        // The third point's time runs backwards; the other legs still count in the sums.
        {"times run backwards once",
         MakeWay({{0, T0, NoValue, 120}, {100, T0 + 60, NoValue, 120}, {300, T0 + 30, NoValue, 120},
                  {400, T0 + 90, NoValue, 120}}),
         120.0},
        {"a point without time",
         MakeWay({{0, T0, NoValue, 120}, {100, 0, NoValue, 120}, {300, T0 + 60, NoValue, 120}}), 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaySummary s;
        c.route.ComputeSummary(s, Walking, Sphere);
        EXPECT_GT(s.totalDistance, 0.0);
        EXPECT_EQ(s.segmentDistance, 0.0);
        EXPECT_EQ(s.movingDistance, 0.0);
        EXPECT_EQ(s.totalTime, NoValue);
        EXPECT_EQ(s.segmentTime, NoValue);
        EXPECT_EQ(s.movingTime, NoValue);
        EXPECT_DOUBLE_EQ(s.heartBeatTime, c.heartBeatTime);
        EXPECT_DOUBLE_EQ(s.heartBeats, c.heartBeatTime * 2.0); // 120 bpm = 2 beats a second
    }
}

TEST(WaySummary, ShortLists)
{
    // One summary is used for all three calls, so each has to overwrite what the one before left:
    // the none times of the untimed point must turn into 0.
    WaySummary s;
    MakeWay({}).ComputeSummary(s, Walking, Sphere);
    EXPECT_EQ(s.totalTime, NoValue);
    MakeWay({{0}}).ComputeSummary(s, Walking, Sphere);
    EXPECT_EQ(s.totalTime, NoValue);
    MakeWay({{0, T0}}).ComputeSummary(s, Walking, Sphere);
    // A single timed point spans zero seconds, which is a value and not none.
    EXPECT_EQ(s.totalTime, 0.0);
    EXPECT_EQ(s.segmentTime, 0.0);
    EXPECT_EQ(s.movingTime, 0.0);
    EXPECT_EQ(s.totalDistance, 0.0);
}

TEST(WaySummary, HeartRateCadenceAndPowerUseTheLaterPoint)
{
    // Leg 1 (60 s): the later point has 150 bpm, cadence 0 and power 0.
    // Leg 2 (30 s): the later point has no values.
    // Legs 3 and 4 touch a point without time: left out, values and all.
    // Leg 5 (60 s): 90 rpm, 200 W.
    const Route route = MakeWay({{0, T0, NoValue, 100, 80, 300},
                                 {100, T0 + 60, NoValue, 150, 0, 0},
                                 {200, T0 + 90},
                                 {300, 0, NoValue, 170, 90, 250},
                                 {400, T0 + 200, NoValue, 170, 90, 200},
                                 {500, T0 + 260, NoValue, 0, 90, 200}});
    // Heart rate and cadence of 0 are left out along with their time, but power 0 is counted. So
    // 150 bpm over leg 1 gives 150 beats, 90 rpm over leg 5 gives 90 turns, and energy is 200 W
    // for 60 s, though its time covers both legs.
    WaySummary s;
    route.ComputeSummary(s, Walking, Sphere);
    EXPECT_DOUBLE_EQ(s.heartBeats, 150.0);
    EXPECT_DOUBLE_EQ(s.heartBeatTime, 60.0);
    EXPECT_DOUBLE_EQ(s.revolutions, 90.0);
    EXPECT_DOUBLE_EQ(s.revolutionTime, 60.0);
    EXPECT_DOUBLE_EQ(s.energy, 200.0 * 60.0);
    EXPECT_DOUBLE_EQ(s.energyTime, 120.0); // power 0 is a value
}

TEST(WaySummary, TrackPauseCountsInTotalsOnly)
{
    // Two segments of 1000 m / 200 s each; 600 s and 2 km between them.
    const Track track = MakeWayTrack({{{0, T0, NoValue, 120}, {1000, T0 + 200, NoValue, 120}},
                                      {},
                                      {{3000, T0 + 800, NoValue, 120}, {4000, T0 + 1000, NoValue, 120}}});
    WaySummary s;
    // The totals run from the first point to the last: 1000 + 2000 + 1000 m. The empty segment in
    // the middle must not break the link across the gap.
    track.ComputeSummary(s, Walking, Sphere);
    EXPECT_NEAR(s.totalDistance, 4000.0, 1e-6);
    EXPECT_NEAR(s.segmentDistance, 2000.0, 1e-6);
    EXPECT_NEAR(s.movingDistance, 2000.0, 1e-6);
    EXPECT_DOUBLE_EQ(s.totalTime, 1000.0);
    EXPECT_DOUBLE_EQ(s.segmentTime, 400.0);
    EXPECT_DOUBLE_EQ(s.movingTime, 400.0);
    EXPECT_DOUBLE_EQ(s.heartBeatTime, 400.0); // the pause is no leg of the sums
    // GetLength includes the gaps between segments, GetSegmentsLength leaves them out.
    EXPECT_NEAR(track.GetLength(Sphere), 4000.0, 1e-6);
    EXPECT_NEAR(track.GetSegmentsLength(Sphere), 2000.0, 1e-6);
}

TEST(WaySummary, TrackTimesBecomeNone)
{
    struct Case {
        const char* name;
        Track track;
    };
    // In the first case the times rise within each segment; only the step from T0 + 100 back to T0
    // + 50 between them spoils the total.
    const Case cases[] = {
        {"second segment starts before the first ends",
         MakeWayTrack({{{0, T0}, {100, T0 + 100}}, {{200, T0 + 50}, {300, T0 + 150}}})},
        {"a segment without times", MakeWayTrack({{{0, T0}, {100, T0 + 100}}, {{200}, {300}}})},
        {"no segments", MakeWayTrack({})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaySummary s;
        c.track.ComputeSummary(s, Walking, Sphere);
        EXPECT_EQ(s.totalTime, NoValue);
        EXPECT_EQ(s.segmentTime, NoValue);
        EXPECT_EQ(s.movingTime, NoValue);
    }
}

TEST(WaySummary, AddSkipsNoneTimes)
{
    WaySummary total;
    WaySummary timed;
    MakeWay({{0, T0}, {1000, T0 + 100}}).ComputeSummary(timed, Walking, Sphere);
    WaySummary untimed;
    MakeWay({{0}, {500}}).ComputeSummary(untimed, Walking, Sphere);

    // Adding an untimed summary to an empty one must leave the time none, not make it 0.
    total.Add(untimed);
    EXPECT_EQ(total.totalTime, NoValue);
    // The first real time takes the place of the none marker, and the second is added to it: 100,
    // then 200.
    total.Add(timed);
    total.Add(timed);
    EXPECT_EQ(total.totalTime, 200.0); // exactly: the none marker is not added in
    EXPECT_EQ(total.movingTime, 200.0);
    EXPECT_NEAR(total.totalDistance, 2500.0, 1e-6);
    // The untimed list adds its 500 m to the total only, as its segment distance is 0.
    EXPECT_NEAR(total.segmentDistance, 2000.0, 1e-6);
}
