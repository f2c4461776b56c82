// Cost of copying, assigning and walking large ways.
#include "geo/model/MetaItem.h"
#include "geo/model/MetaIterator.h"
#include "geo/model/PointsSummary.h"
#include "geo/model/ProjectContent.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

Track MakeTrack(std::size_t points, std::size_t segments)
{
    Track track;
    for (std::size_t s = 0; s < segments; ++s) {
        auto seg = std::make_unique<TrkSeg>();
        seg->SetSize(points / segments);
        for (std::size_t i = 0; i < seg->size(); ++i) {
            Waypoint* p = (*seg)[i];
            p->lat = 47.0 + 1e-5 * static_cast<double>(i);
            p->lon = 8.0;
            p->elevation = 400.0;
            p->time = 1'500'000'000 + static_cast<std::int64_t>(i);
        }
        track.Append(std::move(seg));
    }
    return track;
}

void TrackCopy(benchmark::State& state)
{
    const Track track = MakeTrack(static_cast<std::size_t>(state.range(0)), 10);
    for (auto _ : state) {
        Track copy(track);
        benchmark::DoNotOptimize(copy.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(TrackCopy)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Same shape: assigns in place, no allocation.
void TrackAssignSameShape(benchmark::State& state)
{
    const Track track = MakeTrack(static_cast<std::size_t>(state.range(0)), 10);
    Track target = MakeTrack(static_cast<std::size_t>(state.range(0)), 10);
    for (auto _ : state) {
        target = track;
        benchmark::DoNotOptimize(target.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(TrackAssignSameShape)->Arg(100'000)->Unit(benchmark::kMillisecond);

void WalkProject(benchmark::State& state)
{
    ProjectContent project;
    for (int t = 0; t < 10; ++t)
        project.tracks.Append(std::make_unique<Track>(MakeTrack(static_cast<std::size_t>(state.range(0)) / 10, 4)));
    for (auto _ : state) {
        MetaItemIterator it(MetaItem::Project(&project));
        double sum = 0;
        while (it.Next())
            sum += it.GetWaypoint()->lat;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(WalkProject)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The copy of a segment's points the project tree hands to its worker
// thread, made on the window's thread (a new vector each time, as there).
void CopySegmentForSummary(benchmark::State& state)
{
    const Track track = MakeTrack(static_cast<std::size_t>(state.range(0)), 1);
    for (auto _ : state) {
        std::vector<SummaryPoint> points;
        CopySummaryPoints(*track[0], points);
        benchmark::DoNotOptimize(points.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(CopySegmentForSummary)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// What the machine itself gives for the same amount of point memory: one
// memcpy of as many bytes as the points take, and a pass that reads one
// double of each point-sized record. Their growth from 100k to 1M is the
// growth of the cache and memory this machine has, the floor for the point
// benchmarks above.
void BareCopy(benchmark::State& state)
{
    const std::size_t bytes = static_cast<std::size_t>(state.range(0)) * sizeof(Waypoint);
    std::vector<char> from(bytes, 1);
    std::vector<char> to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BareCopy)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BareWalk(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<Waypoint> points(count);
    for (std::size_t i = 0; i < count; ++i)
        points[i].lat = static_cast<double>(i);
    for (auto _ : state) {
        double sum = 0;
        for (const Waypoint& p : points)
            sum += p.lat;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BareWalk)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
