// The main of the benchmarks that draw with Qt or build windows: an
// offscreen application around Google Benchmark's runner, numbers read and
// written in the "C" locale.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <clocale>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
