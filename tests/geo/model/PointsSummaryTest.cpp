// Summaries of plain point copies, as a worker thread sums them, against the
// summaries of the lists themselves; and the cache that leaves long lists to
// someone else and refuses summaries that came too late.
#include "support/geo/model/WayFixtures.h"
#include "geo/model/PointsSummary.h"
#include "geo/model/PointsSummarySteps.h"
#include "geo/model/WaySummaryCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <functional>
#include <vector>

using namespace waytest;

namespace {

// One km/h in metres per second, about 0.278; slower legs count as standing.
constexpr double Walking = 1.0 / 3.6;

// Bit for bit: the copies must give the very same doubles (NaN markers too).
void ExpectSameBits(const WaySummary& a, const WaySummary& b)
{
    // Comparing bytes tells 0.0 from -0.0 and lets a NaN equal itself, neither of which == does.
    // It also takes in padding, so a member that leaves a gap in WaySummary could make equal
    // summaries differ.
    EXPECT_EQ(std::memcmp(&a, &b, sizeof(WaySummary)), 0)
        << a.totalDistance << " " << b.totalDistance << " / " << a.movingTime << " " << b.movingTime;
}

} // namespace

// Three ways to one result: the list sums itself, its copied points are summed in one call, and
// the same points are handed over in steps. Equal bits require the same additions in the same
// order.
TEST(PointsSummary, CopiesSumToTheSameBitsAsTheList)
{
    struct Case {
        const char* name;
        Route way;
    };
    // The fields of a point are metres, time, elevation, heart rate, cadence and power; those left
    // out have no value. The last sensor point repeats the place and time of the one before,
    // giving a leg of zero length and duration.
    std::vector<Case> cases;
    cases.push_back({"empty", MakeWay({})});
    cases.push_back({"one point with time", MakeWay({{0.0, T0}})});
    cases.push_back({"one point without time", MakeWay({{0.0}})});
    cases.push_back({"positions only", MakeWay({{0.0}, {1234.5}, {2000.25}, {1999.0}})});
    // Moving, standing (slower than walking) and sums of heart rate, cadence, power.
    cases.push_back({"times and sensors", MakeWay({{0.0, T0, 100, 0, -1, -1},
                                                   {1000.0, T0 + 300, 110, 120, 80, 200},
                                                   {1010.0, T0 + 900, 111, 90, 0, -1},
                                                   {2500.0, T0 + 1200, 150, 130, 85, 240},
                                                   {2500.0, T0 + 1200, 150, 131, 86, 241}})});
    cases.push_back({"time going back", MakeWay({{0.0, T0}, {500.0, T0 + 100}, {900.0, T0 + 50}, {1500.0, T0 + 400}})});
    cases.push_back({"a point without time", MakeWay({{0.0, T0}, {500.0}, {900.0, T0 + 200}})});
    for (const Case& c : cases) {
        for (GeodesyMethod method : {GeodesyMethod::Ellipsoid, Sphere}) {
            SCOPED_TRACE(c.name);
            WaySummary direct;
            c.way.ComputeSummary(direct, Walking, method);
            std::vector<SummaryPoint> points;
            CopySummaryPoints(c.way, points);
            ASSERT_EQ(points.size(), c.way.size());
            WaySummary copied;
            ASSERT_TRUE(ComputePointsSummary(points, copied, Walking, method));
            ExpectSameBits(copied, direct);
            // Handed over in steps, empty ones among them: the same bits.
            for (std::size_t stepSize : {1, 2, 3}) {
                SCOPED_TRACE(stepSize);
                PointsSummarySteps steps(Walking, method);
                // An empty step before the first point must not count as a start.
                ASSERT_TRUE(steps.Add({}));
                for (std::size_t from = 0; from < points.size(); from += stepSize) {
                    // The last step may be short: five points in twos go as 2, 2 and 1. With steps
                    // of one, every leg spans two calls, so the previous point has to be carried
                    // over.
                    const std::size_t to = std::min(points.size(), from + stepSize);
                    ASSERT_TRUE(steps.Add({points.begin() + static_cast<std::ptrdiff_t>(from),
                                           points.begin() + static_cast<std::ptrdiff_t>(to)}));
                    ASSERT_TRUE(steps.Add({}));
                }
                ExpectSameBits(steps.Finish(), direct);
            }
        }
    }
}

TEST(PointsSummary, ASetCancelFlagStopsALongSum)
{
    // Points one metre apart going north: 200000 of them make 199999 legs, hence the total below.
    std::vector<SummaryPoint> points(200000);
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i].lat = NorthOf(static_cast<double>(i));
    const std::atomic<bool> cancel{true};
    WaySummary summary;
    // The flag is set before the sum begins, and false reports that it was not completed.
    EXPECT_FALSE(ComputePointsSummary(points, summary, Walking, Sphere, &cancel));
    const std::atomic<bool> goOn{false};
    EXPECT_TRUE(ComputePointsSummary(points, summary, Walking, Sphere, &goOn));
    // The tolerance leaves room for rounding that builds up over 199999 additions.
    EXPECT_NEAR(summary.totalDistance, 199999.0, 1e-3);
}

