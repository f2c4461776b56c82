// Exchange with another GPX implementation: files written by gpsbabel are
// read here, and files written here are read by gpsbabel.
#include "FilterTestSupport.h"
#include "GpxTestData.h"

#include "filters/gpx/FilterGPX.h"
#include "filters/core/FilterTime.h"
#include "geo/model/ProjectContent.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Asks gpsbabel for its version and discards all output. The shell returns a non-zero status when
// it cannot find the command, so only an installed gpsbabel that runs gives 0.
bool HaveGpsbabel()
{
    return std::system("gpsbabel -V >/dev/null 2>&1") == 0;
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in. Inside a
// helper it would leave the helper alone and the test would go on. It belongs at the start of a
// test body, before any work is done.
#define REQUIRE_GPSBABEL()                                                                                 \
    if (!HaveGpsbabel())                                                                                   \
    GTEST_SKIP() << "gpsbabel is not installed (apt-get install gpsbabel): GPX exchange with it not checked"

// Runs gpsbabel with the arguments; true when it succeeds.
bool RunGpsbabel(const std::string& arguments)
{
    // The shell splits the arguments, so a path among them must hold no blanks. Error output is
    // joined to standard output and so appears in the test's log.
    const std::string command = "gpsbabel " + arguments + " 2>&1";
    const int status = std::system(command.c_str());
    // A failure is recorded here with the whole command, and the result is returned as well, so
    // that a caller can stop with ASSERT_TRUE before it reads an output file that was never made.
    EXPECT_EQ(status, 0) << command;
    return status == 0;
}

// Gives the same text as the "%.8f" in the gpsbabel style below, so coordinates can be compared as
// strings: 8.987654321 becomes "8.98765432".
std::string Fixed8(double value)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 8);
    // to_chars writes no terminating zero, so the string ends where result.ptr points.
    return std::string(text, result.ptr);
}

// The checks shared by both GPX versions: one waypoint, and one track with one segment of two
// points. The values are compared exactly, since a decimal such as 47.1 must read to the same
// double as the literal here. A failed ASSERT leaves this function only, not the calling test.
void ExpectGpsbabelTrack(const ProjectContent& content, const char* what)
{
    SCOPED_TRACE(what);
    ASSERT_EQ(content.waypoints.size(), 1u);
    const Waypoint& w = *content.waypoints[0];
    EXPECT_EQ(w.name, L"A & B <x>");
    EXPECT_EQ(w.lat, 47.5);
    EXPECT_EQ(w.lon, 8.25);
    EXPECT_EQ(w.elevation, 412.5);
    ASSERT_EQ(content.tracks.size(), 1u);
    ASSERT_EQ(content.tracks[0]->size(), 1u);
    const TrkSeg& segment = *(*content.tracks[0])[0];
    ASSERT_EQ(segment.size(), 2u);
    EXPECT_EQ(segment[0]->heartRate, 120);
    EXPECT_EQ(segment[1]->heartRate, 130);
    EXPECT_EQ(segment[0]->time, ParseIso8601Time("2015-06-01T10:00:00Z"));
    EXPECT_EQ(segment[1]->time, ParseIso8601Time("2015-06-01T10:01:00Z"));
    EXPECT_EQ(segment[0]->lat, 47.1);
    EXPECT_EQ(segment[1]->lon, 8.2);
    EXPECT_EQ(segment[1]->elevation, 501.0);
}

} // namespace

