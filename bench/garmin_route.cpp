// Routes every pair of a CSV file on a Garmin map, one after the other on the
// calling thread, and prints one line per pair:
//
//     NUMBER STATUS LENGTH POINTS MS CPU_MS
//
// NUMBER counts the pairs from 1, STATUS is the router's (0 found, 1 memory,
// 2 no routing data, 3 no route, 4 cancelled), LENGTH the route's length in
// metres (the sum of the WGS 84 geodesic distances between consecutive
// points), POINTS its number of points, MS the time of the request and
// CPU_MS the processor time the request's thread spent on it (what a busy
// machine does not add to, unlike MS).
//
//     garmin_route MAP PAIRS.csv
//
// A line of PAIRS.csv: latitude, longitude, latitude, longitude and an
// optional profile: Car (the default), RacingBike, MoutainBike, CityBike or
// Pedestrian. Blank lines and lines starting with # are skipped.
#include "garmin/set/GarminMapSet.h"
#include "garmintools/router/CreatePathProfile.h"
#include "garmintools/router/GarminRouter.h"
#include "garmintools/router/GarminRouterListener.h"
#include "geo/base/Geodesy.h"
#include "platform/files/PathBytes.h"

#include <chrono>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The routing setting's number of a profile name; 0 when unknown.
int ProfileType(const std::string& name)
{
    static const char* const names[] = {"Car", "RacingBike", "MoutainBike", "CityBike", "Pedestrian"};
    for (int i = 0; i < 5; ++i)
        if (name == names[i])
            return i + 1;
    return 0;
}

std::string Trim(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// The processor time of the calling thread in ms.
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return 1000.0 * static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: garmin_route MAP PAIRS.csv\n");
        return 2;
    }
    GarminRouter router;
    GarminRouterListener listener(router);
    GarminMapSet map;
    map.AddListener(&listener);
    if (!map.Open(PathToWide(argv[1]), L"", false)) {
        std::fprintf(stderr, "%s: cannot be opened\n", argv[1]);
        return 1;
    }
    std::ifstream in(argv[2]);
    if (!in) {
        std::fprintf(stderr, "%s: cannot be read\n", argv[2]);
        return 1;
    }
    std::string line;
    int number = 0, lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        line = Trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::istringstream s(line);
        for (std::string field; std::getline(s, field, ',');)
            fields.push_back(Trim(field));
        double v[4];
        bool ok = fields.size() == 4 || fields.size() == 5;
        for (int i = 0; ok && i < 4; ++i) {
            char* end = nullptr;
            v[i] = std::strtod(fields[static_cast<std::size_t>(i)].c_str(), &end);
            ok = end && *end == '\0' && !fields[static_cast<std::size_t>(i)].empty();
        }
        const int type = fields.size() == 5 ? ProfileType(fields[4]) : 1;
        if (!ok || type == 0) {
            std::fprintf(stderr, "%s:%d: expected LAT,LON,LAT,LON[,PROFILE]\n", argv[2], lineNumber);
            return 1;
        }
        const std::unique_ptr<IPathProfile> profile = CreatePathProfile(type, 0);
        std::vector<GarminPosition> route;
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadCpuMs();
        const int status = router.FindRoute(*profile, GarminPosition{v[0], v[1]}, GarminPosition{v[2], v[3]}, route);
        const double cpuMs = ThreadCpuMs() - cpuStart;
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        double length = 0.0;
        for (std::size_t i = 1; i < route.size(); ++i)
            length += GeoDistance(route[i - 1].lon, route[i - 1].lat, route[i].lon, route[i].lat,
                GeodesyMethod::Ellipsoid);
        std::printf("%d %d %.1f %zu %.3f %.3f\n", ++number, status, length, route.size(), ms, cpuMs);
    }
    return 0;
}