TEST(WaySummaryCache, LongListsAreLeftToSomeoneElseOnce)
{
    Route shortWay = MakeWay({{0.0, T0}, {1000.0, T0 + 600}});
    Route longWay = MakeWay({{0.0, T0}, {1000.0, T0 + 600}, {3000.0, T0 + 1200}});
    WaySummaryCache cache;
    // From three points on a list is deferred: shortWay with two is summed inside Find, longWay
    // with three is not.
    cache.SetDeferFrom(3);

    const WaySummary* known = cache.Find(shortWay, Walking, Sphere);
    ASSERT_NE(known, nullptr);
    EXPECT_NEAR(known->totalDistance, 1000.0, 1e-6);

    // Asked for twice (two rows show it), filed once.
    EXPECT_EQ(cache.Find(longWay, Walking, Sphere), nullptr);
    EXPECT_EQ(cache.Find(longWay, Walking, Sphere), nullptr);
    EXPECT_TRUE(cache.IsWaiting());
    std::vector<WaySummaryCache::Request> requests = cache.TakeRequests();
    ASSERT_EQ(requests.size(), 1u);
    // A request points to the list itself, so the list has to stay where it is while the request
    // is used.
    EXPECT_EQ(requests[0].way, &longWay);
    EXPECT_TRUE(cache.TakeRequests().empty());
    // Taking the request does not end the waiting: the list is still unknown, but is not filed a
    // second time.
    EXPECT_EQ(cache.Find(longWay, Walking, Sphere), nullptr);
    EXPECT_TRUE(cache.TakeRequests().empty());

    WaySummary delivered;
    longWay.ComputeSummary(delivered, Walking, Sphere);
    EXPECT_TRUE(cache.Deliver(requests[0].ticket, delivered));
    EXPECT_FALSE(cache.IsWaiting());
    ASSERT_NE(cache.Find(longWay, Walking, Sphere), nullptr);
    ExpectSameBits(*cache.Find(longWay, Walking, Sphere), delivered);
    // A ticket serves once.
    EXPECT_FALSE(cache.Deliver(requests[0].ticket, WaySummary()));
    ExpectSameBits(*cache.Find(longWay, Walking, Sphere), delivered);
}

TEST(WaySummaryCache, SummariesOfChangedOrForgottenListsAreRefused)
{
    Route way = MakeWay({{0.0, T0}, {1000.0, T0 + 600}, {3000.0, T0 + 1200}});
    // Sums the first three points on the sphere. It stands for a late result in every case below.
    WaySummary stale;
    way.ComputeSummary(stale, Walking, Sphere);
    WaySummaryCache cache;
    cache.SetDeferFrom(2);
    // A variable, so that the last case can switch it; the checks after the loop then go on with
    // Ellipsoid.
    GeodesyMethod method = Sphere;

    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // The changes act on the shared list, cache and method, and the last two stay in force: the
    // appended point is still there when the method changes.
    const Case cases[] = {
        {"forgotten", [&] { cache.Forget(&way); }},
        {"cleared", [&] { cache.Clear(); }},
        {"a point appended", [&] { AddWayPoints(way, {{4000.0, T0 + 1500}}); }},
        {"another method", [&] { method = GeodesyMethod::Ellipsoid; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(cache.Find(way, Walking, method), nullptr);
        std::vector<WaySummaryCache::Request> old = cache.TakeRequests();
        ASSERT_EQ(old.size(), 1u);
        // Happens between taking a request and delivering its result, the time in which a worker
        // would be summing.
        c.change();
        // Asked again, the list gets a new ticket; the old one is refused.
        EXPECT_EQ(cache.Find(way, Walking, method), nullptr);
        std::vector<WaySummaryCache::Request> renewed = cache.TakeRequests();
        ASSERT_EQ(renewed.size(), 1u);
        EXPECT_NE(renewed[0].ticket, old[0].ticket);
        EXPECT_FALSE(cache.Deliver(old[0].ticket, stale));
        // The refused delivery must neither fill the cache nor use up the renewed ticket.
        EXPECT_EQ(cache.Find(way, Walking, method), nullptr);

        WaySummary fresh;
        way.ComputeSummary(fresh, Walking, method);
        EXPECT_TRUE(cache.Deliver(renewed[0].ticket, fresh));
        ExpectSameBits(*cache.Find(way, Walking, method), fresh);
        // Makes the list unknown again; otherwise the next case would find this summary and fail
        // its first assertion.
        cache.Forget(&way);
    }

    // A list forgotten before its request was taken is not asked for at all.
    EXPECT_EQ(cache.Find(way, Walking, method), nullptr);
    // Forgetting must also withdraw the request that is filed but not yet taken.
    cache.Forget(&way);
    EXPECT_TRUE(cache.TakeRequests().empty());

    // Get sums a waiting list at once; the late delivery is refused.
    EXPECT_EQ(cache.Find(way, Walking, method), nullptr);
    const std::vector<WaySummaryCache::Request> pending = cache.TakeRequests();
    ASSERT_EQ(pending.size(), 1u);
    WaySummary direct;
    way.ComputeSummary(direct, Walking, method);
    // Unlike Find, Get returns a summary even for a deferred list, and by doing so makes the
    // pending ticket void.
    ExpectSameBits(cache.Get(way, Walking, method), direct);
    EXPECT_FALSE(cache.Deliver(pending[0].ticket, stale));
    ExpectSameBits(*cache.Find(way, Walking, method), direct);
}
