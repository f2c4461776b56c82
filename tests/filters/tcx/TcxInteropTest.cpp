// Exchange with gpsbabel: its activities are read here, and our courses by
// it; xmllint checks the form and GeodSolve the lap length.
#include "support/filters/core/FilterFiles.h"
#include "support/filters/core/Gpsbabel.h"

#include "filters/core/FilterTime.h"
#include "filters/tcx/FilterTCX.h"
#include "geo/model/ProjectContent.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t T0 = 1433152800;  // 2015-06-01T10:00:00Z

// The text is not null-terminated, so the string is built from the range up to the returned end.
// The value is rounded to the given decimals: 312.26 with one gives 312.3.
std::string Fixed(double value, int decimals)
{
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr);
}

// Reads the number at the start of the text and ignores what follows it, such as a closing tag.
// from_chars leaves the value alone when it finds no number, so the result is then NaN.
double Number(const std::string& text)
{
    double value = std::nan("");
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Random track points: anywhere on the world, seconds to an hour apart,
// elevations with one decimal (as gpsbabel writes them), heart rates or none.
std::vector<Waypoint> RandomPoints(unsigned seed, int count)
{
    // The fixed seed repeats the same points on each run. The draws share one generator, so adding
    // or reordering a draw below changes all later points.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> lat(-89.9, 89.9);
    std::uniform_real_distribution<double> lon(-179.9, 179.9);
    // Tenths of a metre: -100.0 to 8000.0 m.
    std::uniform_int_distribution<int> decimetres(-1000, 80000);
    std::uniform_int_distribution<int> step(1, 3600);
    std::uniform_int_distribution<int> pulse(0, 220);
    std::vector<Waypoint> points(static_cast<std::size_t>(count));
    std::int64_t time = T0 + seed;
    for (Waypoint& p : points) {
        p.lat = lat(random);
        p.lon = lon(random);
        p.elevation = decimetres(random) / 10.0;
        p.time = time;
        const int bpm = pulse(random);
        // Draws below 40 become 0, which stands for no heart rate, so tracks mix points with and
        // without one.
        p.heartRate = static_cast<std::int16_t>(bpm < 40 ? 0 : bpm);
        // Added after the point is filled, so the first point keeps T0 + seed. A step is at least
        // one second, which makes the times strictly increasing.
        time += step(random);
    }
    return points;
}

// Writes the points as one GPX track segment for gpsbabel. Nine decimals of a degree are two more
// than gpsbabel writes to its activity, so this step adds next to nothing to the rounding that the
// test has to allow.
std::string TrackGpx(const std::vector<Waypoint>& points)
{
    std::string gpx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
                      "xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v1\">\n"
                      "<trk><name>random</name><trkseg>\n";
    for (const Waypoint& p : points) {
        gpx += "<trkpt lat=\"" + Fixed(p.lat, 9) + "\" lon=\"" + Fixed(p.lon, 9) + "\"><ele>" + Fixed(p.elevation, 1) +
               "</ele><time>" + FormatIso8601Time(p.time) + "</time>";
        // A zero rate must be left out, not written as 0, for the reader to see a point without
        // one.
        if (p.heartRate != 0)
            gpx += "<extensions><gpxtpx:TrackPointExtension><gpxtpx:hr>" + std::to_string(p.heartRate) +
                   "</gpxtpx:hr></gpxtpx:TrackPointExtension></extensions>";
        gpx += "</trkpt>\n";
    }
    return gpx + "</trkseg></trk></gpx>\n";
}

// The ellipsoid length of the points by GeodSolve; NaN when it cannot run.
double GeodSolveLength(const std::vector<std::pair<double, double>>& points, const kvtest::FilterDir& dir)
{
    // One line per leg with both its end points: 50 points give 49 lines.
    std::string lines;
    for (std::size_t i = 1; i < points.size(); ++i)
        lines += Fixed(points[i - 1].first, 9) + " " + Fixed(points[i - 1].second, 9) + " " +
                 Fixed(points[i].first, 9) + " " + Fixed(points[i].second, 9) + "\n";
    dir.Write("legs.txt", lines);
    // With -i each line is solved for the distance between two given points, and -p 6 prints it to
    // a millionth of a metre.
    FILE* pipe = popen(("GeodSolve -i -p 6 < " + dir.File("legs.txt")).c_str(), "r");
    // Null means that no shell could be started. A missing GeodSolve is seen later, in the exit
    // status.
    if (!pipe)
        return std::nan("");
    std::string output;
    char block[4096];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, pipe)) > 0;)
        output.append(block, got);
    // Closed only after all output is read, so the program can finish writing; this call also
    // yields its exit status.
    const int status = pclose(pipe);
    // Each line: the two azimuths and the distance.
    std::istringstream words(output);
    double total = 0.0;
    std::size_t legs = 0;
    // Takes three words at a time and sums the third. An incomplete last line ends the loop
    // without being counted.
    for (std::string azimuth1, azimuth2, leg; words >> azimuth1 >> azimuth2 >> leg; ++legs)
        total += Number(leg);
    // The count of legs catches output that stops early even though the status is 0. An unreadable
    // distance makes the total NaN by itself.
    return status == 0 && legs + 1 == points.size() ? total : std::nan("");
}

} // namespace

