// The worker that computes way statistics of a pane on its own thread.
#include "support/geo/model/WayFixtures.h"
#include "ui/core/WayStatisticsWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

using namespace waytest;

namespace {

using Q = WayQuantity;

// Points every 10 m with times and climbing elevations.
Route LongWay(std::size_t points)
{
    // Elevations run from 100 to 149 and fall back to 100 at every 50th point, so a way of 300
    // points has drops as well as climbs.
    Route route;
    for (std::size_t i = 0; i < points; ++i)
        route.Append(MakeWayPoint({10.0 * static_cast<double>(i), T0 + static_cast<std::int64_t>(3 * i),
                                   100.0 + static_cast<double>(i % 50)}));
    return route;
}

// Counts the notices and keeps the last ticket.
struct Notices {
    // Guards tickets, since Add runs on the worker's thread and WaitFor on the test's.
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::uint64_t> tickets;

    void Add(std::uint64_t ticket)
    {
        std::lock_guard lock(mutex);
        tickets.push_back(ticket);
        arrived.notify_all();
    }
    void WaitFor(std::uint64_t ticket)
    {
        std::unique_lock lock(mutex);
        // The condition is tested before sleeping, so a notice that came earlier is not missed. It
        // looks at the last ticket alone: call this for the newest job, because once a later
        // ticket has arrived it would wait without end.
        arrived.wait(lock, [&] { return !tickets.empty() && tickets.back() == ticket; });
    }
};

// Makes a job of one task. The same list goes to Detach and into the task; the table is taken as
// const, so several jobs can be made from it.
std::vector<WayStatisticsWorker::Task> Job(const WayStatistics& table, const std::vector<WayQuantity>& quantities)
{
    std::vector<WayStatisticsWorker::Task> tasks;
    tasks.push_back({table.Detach(quantities), quantities});
    return tasks;
}

} // namespace

TEST(WayStatisticsWorker, ComputesTheJobAndHandsItOverOnce)
{
    const Route a = LongWay(300);
    const Route b = LongWay(40);
    WayStatistics first;
    first.Build(MetaItem::OfRoute(const_cast<Route*>(&a)), GeodesyMethod::Ellipsoid, false, 5.0, 0.0);
    WayStatistics second;
    // Size and earth model differ from the first table, so tasks of one job that were mixed up
    // would show in the values below.
    second.Build(MetaItem::OfRoute(const_cast<Route*>(&b)), Sphere, false, 5.0, 0.0);
    const std::vector<WayQuantity> quantities{Q::Distance, Q::Speed, Q::Gradient};

    // Declared before the worker and so destroyed after it, as the callback refers to it from the
    // worker's thread.
    Notices notices;
    WayStatisticsWorker worker([&](std::uint64_t ticket) { notices.Add(ticket); });
    std::vector<WayStatisticsWorker::Task> tasks = Job(first, quantities);
    tasks.push_back({second.Detach(quantities), quantities});
    const std::uint64_t ticket = worker.Post(std::move(tasks));
    EXPECT_NE(ticket, 0u);
    notices.WaitFor(ticket);

    std::vector<WayStatisticsWorker::Task> done;
    // The notice has come, so Take has to succeed without waiting (false).
    ASSERT_TRUE(worker.Take(ticket, done, false));
    ASSERT_EQ(done.size(), 2u);
    EXPECT_FALSE(worker.Take(ticket, done, false)); // taken already
    EXPECT_FALSE(worker.Take(ticket, done, true));  // and not waited for again

    WayStatistics* tables[] = {&first, &second};
    for (std::size_t t = 0; t < 2; ++t) {
        // Copied before the computed table is adopted, so that expected still has to compute the
        // quantities itself, on this thread.
        WayStatistics expected = *tables[t];
        ASSERT_TRUE(tables[t]->AdoptComputed(std::move(done[t].table)));
        for (WayQuantity q : quantities) {
            expected.Compute(q);
            ASSERT_TRUE(tables[t]->IsComputed(q));
            for (std::size_t row = 0; row < expected.GetRowCount(); ++row)
                EXPECT_EQ(tables[t]->GetValue(row, q), expected.GetValue(row, q)) << t << " " << row;
        }
    }
}

