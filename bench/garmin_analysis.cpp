// garmin_analysis MAP
// Runs the map analysis window's defined element list (the type counts of
// every object of every level of every tile, with their names) over a map
// specification and prints the report; the time goes to standard error.
#include "garmintools/maptools/GarminMapAnalysis.h"

#include "geo/base/TextConvert.h"
#include "platform/files/PathBytes.h"

#include <chrono>
#include <cstdio>
#include <ctime>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: garmin_analysis MAP\n");
        return 2;
    }
    GarminMapAnalysis::Paths paths;
    paths.mapField = PathToWide(argv[1]);
    paths.mode = AnalysisTypMode::BuiltIn;
    MapAnalysisHost host;
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    const std::wstring report = GarminMapAnalysis::ListElements(paths, false, host);
    const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string text = WideToUtf8(report);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fprintf(stderr, "time: %.3f s (cpu %.3f s)\n", seconds, cpu);
    return report.find(L"Unable to open map") == std::wstring::npos ? 0 : 1;
}
