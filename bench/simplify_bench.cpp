// Cost of simplifying a long recorded track to 1,000 points (maximum-points
// form, run directly as the course wizard runs it, without a view).
#include "app/core/CmdSimplify.h"
#include "geo/model/Track.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

namespace {

// Times one simplification per iteration on a synthetic track that is rebuilt with the clock
// stopped, since the command changes the track it is given. The fixed seed makes every iteration
// work on the same points.
std::unique_ptr<Track> MakeTrack(std::size_t points)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(-1.0, 1.0);
    auto track = std::make_unique<Track>();
    auto segment = std::make_unique<TrkSeg>();
    double lat = 47.0;
    double lon = 8.0;
    double heading = 0.3;
    for (std::size_t i = 0; i < points; ++i) {
        // The heading drifts by at most 0.05 radians a point, so the line bends smoothly like a
        // recorded one.
        heading += 0.05 * jitter(random);
        // Steps are 5 m, turned into degrees: heading 0 is due north and adds 5 / 111200, about
        // 0.000045 degrees of latitude.
        lat += 5.0 * std::cos(heading) / 111200.0;
        lon += 5.0 * std::sin(heading) / 75000.0;
        auto p = std::make_unique<Waypoint>();
        p->lat = lat;
        p->lon = lon;
        segment->Append(std::move(p));
    }
    track->Append(std::move(segment));
    return track;
}

void BM_SimplifyTo1000(benchmark::State& state)
{
    const std::size_t points = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Track> track = MakeTrack(points);
        CmdSimplify cmd(L"Simplify", nullptr, MetaItem::OfTrack(track.get()), std::uint64_t{1000});
        state.ResumeTiming();
        cmd.Do();
        benchmark::DoNotOptimize(track->CountPoints());
        state.PauseTiming();
        // Undo must come before the reset, as the command was built on the track's raw pointer.
        cmd.Undo();
        track.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SimplifyTo1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