// Has gpsbabel write the same data twice, once as GPX 1.1 and once as GPX 1.0, and puts both files
// through the same import checks.
TEST(GpxInterop, ReadsGpx10And11WrittenByGpsbabel)
{
    REQUIRE_GPSBABEL();
    kvtest::TempDir dir;

    // GPX 1.1 with Garmin extensions that gpsbabel writes from its own data.
    kvtest::WriteFile(dir.File("track.csv"), "lat,lon,alt,date,time,heartrate,cadence\n"
                                             "47.1,8.1,500,2015/06/01,10:00:00,120,80\n"
                                             "47.2,8.2,501,2015/06/01,10:01:00,130,81\n");
    // The name holds &, < and >, which have to be escaped in XML, so it also checks that the
    // entities are decoded again.
    kvtest::WriteFile(dir.File("waypoint.csv"), "lat,lon,alt,name\n47.5,8.25,412.5,\"A & B <x>\"\n");
    // gpsbabel works through its options from left to right. The first table is read as waypoints
    // and turned into a track, and "del" drops those waypoints. The second table is read after
    // that filter, so its point stays a waypoint. With utc=0 the times count as UTC and do not
    // depend on the machine's time zone.
    ASSERT_TRUE(RunGpsbabel("-i unicsv,utc=0 -f " + dir.File("track.csv") + " -x transform,trk=wpt,del -i unicsv -f " +
                            dir.File("waypoint.csv") + " -o gpx,garminextensions -F " + dir.File("g11.gpx")));

    // GPX 1.0 from a GPX 1.1 input whose track point extensions gpsbabel carries over.
    kvtest::WriteFile(dir.File("in.gpx"),
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
                      "xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v1\">\n"
                      "<wpt lat=\"47.5\" lon=\"8.25\"><ele>412.5</ele><name>A &amp; B &lt;x&gt;</name></wpt>\n"
                      "<trk><name>Run</name><trkseg>\n"
                      "<trkpt lat=\"47.1\" lon=\"8.1\"><ele>500</ele><time>2015-06-01T10:00:00Z</time><extensions>"
                      "<gpxtpx:TrackPointExtension><gpxtpx:hr>120</gpxtpx:hr></gpxtpx:TrackPointExtension>"
                      "</extensions></trkpt>\n"
                      "<trkpt lat=\"47.2\" lon=\"8.2\"><ele>501</ele><time>2015-06-01T10:01:00Z</time><extensions>"
                      "<gpxtpx:TrackPointExtension><gpxtpx:hr>130</gpxtpx:hr></gpxtpx:TrackPointExtension>"
                      "</extensions></trkpt>\n"
                      "</trkseg></trk></gpx>\n");
    ASSERT_TRUE(RunGpsbabel("-i gpx -f " + dir.File("in.gpx") + " -o gpx,gpxver=1.0 -F " + dir.File("g10.gpx")));

    const std::string g11 = kvtest::ReadFileBytes(dir.File("g11.gpx"));
    const std::string g10 = kvtest::ReadFileBytes(dir.File("g10.gpx"));
    // Makes sure that gpsbabel wrote the versions and the heart rate element this test is about.
    // Without these checks a different output format could go unnoticed or show up as a puzzling
    // import failure.
    ASSERT_NE(g11.find("version=\"1.1\""), std::string::npos) << g11;
    ASSERT_NE(g11.find("<gpxtpx:hr>120</gpxtpx:hr>"), std::string::npos) << g11;
    ASSERT_NE(g10.find("version=\"1.0\""), std::string::npos) << g10;
    ASSERT_NE(g10.find("http://www.topografix.com/GPX/1/0"), std::string::npos) << g10;

    for (const char* name : {"g11.gpx", "g10.gpx"}) {
        FilterGPX filter;
        EXPECT_TRUE(filter.Probe(dir.WideFile(name).c_str())) << name;
        ProjectContent content;
        ASSERT_TRUE(filter.Import(dir.WideFile(name).c_str(), &content)) << name << ": " << filter.GetLastError();
        ExpectGpsbabelTrack(content, name);
    }
}

