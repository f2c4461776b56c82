// Exchange with gpsbabel: its NMEA logs are read here, and our logs by it.
#include "support/filters/core/FilterFiles.h"
#include "support/filters/core/Gpsbabel.h"

#include "filters/core/FilterTime.h"
#include "filters/nmea/FilterNmea.h"
#include "geo/model/ProjectContent.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t T0 = 1433152800;  // 2015-06-01T10:00:00Z

// A track of random points on the whole world, a few seconds to an hour
// apart from the start (never a whole number of days, which would repeat a
// time of day), elevations with three decimals.
ProjectContent RandomTrack(unsigned seed, int count, std::int64_t start)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> lat(-89.99, 89.99);
    std::uniform_real_distribution<double> lon(-179.99, 179.99);
    std::uniform_int_distribution<int> millimetres(-100000, 5000000);
    std::uniform_int_distribution<int> step(1, 3600);
    ProjectContent content;
    auto segment = std::make_unique<TrkSeg>();
    std::int64_t time = start;
    for (int i = 0; i < count; ++i) {
        auto point = std::make_unique<Waypoint>();
        point->lat = lat(random);
        point->lon = lon(random);
        point->elevation = millimetres(random) / 1000.0;
        point->time = time;
        time += step(random);
        segment->Append(std::move(point));
    }
    auto track = std::make_unique<Track>();
    track->name = L"random";
    track->Append(std::move(segment));
    content.tracks.Append(std::move(track));
    return content;
}

const TrkSeg& OnlySegment(const ProjectContent& content)
{
    static const TrkSeg none;
    EXPECT_EQ(content.tracks.size(), 1u);
    if (content.tracks.size() != 1 || content.tracks[0]->size() != 1)
        return none;
    return *(*content.tracks[0])[0];
}

std::string Fixed(double value, int decimals)
{
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr);
}

// The points as a GPX track.
std::string TrackGpx(const TrkSeg& points)
{
    std::string gpx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
                      "<trk><trkseg>\n";
    for (const Waypoint* p : points) {
        gpx += "<trkpt lat=\"" + Fixed(p->lat, 9) + "\" lon=\"" + Fixed(p->lon, 9) + "\"><ele>" +
               Fixed(p->elevation, 3) + "</ele><time>" + FormatIso8601Time(p->time) + "</time></trkpt>\n";
    }
    return gpx + "</trkseg></trk></gpx>\n";
}

// A number of gpsbabel's output, read without the locale.
double Number(const std::string& text)
{
    double value = std::nan("");
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The degrees of a ddmm.mmmm text.
double AsWritten(double degrees)
{
    return std::copysign(std::round(std::fabs(degrees) * 600000.0) / 600000.0, degrees);
}

} // namespace

TEST(NmeaInterop, ReadsGpsbabelsLog)
{
    KV_REQUIRE_GPSBABEL();
    kvtest::FilterDir dir;
    dir.Write("t.gpx", kvtest::ThreePointTrackGpx());
    kvtest::RunGpsbabel("-i gpx -f " + dir.File("t.gpx") + " -o nmea -F " + dir.File("g.log"));
    std::string log = kvtest::ReadFileBytes(dir.File("g.log"));
    // LF only, RMC and GGA pairs with status V.
    ASSERT_EQ(log.find('\r'), std::string::npos);
    ASSERT_NE(log.find("$GPRMC,100100.000,V,"), std::string::npos) << log;
    ASSERT_EQ(std::system(("TZ=UTC touch -d '2024-01-31 12:00' " + dir.File("g.log")).c_str()), 0);

    FilterNmea filter;
    EXPECT_TRUE(filter.Probe(dir.WideFile("g.log").c_str()));
    ProjectContent content;
    ASSERT_TRUE(filter.Import(dir.WideFile("g.log").c_str(), &content));
    ASSERT_EQ(content.tracks.size(), 1u);
    EXPECT_EQ(content.tracks[0]->name, L"LOG240131");
    const TrkSeg& segment = OnlySegment(content);
    ASSERT_EQ(segment.size(), 3u);
    const double elevations[] = {400, 402.5, 405};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(segment[i]->lat, 47.0 + 0.001 * i, 1e-5) << i;
        EXPECT_NEAR(segment[i]->lon, 8.0 + 0.001 * i, 1e-5) << i;
        EXPECT_EQ(segment[i]->time, T0 + 60 * static_cast<std::int64_t>(i)) << i;
        EXPECT_EQ(segment[i]->elevation, elevations[i]) << i;
    }

    // Both sentences of the middle point damaged: the others stay.
    for (const char* sentence : {"$GPRMC,100100", "$GPGGA,100100"}) {
        const std::size_t at = log.find('*', log.find(sentence));
        log[at + 1] = log[at + 1] == '0' ? '1' : '0';
    }
    dir.Write("damaged.log", log);
    ProjectContent damaged;
    ASSERT_TRUE(filter.Import(dir.WideFile("damaged.log").c_str(), &damaged));
    const TrkSeg& rest = OnlySegment(damaged);
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest[0]->time, T0);
    EXPECT_EQ(rest[1]->time, T0 + 120);
    EXPECT_EQ(rest[1]->elevation, 405);
}