TEST(TcxInterop, ReadsGpsbabelsActivity)
{
    KV_REQUIRE_GPSBABEL();
    kvtest::FilterDir dir;
    dir.Write("t.gpx", kvtest::ThreePointTrackGpx());
    // course=0 asks gpsbabel for an activity instead of a course; the sport comes back in the
    // track's name.
    kvtest::RunGpsbabel("-i gpx -f " + dir.File("t.gpx") + " -o gtrnctr,course=0,sport=Running -F " +
                        dir.File("a.tcx"));
    // Checks gpsbabel's own output first, so that a lost heart rate further down points to the
    // import.
    ASSERT_NE(kvtest::ReadFileBytes(dir.File("a.tcx")).find("<Value>130</Value>"), std::string::npos);

    FilterTCX filter;
    EXPECT_TRUE(filter.Probe(dir.WideFile("a.tcx").c_str()));
    ProjectContent content;
    ASSERT_TRUE(filter.Import(dir.WideFile("a.tcx").c_str(), &content)) << filter.GetLastError();
    ASSERT_EQ(content.tracks.size(), 1u);
    const Track& track = *content.tracks[0];
    EXPECT_EQ(track.name, L"2015-06-01T10:00:00Z Running");
    ASSERT_EQ(track.size(), 1u);
    const TrkSeg& segment = *track[0];
    ASSERT_EQ(segment.size(), 3u);
    const double elevations[] = {400, 402.5, 405};
    // The third point has no heart rate, which the import must give as 0.
    const int heartRates[] = {120, 130, 0};
    for (std::size_t i = 0; i < 3; ++i) {
        // Compared exactly: positions such as 47.001 fit in the decimals gpsbabel writes, so
        // nothing may be lost on the way.
        EXPECT_EQ(segment[i]->lat, 47.0 + 0.001 * i) << i;
        EXPECT_EQ(segment[i]->lon, 8.0 + 0.001 * i) << i;
        EXPECT_EQ(segment[i]->time, T0 + 60 * static_cast<std::int64_t>(i)) << i;
        EXPECT_EQ(segment[i]->elevation, elevations[i]) << i;
        EXPECT_EQ(segment[i]->heartRate, heartRates[i]) << i;
    }
    // The lap arrives as a waypoint at the track's first point. Two steps of 60 s make its 120 s,
    // and two legs of about 134.7 m (111 m north, 76 m east) its 269 m.
    ASSERT_EQ(content.waypoints.size(), 1u);
    const Waypoint& lap = *content.waypoints[0];
    EXPECT_EQ(lap.name, L"Lap 001");
    EXPECT_EQ(lap.comment, L"2015-06-01T10:00:00Z\nTotalTime: 120.000s = 00:02:00.000\nDistance: 269m");
    EXPECT_EQ(lap.lat, 47.0);
    EXPECT_EQ(lap.time, T0);
    EXPECT_EQ(lap.elevation, 400);
    // The project takes the file's name without its extension.
    EXPECT_EQ(content.name, L"a");
}

// Random tracks written as GPX, made into activities by gpsbabel and read here.
TEST(TcxInterop, RandomActivitiesFromGpsbabel)
{
    KV_REQUIRE_GPSBABEL();
    kvtest::FilterDir dir;
    for (unsigned seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(seed);
        const std::vector<Waypoint> points = RandomPoints(seed, 400);
        dir.Write("r.gpx", TrackGpx(points));
        kvtest::RunGpsbabel("-i gpx -f " + dir.File("r.gpx") + " -o gtrnctr,course=0,sport=Biking -F " +
                            dir.File("r.tcx"));
        FilterTCX filter;
        ProjectContent content;
        ASSERT_TRUE(filter.Import(dir.WideFile("r.tcx").c_str(), &content)) << filter.GetLastError();
        ASSERT_EQ(content.tracks.size(), 1u);
        ASSERT_EQ(content.tracks[0]->CountPoints(), points.size());
        // Counts on across segments, so the points must keep their order however the track is
        // divided. The check of CountPoints above keeps it within points.
        std::size_t i = 0;
        for (const TrkSeg* segment : *content.tracks[0]) {
            for (const Waypoint* got : *segment) {
                const Waypoint& want = points[i];
                // gpsbabel writes seven decimals of a degree and one of a metre.
                ASSERT_NEAR(got->lat, want.lat, 5.1e-8) << i;
                // Half a unit of the seventh decimal is 5e-8, and the nine decimals of the GPX add
                // at most 5e-10, which 5.1e-8 covers.
                ASSERT_NEAR(got->lon, want.lon, 5.1e-8) << i;
                ASSERT_EQ(got->time, want.time) << i;
                // The elevations have one decimal from the start, so only floating-point noise is
                // allowed.
                ASSERT_NEAR(got->elevation, want.elevation, 1e-9) << i;
                ASSERT_EQ(got->heartRate, want.heartRate) << i;
                ++i;
            }
        }
    }
}

