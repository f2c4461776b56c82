// Cost of a position as text through each built-in format, as the lists,
// the status bar and the CSV copy of many points pay it.
#include "geo/calc/CoordinateText.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

namespace {

// The format row is the argument; positions move by about a metre so that
// every call rounds other digits.
void FormatLatLonRow(benchmark::State& state)
{
    const LatLonFormat& format = GetLatLonFormat(static_cast<int>(state.range(0)));
    const std::wstring name = format.name;
    state.SetLabel(std::string(name.begin(), name.end()));
    double latitude = 47.0;
    double longitude = 8.0;
    std::size_t length = 0;
    for (auto _ : state) {
        length += FormatLatLon(latitude, longitude, false, format.latitudeFormat, format.longitudeFormat).size();
        latitude += 1.1e-5;
        longitude += 1.3e-5;
        if (latitude > 80.0)
            latitude = -80.0;
        if (longitude > 179.0)
            longitude = -179.0;
    }
    benchmark::DoNotOptimize(length);
    state.SetItemsProcessed(state.iterations());
}
// Row 0 is the default template "%H%D %m".
BENCHMARK(FormatLatLonRow)->DenseRange(0, 12)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