TEST(WayStatisticsWorker, OnlyTheLatestJobCounts)
{
    const Route route = LongWay(20'000);
    WayStatistics table;
    table.Build(MetaItem::OfRoute(const_cast<Route*>(&route)), GeodesyMethod::Ellipsoid, false, 5.0, 0.0);

    Notices notices;
    WayStatisticsWorker worker([&](std::uint64_t ticket) { notices.Add(ticket); });
    const std::uint64_t dropped = worker.Post(Job(table, {Q::Distance}));
    const std::uint64_t latest = worker.Post(Job(table, {Q::Elevation}));
    EXPECT_NE(dropped, latest);
    std::vector<WayStatisticsWorker::Task> done;
    // Waiting for a job that no longer counts returns at once.
    EXPECT_FALSE(worker.Take(dropped, done, true));
    ASSERT_TRUE(worker.Take(latest, done, true));
    ASSERT_EQ(done.size(), 1u);
    EXPECT_TRUE(done[0].table.IsComputed(Q::Elevation));
    // Has to come before the next Post: a later ticket as the last one would keep this wait from
    // ending.
    notices.WaitFor(latest);

    // A cancelled job is neither handed over nor waited for.
    const std::uint64_t cancelled = worker.Post(Job(table, {Q::Speed}));
    worker.Cancel();
    EXPECT_FALSE(worker.Take(cancelled, done, true));
    // The worker goes on with the next one.
    const std::uint64_t next = worker.Post(Job(table, {Q::Ascent}));
    ASSERT_TRUE(worker.Take(next, done, true));
    // done was filled by an earlier Take, so this holds only if the old table has been replaced.
    EXPECT_TRUE(done[0].table.IsComputed(Q::Ascent));
}

TEST(WayStatisticsWorker, TheFinishingStepSeesTheComputedTablesAndItsJobDropped)
{
    const Route route = LongWay(2'000);
    WayStatistics table;
    table.Build(MetaItem::OfRoute(const_cast<Route*>(&route)), GeodesyMethod::Ellipsoid, false, 5.0, 0.0);
    WayStatistics expected = table;
    expected.Compute(Q::Distance);

    // The first job's step holds on until the second job is posted.
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false, released = false, stopSeen = false;
    WayStatisticsWorker worker(nullptr);
    // The step reports that it has begun, then sleeps until released is set. Waiting gives up the
    // mutex, so the test can go on; stop is read after the release, by which time the second Post
    // must have set it.
    const std::uint64_t first = worker.Post(Job(table, {Q::Distance}), [&](const auto&, const std::atomic<bool>& stop) {
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
        stopSeen = stop.load();
    });
    {
        std::unique_lock lock(mutex);
        // Without this wait the second Post could drop the first job before its step had begun,
        // and stopSeen would stay false.
        changed.wait(lock, [&] { return entered; });
    }

    double lastDistance = 0.0;
    std::size_t tables = 0;
    // Post has to return while the first step is still held, because released is set after it. The
    // values are read in the step, before Take hands the table over.
    const std::uint64_t second =
        worker.Post(Job(table, {Q::Distance}), [&](std::vector<WayStatisticsWorker::Task>& done, const auto&) {
            tables = done.size();
            if (done[0].table.IsComputed(Q::Distance))
                lastDistance = done[0].table.GetValue(done[0].table.GetRowCount() - 1, Q::Distance);
        });
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    std::vector<WayStatisticsWorker::Task> done;
    ASSERT_TRUE(worker.Take(second, done, true));
    EXPECT_FALSE(worker.Take(first, done, true));
    EXPECT_TRUE(stopSeen);
    EXPECT_EQ(tables, 1u);
    EXPECT_EQ(lastDistance, expected.GetValue(expected.GetRowCount() - 1, Q::Distance));
}

TEST(WayStatisticsWorker, EndsWithAJobUnderWay)
{
    const Route route = LongWay(50'000);
    WayStatistics table;
    table.Build(MetaItem::OfRoute(const_cast<Route*>(&route)), GeodesyMethod::Ellipsoid, false, 5.0, 0.0);
    Notices notices;
    {
        WayStatisticsWorker worker([&](std::uint64_t ticket) { notices.Add(ticket); });
        worker.Post(Job(table, {Q::Gradient, Q::AverageSpeed1km}));
    }
    // The thread has ended: nothing can be announced any more.
    std::lock_guard lock(notices.mutex);
    // The ticket is there if the job finished before the worker was destroyed, and missing if it
    // was broken off.
    EXPECT_LE(notices.tickets.size(), 1u);
}