TEST(TcxInterop, CoursesForOtherReaders)
{
    KV_REQUIRE_GPSBABEL();
    kvtest::FilterDir dir;
    ProjectContent content;
    auto route = std::make_unique<Route>();
    // The ampersand must be escaped in the XML; the check below expects the numeric form.
    route->name = L"Hut & Summit";
    // The last longitude has more decimals than gpsbabel prints, so the comparison by text also
    // covers rounding: 7.2712345678 becomes 7.271235.
    const double positions[][2] = {{46.5, 7.25}, {46.5101, 7.26}, {46.52, 7.2712345678}};
    for (const auto& p : positions) {
        auto point = std::make_unique<Waypoint>();
        point->lat = p[0];
        point->lon = p[1];
        route->Append(std::move(point));
    }
    (*route)[0]->elevation = 312.26;
    // The move leaves route empty, so its points and the elevation have to be set before it.
    content.routes.Append(std::move(route));

    // A timed track of random points for the lap.
    const std::vector<Waypoint> points = RandomPoints(7, 50);
    auto track = std::make_unique<Track>();
    track->name = L"timed";
    auto segment = std::make_unique<TrkSeg>();
    std::vector<std::pair<double, double>> legs;
    for (const Waypoint& p : points) {
        segment->Append(std::make_unique<Waypoint>(p));
        legs.emplace_back(p.lat, p.lon);
    }
    track->Append(std::move(segment));
    content.tracks.Append(std::move(track));

    FilterTCXCourse filter;
    ASSERT_TRUE(filter.Export(dir.WideFile("c.tcx").c_str(), &content));
    // Without a schema this checks only that the XML is well formed. A missing xmllint also gives
    // a non-zero status and fails the test.
    EXPECT_EQ(std::system(("xmllint --noout " + dir.File("c.tcx")).c_str()), 0);
    const std::string text = kvtest::ReadFileBytes(dir.File("c.tcx"));
    EXPECT_NE(text.find("<Name>Hut &#38; Summit</Name>"), std::string::npos);
    EXPECT_NE(text.find("<AltitudeMeters>312.3</AltitudeMeters>"), std::string::npos);

    // The lap's distance is the ellipsoid length.
    const std::size_t at = text.find("<DistanceMeters>");
    // The first distance in the file is taken as the timed track's, which holds only while nothing
    // written for the route puts one before it.
    ASSERT_NE(at, std::string::npos);
    const double length = GeodSolveLength(legs, dir);
    if (std::isnan(length))
        GTEST_SKIP() << "GeodSolve (geographiclib-tools) did not run: the lap length is not checked";
    // The opening tag is 16 characters long. The tolerance is half a unit of one decimal, plus the
    // last digit that GeodSolve prints.
    EXPECT_NEAR(Number(text.substr(at + 16, 20)), length, 0.05 + 1e-6);

    // gpsbabel reads both courses: the points with six decimals, the times.
    const auto rows = kvtest::SplitCsv(kvtest::RunGpsbabel("-t -i gtrnctr -f " + dir.File("c.tcx") + " -o unicsv -F -"));
    // Columns are found by their heading, not by position; a negative index means that the heading
    // is absent.
    const int latColumn = kvtest::CsvColumn(rows, "Latitude");
    const int lonColumn = kvtest::CsvColumn(rows, "Longitude");
    const int dateColumn = kvtest::CsvColumn(rows, "Date");
    const int timeColumn = kvtest::CsvColumn(rows, "Time");
    ASSERT_TRUE(latColumn >= 0 && lonColumn >= 0 && dateColumn >= 0 && timeColumn >= 0) << rows.size();
    // One heading row, the route's 3 points and the track's 50: 54 rows.
    ASSERT_EQ(rows.size(), 1 + 3 + points.size());
    for (std::size_t i = 0; i < 3 + points.size(); ++i) {
        // Row 0 holds the headings. The route was added first, so i below 3 is a route point and i
        // - 3 indexes the track's points.
        const auto& row = rows[i + 1];
        const double lat = i < 3 ? positions[i][0] : points[i - 3].lat;
        const double lon = i < 3 ? positions[i][1] : points[i - 3].lon;
        ASSERT_EQ(row[static_cast<std::size_t>(latColumn)], Fixed(lat, 6)) << i;
        ASSERT_EQ(row[static_cast<std::size_t>(lonColumn)], Fixed(lon, 6)) << i;
        // The route's points were given no times, so only the track's are compared.
        if (i >= 3) {
            std::string when = row[static_cast<std::size_t>(dateColumn)] + "T" +
                               row[static_cast<std::size_t>(timeColumn)] + "Z";
            // Turns the date's slashes into the dashes of ISO 8601: 2015/06/01 and 10:00:07 become
            // 2015-06-01T10:00:07Z, the track's first time, T0 + 7.
            for (char& c : when) {
                if (c == '/')
                    c = '-';
            }
            ASSERT_EQ(ParseIso8601Time(when), points[i - 3].time) << when;
        }
    }
}
