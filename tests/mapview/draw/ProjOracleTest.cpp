// Compares the server's projection with PROJ's own command-line tool.
#include "mapview/draw/ProjMapServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Runs "proj -f %.6f <args>" on the positions; empty when the tool is missing.
std::vector<std::pair<double, double>> RunProj(const std::string& args,
                                               const std::vector<std::pair<double, double>>& positions)
{
    // The stream writes six significant digits by default, so a position with more, say 151.20001,
    // would reach the tool as 151.2.
    std::ostringstream command;
    command << "printf '";
    for (const auto& [lon, lat] : positions)
        command << lon << ' ' << lat << "\\n";
    // The shell's printf turns each backslash-n pair into a line break, giving proj one position a
    // line. With stderr dropped, a missing tool just yields no output.
    command << "' | proj -f %.6f " << args << " 2>/dev/null";
    std::vector<std::pair<double, double>> out;
    FILE* pipe = popen(command.str().c_str(), "r");
    if (pipe == nullptr)
        return out;
    char line[256];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        double x = 0.0, y = 0.0;
        // A line that does not hold two numbers is skipped, which leaves the result shorter than
        // the input.
        if (std::sscanf(line, "%lf %lf", &x, &y) == 2)
            out.emplace_back(x, y);
    }
    pclose(pipe);
    return out;
}

TEST(ProjOracle, ForwardMatchesTheProjTool)
{
    const std::vector<std::pair<double, double>> positions = {
        {10, 50}, {-73.98, 40.75}, {151.2, -33.87}, {0, 0}, {-179.5, 70}, {179.5, -60}, {44.9, 1.5}};
    // With +over longitudes stay unwrapped: 179.5 lies 269.5 degrees east of lon_0=-90. The
    // Robinson text lacks it, so -179.5, 189.5 degrees west of 10, wraps to 170.5 east.
    const std::string projections[] = {
        "+proj=eqc +ellps=WGS84 +over +lat_0=0 +lon_0=-90",
        "+proj=merc +ellps=WGS84 +over +lon_0=0",
        "+proj=moll +ellps=WGS84 +over +lon_0=0",
        "+proj=robin +ellps=WGS84 +lon_0=10",
    };
    for (const std::string& text : projections) {
        const auto expected = RunProj(text, positions);
        if (expected.empty())
            GTEST_SKIP() << "the proj tool (package proj-bin) is not installed";
        // Results pair with positions by index, so one dropped line would shift all later pairs.
        ASSERT_EQ(expected.size(), positions.size()) << text;
        ProjMapServer server;
        // Widening character by character is enough because the texts are plain ASCII.
        ASSERT_TRUE(server.SetProjection(std::wstring(text.begin(), text.end()).c_str(), -180, 180, -90, 90));
        for (std::size_t i = 0; i < positions.size(); ++i) {
            double x = 0.0, y = 0.0;
            ASSERT_TRUE(server.Forward(positions[i].first, positions[i].second, &x, &y)) << text;
            EXPECT_NEAR(x, expected[i].first, 1e-5) << text << " at " << positions[i].first;
            EXPECT_NEAR(y, expected[i].second, 1e-5) << text << " at " << positions[i].first;
            double lon = 0.0, lat = 0.0;
            // The inverse takes the server's own unrounded x and y, so this checks the round trip
            // without the tool.
            ASSERT_TRUE(server.Inverse(x, y, &lon, &lat));
            // Robinson's inverse is iterative: only close.
            EXPECT_NEAR(lon, positions[i].first, 1e-4) << text;
            EXPECT_NEAR(lat, positions[i].second, 1e-4) << text;
        }
    }
}

} // namespace
