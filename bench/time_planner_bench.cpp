// Planning a long track with pauses near many waypoints: every point past the
// pause interval asks whether a waypoint lies near it.
#include "geo/calc/TimePlannerSettings.h"
#include "geo/model/MetaItem.h"
#include "geo/model/Track.h"
#include "geo/model/Wpts.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace {

// A wandering track of points about 5 m apart, and waypoints spread over its
// area, one in ten of them right on the track.
void MakeWay(std::size_t points, std::size_t waypoints, Track& track, Wpts& interest)
{
    std::mt19937 random(4711);
    std::uniform_real_distribution<double> jitter(-1.0, 1.0);
    auto seg = std::make_unique<TrkSeg>();
    double lat = 47.0;
    double lon = 8.0;
    double heading = 0.3;
    for (std::size_t i = 0; i < points; ++i) {
        auto p = std::make_unique<Waypoint>();
        heading += 0.02 * jitter(random);
        lat += 5.0 * std::cos(heading) / 111'200.0;
        lon += 5.0 * std::sin(heading) / (111'200.0 * std::cos(lat * 3.14159265358979 / 180.0));
        p->lat = lat;
        p->lon = lon;
        p->elevation = 500.0 + 100.0 * std::sin(static_cast<double>(i) / 500.0);
        seg->Append(std::move(p));
    }
    for (std::size_t i = 0; i < waypoints; ++i) {
        auto w = std::make_unique<Waypoint>();
        if (i % 10 == 0) {
            const Waypoint* on = (*seg)[(i * 7919) % points];
            w->lat = on->lat;
            w->lon = on->lon;
        } else {
            w->lat = 47.0 + 2.0 * jitter(random);
            w->lon = 8.0 + 3.0 * jitter(random);
        }
        interest.Append(std::move(w));
    }
    track.Append(std::move(seg));
}

void BM_PlanWithPointPauses(benchmark::State& state)
{
    Track track;
    Wpts interest;
    MakeWay(100'000, 1'000, track, interest);
    TimePlannerSettings plan;
    plan.startTime = 1'700'000'000;
    plan.speed = 4.0;
    plan.pointRests = true;
    plan.pointPause = 300.0;
    plan.pointProximity = 100.0;
    plan.pointInterval = 0.0;
    plan.periodicRests = true;
    plan.restPause = 600.0;
    plan.restDistance = 10'000.0;
    std::vector<std::int64_t> times;
    for (auto _ : state) {
        benchmark::DoNotOptimize(plan.PlanTimes(times, MetaItem::OfTrack(&track), interest, {}));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlanWithPointPauses)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
