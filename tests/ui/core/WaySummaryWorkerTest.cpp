// The worker that sums long ways on its own thread.
#include "support/geo/model/WayFixtures.h"
#include "ui/core/WaySummaryWorker.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>

using namespace waytest;

TEST(WaySummaryWorker, DeliversEveryJobWithItsTicketAndTheListsBits)
{
    const Route a = MakeWay({{0.0, T0, 100, 120}, {1000.0, T0 + 300, 110, 125, 80}, {1010.0, T0 + 900}});
    const Route b = MakeWay({{0.0}, {5000.0}, {5001.0}});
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
        CopySummaryPoints(b, points);
        worker.Post(9, points, 1.0, Sphere);
        std::unique_lock lock(mutex);
        arrived.wait(lock, [&] { return results.size() == 2; });
    }
    WaySummary expected;
    a.ComputeSummary(expected, 1.0, GeodesyMethod::Ellipsoid);
    EXPECT_EQ(std::memcmp(&results[7], &expected, sizeof expected), 0);
    b.ComputeSummary(expected, 1.0, Sphere);
    EXPECT_EQ(std::memcmp(&results[9], &expected, sizeof expected), 0);
}
