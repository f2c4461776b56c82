// The worker that sums long ways on its own thread.
#include "support/geo/model/WayFixtures.h"
#include "ui/core/WaySummaryWorker.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

using namespace waytest;

TEST(WaySummaryWorker, DeliversEveryJobWithItsTicketAndTheListsBits)
{
    // One way has times and further values, the other distances alone, so the sums are compared
    // with and without them.
    const Route a = MakeWay({{0.0, T0, 100, 120}, {1000.0, T0 + 300, 110, 125, 80}, {1010.0, T0 + 900}});
    const Route b = MakeWay({{0.0}, {5000.0}, {5001.0}});
    // What the callback uses is declared outside the block, so it outlives the worker, and the
    // results are read without the lock once the worker is gone.
    std::mutex mutex;
    std::condition_variable arrived;
    std::map<std::uint64_t, WaySummary> results;
    {
        WaySummaryWorker worker([&](std::uint64_t ticket, const WaySummary& summary) {
            std::lock_guard lock(mutex);
            results[ticket] = summary;
            arrived.notify_all();
        });
        std::vector<SummaryPoint> points;
        CopySummaryPoints(a, points);
        worker.Post(7, points, 1.0, GeodesyMethod::Ellipsoid);
        // The vector is filled again right after the first post, so job 7 has to have its own
        // points by then.
        CopySummaryPoints(b, points);
        worker.Post(9, points, 1.0, Sphere);
        std::unique_lock lock(mutex);
        arrived.wait(lock, [&] { return results.size() == 2; });
    }
    WaySummary expected;
    a.ComputeSummary(expected, 1.0, GeodesyMethod::Ellipsoid);
    // Compares bytes, not values: 0.0 and -0.0 differ, and equal NaN bits match.
    EXPECT_EQ(std::memcmp(&results[7], &expected, sizeof expected), 0);
    b.ComputeSummary(expected, 1.0, Sphere);
    EXPECT_EQ(std::memcmp(&results[9], &expected, sizeof expected), 0);
}

// A way handed over in steps is delivered once, after its last step, with the
// bits of the whole; the steps of a way whose first ones were cancelled are
// dropped, and the next way is summed as ever.
TEST(WaySummaryWorker, StepsOfAWaySumToTheWholeAndACancelDropsTheRest)
{
    const Route way = MakeWay({{0.0, T0, 100, 120},
                               {1000.0, T0 + 300, 110, 125, 80},
                               {1010.0, T0 + 900},
                               {2500.0, T0 + 1200, 150, 130, 85, 240},
                               {4000.0, T0 + 1500}});
    std::vector<SummaryPoint> points;
    CopySummaryPoints(way, points);
    // Takes the points from "from" up to but not including "to": 0-2, 2-3 and 3-5 give all five
    // points once. The leg from point 1 to point 2 lies between two steps, so the sum has to carry
    // over the last point.
    auto part = [&points](std::size_t from, std::size_t to) {
        return std::vector<SummaryPoint>(points.begin() + static_cast<std::ptrdiff_t>(from),
                                         points.begin() + static_cast<std::ptrdiff_t>(to));
    };
    std::mutex mutex;
    std::condition_variable arrived;
    // A list rather than a map, so a second delivery of a ticket or a wrong order would show.
    std::vector<std::pair<std::uint64_t, WaySummary>> results;
    {
        WaySummaryWorker worker([&](std::uint64_t ticket, const WaySummary& summary) {
            std::lock_guard lock(mutex);
            results.emplace_back(ticket, summary);
            arrived.notify_all();
        });
        worker.PostStep(1, part(0, 2), true, false, 1.0, Sphere);
        worker.PostStep(1, part(2, 3), false, false, 1.0, Sphere);
        worker.PostStep(1, part(3, 5), false, true, 1.0, Sphere);
        {
            // Ticket 1 has to be delivered before CancelAll, which could drop it otherwise.
            std::unique_lock lock(mutex);
            arrived.wait(lock, [&] { return results.size() == 1; });
        }
        // Cancelled after its first step: its later steps are dropped.
        worker.PostStep(2, part(0, 2), true, false, 1.0, Sphere);
        worker.CancelAll();
        // Carries the flag of a last step, yet must deliver nothing.
        worker.PostStep(2, part(2, 5), false, true, 1.0, Sphere);
        // The whole of the same way in one post, so one expected summary serves tickets 1 and 3.
        worker.Post(3, points, 1.0, Sphere);
        std::unique_lock lock(mutex);
        arrived.wait(lock, [&] { return results.size() == 2; });
    }
    WaySummary expected;
    way.ComputeSummary(expected, 1.0, Sphere);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].first, 1u);
    EXPECT_EQ(std::memcmp(&results[0].second, &expected, sizeof expected), 0);
    EXPECT_EQ(results[1].first, 3u);
    EXPECT_EQ(std::memcmp(&results[1].second, &expected, sizeof expected), 0);
}
