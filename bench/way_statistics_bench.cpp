// Cost of a full way statistics table (every quantity) of a long recorded track.
#include "geo/model/Track.h"
#include "geo/calc/WayStatistics.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>

namespace {

// A recorded ride: a point every second, about 5 m apart with some jitter,
// rolling hills with sensor noise, a drifting heart rate, cadence and power,
// split into ten segments with short pauses.
Track MakeRecordedTrack(std::size_t points)
{
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> jitter(-1.0, 1.0);
    Track track;
    const std::size_t segments = 10;
    double lat = 47.0;
    double lon = 8.0;
    double heading = 0.3;
    double along = 0.0;
    std::int64_t time = 1'600'000'000;
    for (std::size_t s = 0; s < segments; ++s) {
        auto seg = std::make_unique<TrkSeg>();
        const std::size_t count = points / segments;
        seg->SetSize(count);
        for (std::size_t i = 0; i < count; ++i) {
            const double step = 5.0 + jitter(random);
            heading += 0.02 * jitter(random);
            lat += step * std::cos(heading) / 111'200.0;
            lon += step * std::sin(heading) / (111'200.0 * std::cos(lat * 3.14159265358979 / 180.0));
            along += step;
            Waypoint* p = (*seg)[i];
            p->lat = lat;
            p->lon = lon;
            p->time = time++;
            p->elevation = 600.0 + 150.0 * std::sin(along / 4000.0) + 40.0 * std::sin(along / 700.0) + jitter(random);
            p->heartRate = static_cast<std::int16_t>(135.0 + 20.0 * std::sin(along / 3000.0) + 3.0 * jitter(random));
            p->cadence = static_cast<std::int16_t>(85.0 + 5.0 * jitter(random));
            p->power = static_cast<std::int16_t>(200.0 + 60.0 * std::sin(along / 2500.0) + 20.0 * jitter(random));
        }
        track.Append(std::move(seg));
        time += 300;
    }
    return track;
}

void ComputeAll(WayStatistics& stats, Track& track)
{
    // The views' defaults: ellipsoid, segments joined, 5 m threshold, 100 m smoothing.
    stats.Build(MetaItem::OfTrack(&track), GeodesyMethod::Ellipsoid, true, 5.0, 100.0);
    for (std::size_t q = 0; q < WayQuantityCount; ++q)
        stats.Compute(static_cast<WayQuantity>(q));
}

void AllWayQuantities(benchmark::State& state)
{
    Track track = MakeRecordedTrack(static_cast<std::size_t>(state.range(0)));
    {
        WayStatistics warmUp; // primes the allocator for both sizes alike
        ComputeAll(warmUp, track);
    }
    for (auto _ : state) {
        WayStatistics stats;
        ComputeAll(stats, track);
        benchmark::DoNotOptimize(stats.GetMaxGradient());
        benchmark::DoNotOptimize(stats.GetRows().back()[WayQuantity::Gradient]);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(AllWayQuantities)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // glibc hands blocks above its mmap threshold (at most 32 MB) back to the
    // kernel on every free, so the large run would pay the first touch of
    // hundreds of megabytes of fresh pages in each iteration while the small
    // one reuses its heap. Keeping every block on the heap measures both
    // sizes alike: the computation, not the page faults.
    mallopt(M_MMAP_THRESHOLD, std::numeric_limits<int>::max());
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
