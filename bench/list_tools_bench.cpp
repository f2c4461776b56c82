// The list tools of the project tree and the points list on big projects:
// sorting 1,000 routes by their total distance, the CSV text of 100,000
// points list rows in the nine default columns, and the search for the
// smallest and largest elevation over 100,000 rows (a Ctrl + header click).
#include "geo/model/ProjectContent.h"
#include "ui/core/CsvText.h"
#include "ui/core/PointRowOrder.h"
#include "ui/core/ProjectTreeSort.h"
#include "ui/core/PtsFields.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>

namespace {

constexpr std::int64_t Start = 1'600'000'000;

// A way of the given number of points about 5 m apart, a point a second,
// with elevations (every tenth missing).
template <class List>
void FillWay(List& way, std::size_t points, std::mt19937& random)
{
    std::uniform_real_distribution<double> jitter(-1.0, 1.0);
    double lat = 47.0 + jitter(random);
    double lon = 8.0 + jitter(random);
    for (std::size_t i = 0; i < points; ++i) {
        auto p = std::make_unique<Waypoint>();
        lat += (5.0 + jitter(random)) / 111'200.0;
        lon += jitter(random) / 75'000.0;
        p->lat = lat;
        p->lon = lon;
        p->time = Start + static_cast<std::int64_t>(i);
        p->elevation = i % 10 == 3 ? NoValue : 500.0 + 50.0 * std::sin(static_cast<double>(i) / 300.0);
        way.Append(std::move(p));
    }
}

void SortThousandRoutes(benchmark::State& state)
{
    std::mt19937 random(7);
    ProjectContent project;
    std::uniform_int_distribution<int> length(20, 400);
    for (int r = 0; r < 1000; ++r) {
        auto route = std::make_unique<Route>();
        FillWay(*route, static_cast<std::size_t>(length(random)), random);
        project.routes.Append(std::move(route));
    }
    const MetaItem list = MetaItem::RouteList(&project.routes);
    ProjectTreeStatsOptions options;
    for (auto _ : state) {
        auto order = SortProjectTreeList(list, options, ProjectTreeColumnId::TotalDistance, false);
        benchmark::DoNotOptimize(order.data());
    }
}
BENCHMARK(SortThousandRoutes)->Unit(benchmark::kMillisecond);

// The listed track of 100,000 points.
struct BigList {
    BigList()
    {
        std::mt19937 random(11);
        auto segment = std::make_unique<TrkSeg>();
        FillWay(*segment, 100'000, random);
        track.Append(std::move(segment));
        cells.Build(MetaItem::OfTrack(&track), GeodesyMethod::Ellipsoid, true, 5.0);
    }
    Track track;
    PtsCells cells;
};

void CsvOfHundredThousandRows(benchmark::State& state)
{
    BigList list;
    const PtsCells::PointField* table = list.cells.GetActiveTable();
    for (auto _ : state) {
        CsvWriter csv(ExpandCsvSeparator(L"\\t"));
        for (int id : PtsCells::DefaultLayout)
            csv.AddField(table[id].title);
        csv.EndLine();
        for (std::size_t row = 0; row < list.cells.GetRowCount(); ++row) {
            for (int id : PtsCells::DefaultLayout) {
                std::wstring text = list.cells.FormatField(row, id);
                if (id >= 3)
                    text = LocaliseDecimalPoint(std::move(text), L',');
                csv.AddField(text);
            }
            csv.EndLine();
        }
        benchmark::DoNotOptimize(csv.GetText().data());
    }
}
BENCHMARK(CsvOfHundredThousandRows)->Unit(benchmark::kMillisecond);

void ExtremeSearchOverHundredThousandRows(benchmark::State& state)
{
    BigList list;
    constexpr int Elevation = 5;
    for (auto _ : state) {
        const PtsExtremeRows found = FindPtsExtremeRows(
            Elevation, list.cells.GetRowCount(), [&](std::size_t row) { return list.cells.FormatField(row, Elevation); });
        benchmark::DoNotOptimize(found.smallest);
    }
}
BENCHMARK(ExtremeSearchOverHundredThousandRows)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