// Random tracks written as GPX here, turned into NMEA by gpsbabel and read back.
TEST(NmeaInterop, RandomTracksThroughGpsbabelsLog)
{
    KV_REQUIRE_GPSBABEL();
    kvtest::FilterDir dir;
    for (unsigned seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(seed);
        ProjectContent original = RandomTrack(seed, 300, 946684800 + seed * 1000003);
        dir.Write("r.gpx", TrackGpx(OnlySegment(original)));
        kvtest::RunGpsbabel("-i gpx -f " + dir.File("r.gpx") + " -o nmea -F " + dir.File("r.log"));
        FilterNmea filter;
        ProjectContent content;
        ASSERT_TRUE(filter.Import(dir.WideFile("r.log").c_str(), &content));
        const TrkSeg& expected = OnlySegment(original);
        const TrkSeg& got = OnlySegment(content);
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            // gpsbabel writes minutes with three decimals.
            ASSERT_NEAR(got[i]->lat, expected[i]->lat, 1e-5) << i;
            ASSERT_NEAR(got[i]->lon, expected[i]->lon, 1e-5) << i;
            ASSERT_EQ(got[i]->time, expected[i]->time) << i;
            ASSERT_NEAR(got[i]->elevation, expected[i]->elevation, 1e-9) << i;
        }
    }
}

// Our log read by gpsbabel: positions within 1e-6 degrees, the same dates and times.
TEST(NmeaInterop, GpsbabelReadsOurLog)
{
    KV_REQUIRE_GPSBABEL();
    kvtest::FilterDir dir;
    for (unsigned seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(seed);
        // gpsbabel reads two-digit years as 20yy.
        ProjectContent content = RandomTrack(seed, 300, 946684800 + seed * 7654321);
        FilterNmea filter;
        ASSERT_TRUE(filter.Export(dir.WideFile("out.log").c_str(), &content));
        const auto rows = kvtest::SplitCsv(
            kvtest::RunGpsbabel("-t -i nmea -f " + dir.File("out.log") + " -o unicsv -F -"));
        const int latColumn = kvtest::CsvColumn(rows, "Latitude");
        const int lonColumn = kvtest::CsvColumn(rows, "Longitude");
        const int dateColumn = kvtest::CsvColumn(rows, "Date");
        const int timeColumn = kvtest::CsvColumn(rows, "Time");
        ASSERT_TRUE(latColumn >= 0 && lonColumn >= 0 && dateColumn >= 0 && timeColumn >= 0);
        const TrkSeg& points = OnlySegment(content);
        ASSERT_EQ(rows.size(), points.size() + 1);
        for (std::size_t i = 0; i < points.size(); ++i) {
            const auto& row = rows[i + 1];
            // We write a ten thousandth of a minute (8.4e-7 degrees at most
            // off), and gpsbabel prints six decimals of what it read.
            ASSERT_NEAR(Number(row[static_cast<std::size_t>(latColumn)]), AsWritten(points[i]->lat), 5.01e-7) << i;
            ASSERT_NEAR(Number(row[static_cast<std::size_t>(lonColumn)]), AsWritten(points[i]->lon), 5.01e-7) << i;
            ASSERT_NEAR(AsWritten(points[i]->lat), points[i]->lat, 8.4e-7);
            std::string when = row[static_cast<std::size_t>(dateColumn)] + "T" +
                               row[static_cast<std::size_t>(timeColumn)] + "Z";
            for (char& c : when) {
                if (c == '/')
                    c = '-';
            }
            ASSERT_EQ(ParseIso8601Time(when), points[i]->time) << when;
        }
    }
}
