// The main of the benchmarks that draw with Qt or build windows: an
// offscreen application around Google Benchmark's runner, numbers read and
// written in the "C" locale.
#include "BenchShared.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <clocale>
#include <utility>
#include <vector>

namespace {
std::vector<std::function<void()>>& Cleanups()
{
    static std::vector<std::function<void()>> cleanups;
    return cleanups;
}
} // namespace

void AtBenchmarkEnd(std::function<void()> cleanup)
{
    Cleanups().push_back(std::move(cleanup));
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    while (!Cleanups().empty()) {
        const std::function<void()> cleanup = std::move(Cleanups().back());
        Cleanups().pop_back();
        cleanup();
    }
    return 0;
}
