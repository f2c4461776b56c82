#pragma once

// Running gpsbabel, the outside reference the filter tests compare with,
// and the files they hand it.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kvtest {

inline bool HaveGpsbabel()
{
    static const bool found = std::system("gpsbabel -V >/dev/null 2>&1") == 0;
    return found;
}

#define KV_REQUIRE_GPSBABEL()                                                                             \
    if (!kvtest::HaveGpsbabel())                                                                          \
    GTEST_SKIP() << "gpsbabel is not installed (apt-get install gpsbabel): exchange with it not checked"

// Runs gpsbabel with the arguments in UTC; its standard output, or
// nothing (and a test failure) when it fails.
inline std::string RunGpsbabel(const std::string& arguments)
{
    const std::string command = "TZ=UTC gpsbabel " + arguments + " 2>/dev/null";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char block[4096];
        std::size_t got = 0;
        while ((got = std::fread(block, 1, sizeof block, pipe)) > 0)
            output.append(block, got);
        const int status = pclose(pipe);
        EXPECT_EQ(status, 0) << command;
    } else {
        ADD_FAILURE() << "cannot run " << command;
    }
    return output;
}

// The rows of a unicsv text, split at commas, the header row first.
inline std::vector<std::vector<std::string>> SplitCsv(const std::string& text)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> row;
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = line.find(',', start);
            row.push_back(line.substr(start, comma - start));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        rows.push_back(row);
    }
    return rows;
}

// The column of that name in the header row; -1 when there is none.
inline int CsvColumn(const std::vector<std::vector<std::string>>& rows, const std::string& name)
{
    if (rows.empty())
        return -1;
    for (std::size_t i = 0; i < rows[0].size(); ++i) {
        if (rows[0][i] == name)
            return static_cast<int>(i);
    }
    return -1;
}

// The GPX that the exchange tests give gpsbabel: one track of three points a
// minute apart from 2015-06-01T10:00:00Z, at 400, 402.5 and 405 m, with
// heart rates 120 and 130 on the first two; some 269 m long.
inline std::string ThreePointTrackGpx()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
           "xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v1\">\n"
           "<trk><name>Run</name><trkseg>\n"
           "<trkpt lat=\"47.000000\" lon=\"8.000000\"><ele>400</ele><time>2015-06-01T10:00:00Z</time>"
           "<extensions><gpxtpx:TrackPointExtension><gpxtpx:hr>120</gpxtpx:hr></gpxtpx:TrackPointExtension>"
           "</extensions></trkpt>\n"
           "<trkpt lat=\"47.001000\" lon=\"8.001000\"><ele>402.5</ele><time>2015-06-01T10:01:00Z</time>"
           "<extensions><gpxtpx:TrackPointExtension><gpxtpx:hr>130</gpxtpx:hr></gpxtpx:TrackPointExtension>"
           "</extensions></trkpt>\n"
           "<trkpt lat=\"47.002000\" lon=\"8.002000\"><ele>405</ele><time>2015-06-01T10:02:00Z</time></trkpt>\n"
           "</trkseg></trk></gpx>\n";
}

} // namespace kvtest