// The other direction: a project is exported, gpsbabel turns the file into a table with one line
// per point, and each line is compared with the point of the same name.
TEST(GpxInterop, GpsbabelReadsOurExport)
{
    REQUIRE_GPSBABEL();
    kvtest::TempDir dir;

    ProjectContent content;
    content.name = L"Interop";
    // Nine decimals, one more than the table shows, so the last digit compared is a rounded one:
    // 47.123456789 must appear as 47.12345679.
    Waypoint* w = kvtest::AddPoint(content.waypoints, 47.123456789, 8.987654321);
    w->name = L"A & B <x>";
    w->elevation = 412.25;
    // 2015-06-01T10:00:00Z in seconds since the start of 1970.
    w->time = 1433152800;
    w->symbol = 3;
    w->displayMode = 1;
    // This point has neither time nor elevation, to check how missing values come through.
    Waypoint* w2 = kvtest::AddPoint(content.waypoints, -33.86882, 151.20929);
    w2->name = L"Sydney";
    w2->comment = L"harbour";

    auto route = std::make_unique<Route>();
    route->name = L"Red route";
    // The table has no column for colours, line types or visibility. They only have to leave the
    // file readable for gpsbabel.
    route->colour = 0x0000FF;
    Waypoint* r1 = kvtest::AddPoint(*route, 46.5, 7.5);
    r1->name = L"R start";
    r1->elevation = 1000;
    Waypoint* r2 = kvtest::AddPoint(*route, 46.6, 7.6);
    r2->name = L"R end";
    r2->time = 1433152900;
    content.routes.Append(std::move(route));

    auto track = std::make_unique<Track>();
    track->name = L"Ride";
    track->colour = 0x123456;
    auto segment = std::make_unique<TrkSeg>();
    // Every point gets its own values, so that points mixed up in the exchange are noticed. The
    // last one, T2, has elevation 502.125, heart rate 130 and a time 120 seconds after the first.
    for (int i = 0; i < 3; ++i) {
        Waypoint* p = kvtest::AddPoint(*segment, 47.0 + i * 0.0012345, 8.0 - i * 0.0054321);
        p->name = L"T" + std::to_wstring(i);
        p->elevation = 500.125 + i;
        p->time = 1433152800 + 60 * i;
        p->heartRate = static_cast<std::int16_t>(120 + 5 * i);
        p->cadence = static_cast<std::int16_t>(80 + i);
        p->power = static_cast<std::int16_t>(210 + i);
        p->temperature = 18.5 + i;
    }
    track->Append(std::move(segment));
    content.tracks.Append(std::move(track));

    FilterGPX filter;
    ASSERT_TRUE(filter.Export(dir.WideFile("ours.gpx").c_str(), &content));

    // gpsbabel lists every point with its own formatting of the values.
    kvtest::WriteFile(dir.File("style.txt"), "FIELD_DELIMITER TAB\n"
                                             "RECORD_DELIMITER NEWLINE\n"
                                             "BADCHARS TAB\n"
                                             "IFIELD SHORTNAME, \"\", \"%s\"\n"
                                             "IFIELD LAT_DECIMAL, \"\", \"%.8f\"\n"
                                             "IFIELD LON_DECIMAL, \"\", \"%.8f\"\n"
                                             "IFIELD ALT_METERS, \"\", \"%.3f\"\n"
                                             "IFIELD ISO_TIME, \"\", \"%s\"\n"
                                             "IFIELD HEART_RATE, \"\", \"%d\"\n"
                                             "IFIELD CADENCE, \"\", \"%d\"\n");
    // The table lists waypoints, so track points and route points are first turned into waypoints.
    // "del" removes the tracks and routes they came from.
    ASSERT_TRUE(RunGpsbabel("-i gpx -f " + dir.File("ours.gpx") +
                            " -x transform,wpt=trk,del -x transform,wpt=rte,del -o xcsv,style=" + dir.File("style.txt") +
                            " -F " + dir.File("out.tsv")));

    // Lines are found by name, because the transforms need not keep the order of the project. This
    // requires a different name for every point: a repeated one would overwrite a row and make the
    // count below fail.
    std::map<std::wstring, std::vector<std::string>> rows;
    std::istringstream lines(kvtest::ReadFileBytes(dir.File("out.tsv")));
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        // An empty field between two tabs is kept, but getline yields nothing after a final tab.
        // The last column is a number and never empty, so a full line gives 7 fields.
        for (std::string field; std::getline(split, field, '\t');)
            fields.push_back(field);
        ASSERT_EQ(fields.size(), 7u) << line;
        rows[Utf8ToWide(fields[0])] = fields;
    }

    std::vector<const Waypoint*> points(content.waypoints.begin(), content.waypoints.end());
    points.insert(points.end(), content.routes[0]->begin(), content.routes[0]->end());
    points.insert(points.end(), (*content.tracks[0])[0]->begin(), (*content.tracks[0])[0]->end());
    // Two waypoints, two route points and three track points make 7 rows.
    EXPECT_EQ(rows.size(), points.size());
    for (const Waypoint* p : points) {
        SCOPED_TRACE(WideToUtf8(p->name.Str()));
        const auto row = rows.find(p->name);
        ASSERT_NE(row, rows.end());
        const std::vector<std::string>& f = row->second;
        EXPECT_EQ(f[1], Fixed8(p->lat));
        EXPECT_EQ(f[2], Fixed8(p->lon));
        if (p->HasElevation()) {
            double elevation = 0;
            std::from_chars(f[3].data(), f[3].data() + f[3].size(), elevation);
            // The table shows three decimals, so the printed value may differ by half of the last
            // one.
            EXPECT_NEAR(elevation, p->elevation, 0.0005);
        }
        // gpsbabel shows a missing time as the start of 1970.
        EXPECT_EQ(f[4], FormatIso8601Time(p->time));
        EXPECT_EQ(f[5], std::to_string(p->heartRate));
        // A missing cadence is -1 in a Waypoint, and gpsbabel prints 0 for it. A missing heart
        // rate is 0 on both sides and needs no such step.
        EXPECT_EQ(f[6], std::to_string(p->cadence == -1 ? 0 : p->cadence));
    }
}
