// srtm_lookup DIR N: answers N random positions over the height files of
// DIR through Srtm3Local and prints "<ns> ns per lookup" for a first (warm)
// pass and for a second one; the last line is the figure.
#include "services/elevation/SrtmLocal.h"

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

double ThreadCpuNs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: srtm_lookup DIR N\n");
        return 2;
    }
    const std::string dir = argv[1];
    const long count = std::atol(argv[2]);
    // The tiles of the folder, by their names (N47E008.hgt).
    std::vector<std::pair<int, int>> tiles;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.size() != 11)
            continue;
        int lat = std::atoi(name.substr(1, 2).c_str());
        int lon = std::atoi(name.substr(4, 3).c_str());
        if (name[0] == 'S' || name[0] == 's')
            lat = -lat;
        if (name[3] == 'W' || name[3] == 'w')
            lon = -lon;
        tiles.emplace_back(lat, lon);
    }
    Srtm3Local source(std::wstring(dir.begin(), dir.end()));
    if (tiles.empty() || !source.IsAvailable() || count <= 0) {
        std::fprintf(stderr, "no SRTM3 tiles in %s\n", dir.c_str());
        return 1;
    }
    std::mt19937_64 random(1201);
    std::uniform_real_distribution<double> fraction(0.0, 0.999);
    std::uniform_int_distribution<std::size_t> pick(0, tiles.size() - 1);
    std::vector<std::pair<double, double>> positions(static_cast<std::size_t>(count));
    for (auto& p : positions) {
        const auto& tile = tiles[pick(random)];
        p = {tile.first + fraction(random), tile.second + fraction(random)};
    }
    for (int pass = 0; pass < 2; ++pass) {
        double sum = 0;
        long answered = 0;
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadCpuNs();
        for (const auto& [lat, lon] : positions) {
            double elevation = 0;
            if (source.GetElevation(elevation, lat, lon)) {
                sum += elevation;
                ++answered;
            }
        }
        const auto ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        const double cpu = ThreadCpuNs() - cpuStart;
        // The thread's processor time beside the wall time: on a busy machine
        // the wall time also counts the turns of other programs.
        std::printf("%.1f ns per lookup (processor %.1f ns; %ld answered, sum %.0f)\n", ns / static_cast<double>(count),
                    cpu / static_cast<double>(count), answered, sum);
    }
    return 0;
}
