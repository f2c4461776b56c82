// The FIT course export, read back by the system's own import, by its own
// decoder (for the lap figures), by the published FIT SDK and by gpsbabel.
#include "fit/filter/FilterFITCourse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "fit/decode/FitDecoder.h"
#include "fit/filter/FilterFIT.h"
#include "fit/filter/FitPosition.h"
#include "fit/mesg/FitLapMesg.h"
#include "geo/base/Geodesy.h"
#include "geo/model/ProjectContent.h"
#include "platform/files/PathBytes.h"
#include "support/FileBytes.h"
#include "support/TestSupport.h"
#include "support/filters/core/PointsOffGlobe.h"

namespace {

constexpr std::int64_t Unix0 = 1433152800; // 2015-06-01T10:00:00Z

struct P {
    double lat, lon, ele; // NAN: no elevation
    std::int64_t time;    // 0: none
};

// An elevation of NaN is not copied, so HasElevation stays false for the point. The time is copied
// as it is, 0 included.
std::unique_ptr<Waypoint> Point(const P& p)
{
    auto w = std::make_unique<Waypoint>();
    w->lat = p.lat;
    w->lon = p.lon;
    if (!std::isnan(p.ele))
        w->elevation = p.ele;
    w->time = p.time;
    return w;
}

// Two routes (the second without times) and a track of two segments.
ProjectContent MakeContent()
{
    ProjectContent c;
    auto r1 = std::make_unique<Route>();
    r1->name = L"R1";
    // The middle point has no elevation and the first and last times lie 200 s apart; both are
    // checked further down. 500.3 and 520.9 fall halfway between two steps of the altitude field,
    // the worst case for rounding.
    for (const P& p : {P{47.1, 8.1, 500.3, Unix0}, P{47.11, 8.12, NAN, Unix0 + 60}, P{47.13, 8.11, 520.9, Unix0 + 200}})
        r1->Append(Point(p));
    auto r2 = std::make_unique<Route>();
    r2->name = L"R2";
    // Time 0 on both points makes this the way whose lap must carry neither a timer time nor a
    // speed.
    for (const P& p : {P{-33.9, 151.2, 10, 0}, P{-33.91, 151.21, 12, 0}})
        r2->Append(Point(p));
    auto t = std::make_unique<Track>();
    t->name = L"T";
    auto s1 = std::make_unique<TrkSeg>();
    // The track begins 1000 s after the first route and runs for 100 s, from its first point to
    // the single point of the second segment.
    s1->Append(Point({10.0, -70.0, -5.4, Unix0 + 1000}));
    s1->Append(Point({10.001, -70.002, -4.0, Unix0 + 1010}));
    auto s2 = std::make_unique<TrkSeg>();
    s2->Append(Point({10.003, -70.003, 0.0, Unix0 + 1100}));
    t->Append(std::move(s1));
    t->Append(std::move(s2));
    c.routes.Append(std::move(r1));
    c.routes.Append(std::move(r2));
    c.tracks.Append(std::move(t));
    return c;
}

// Numbers the ways as the export writes them, routes first and then tracks: in MakeContent 0 is
// R1, 1 is R2 and 2 is T. For content without routes the number is simply that of the track.
// Segments are joined into one list. The pointers belong to the content and are valid only as long
// as it is.
std::vector<const Waypoint*> Points(const ProjectContent& c, std::size_t way)
{
    std::vector<const Waypoint*> out;
    if (way < c.routes.size()) {
        for (const Waypoint* p : *c.routes[way])
            out.push_back(p);
    } else {
        for (const TrkSeg* s : *c.tracks[way - c.routes.size()])
            for (const Waypoint* p : *s)
                out.push_back(p);
    }
    return out;
}

class Collect : public fit::MesgListener {
public:
    // Copies the message, so the list can be used after the decoding is over.
    void OnMesg(const fit::Mesg& mesg) override { mesgs.push_back(mesg); }
    std::vector<fit::Mesg> mesgs;
};

// Gives access to single message fields, such as those of the lap, that the import does not put
// into the project content. No listener for definitions is passed.
std::vector<fit::Mesg> Decode(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    FitDecoder decoder;
    Collect collect;
    EXPECT_TRUE(decoder.DecodeStream(in, &collect, nullptr));
    return collect.mesgs;
}

} // namespace

TEST(FilterFITCourse, WritesRoutesThenTracksThatReadBack)
{
    kvtest::TempFolder folder;
    const std::string path = folder.Path("c.fit");
    ProjectContent content = MakeContent();
    FilterFITCourse writer;
    ASSERT_TRUE(writer.Export(PathToWide(path).c_str(), &content)) << writer.GetLastError();

    ProjectContent back;
    FilterFIT reader(nullptr, false, false, true);
    ASSERT_TRUE(reader.Import(PathToWide(path).c_str(), &back)) << reader.GetLastError();
    // Routes come back as tracks too, since each way is written as a course. The indices therefore
    // match those of Points for the original content.
    ASSERT_EQ(back.tracks.size(), 3u);
    const wchar_t* names[] = {L"R1", L"R2", L"T"};
    for (std::size_t w = 0; w < 3; ++w) {
        SCOPED_TRACE(w);
        EXPECT_EQ(back.tracks[w]->name, names[w]);
        // A track of several segments is one continuous course.
        ASSERT_EQ(back.tracks[w]->size(), 1u);
        const std::vector<const Waypoint*> want = Points(content, w);
        const std::vector<const Waypoint*> got = Points(back, w);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            // One semicircle is about 8.4e-8 degrees, so this tolerance allows for the rounding of
            // the file and little more.
            EXPECT_NEAR(got[i]->lat, want[i]->lat, 1e-7);
            EXPECT_NEAR(got[i]->lon, want[i]->lon, 1e-7);
            EXPECT_EQ(got[i]->time, want[i]->time);
            EXPECT_EQ(got[i]->HasElevation(), want[i]->HasElevation());
            if (want[i]->HasElevation()) {
                // Altitudes are stored in steps of 0.2 m, which puts the nearest one at most 0.1 m
                // away. 500.3 is exactly that far from both 500.2 and 500.4, and the small extra
                // covers the floating-point error.
                EXPECT_NEAR(got[i]->elevation, want[i]->elevation, 0.1 + 1e-6);
            }
        }
    }

    // The lap of each course: the ellipsoid length; timer time and speed
    // only for a way with times.
    std::vector<fit::Mesg> laps;
    std::vector<fit::Mesg> mesgs = Decode(path);
    ASSERT_FALSE(mesgs.empty());
    // The file has to open with its file_id message, number 0. Type 6 in field 0 marks it as a
    // course.
    EXPECT_EQ(mesgs[0].GetNum(), 0);
    EXPECT_EQ(mesgs[0].GetFieldUINT8Value(0), 6);
    EXPECT_EQ(mesgs[0].GetFieldUINT16Value(1), 1);
    EXPECT_EQ(mesgs[0].GetFieldUINT16Value(2), 20119);
    // Message 19 is the lap. One per way is expected, in the order of the ways.
    for (const fit::Mesg& m : mesgs)
        if (m.GetNum() == 19)
            laps.push_back(m);
    ASSERT_EQ(laps.size(), 3u);
    for (std::size_t w = 0; w < 3; ++w) {
        SCOPED_TRACE(w);
        const std::vector<const Waypoint*> pts = Points(content, w);
        double length = 0;
        // Points has joined the segments, so the stretch between the two segments of T counts
        // toward its length, as it does in the course.
        for (std::size_t i = 1; i < pts.size(); ++i)
            length += GeoDistance(pts[i - 1]->lon, pts[i - 1]->lat, pts[i]->lon, pts[i]->lat, GeodesyMethod::Ellipsoid);
        EXPECT_NEAR(laps[w].GetFieldFLOAT32Value(9), length, 0.05);
        // Field 8 is the timer time and 13 the average speed. Way 1 is R2, the one without times.
        EXPECT_EQ(laps[w].HasField(8), w != 1);
        EXPECT_EQ(laps[w].HasField(13), w != 1);
    }
    EXPECT_NEAR(laps[0].GetFieldFLOAT32Value(8), 200.0, 1e-3);
    // From 1000 to 1100 s, so the pause between the two segments is included.
    EXPECT_NEAR(laps[2].GetFieldFLOAT32Value(8), 100.0, 1e-3);
}

TEST(FilterFITCourse, LeavesOutTimesAFitFileCannotHoldAndZeroDurations)
{
    kvtest::TempFolder folder;
    const struct {
        const char* name;
        std::vector<P> points;
        bool timerTime;
    } cases[] = {
        {"equal", {{1, 1, NAN, Unix0}, {1.001, 1, NAN, Unix0}}, false},
        {"backwards", {{1, 1, NAN, Unix0 + 9}, {1.001, 1, NAN, Unix0}}, false},
        {"before-epoch", {{1, 1, NAN, 631065599}, {1.001, 1, NAN, 631065600}}, false},
        {"one-point", {{1, 1, NAN, Unix0}}, false},
        {"forward", {{1, 1, NAN, Unix0}, {1.001, 1, NAN, Unix0 + 4}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectContent content;
        auto route = std::make_unique<Route>();
        for (const P& p : c.points)
            route->Append(Point(p));
        content.routes.Append(std::move(route));
        const std::string path = folder.Path(std::string(c.name) + ".fit");
        FilterFITCourse writer;
        ASSERT_TRUE(writer.Export(PathToWide(path).c_str(), &content));
        for (const fit::Mesg& m : Decode(path)) {
            if (m.GetNum() == 19) {
                EXPECT_EQ(m.HasField(8), c.timerTime);
                EXPECT_EQ(m.HasField(13), c.timerTime);
                if (m.HasField(13)) {
                    // A speed made with a duration of zero would be infinite or NaN.
                    EXPECT_TRUE(std::isfinite(m.GetFieldFLOAT32Value(13)));
                }
            }
            // No time before the FIT epoch wraps into the far future.
            if (m.HasField(253)) {
                // Field 253 is the timestamp. The 2015 times used here come to about 802 million
                // FIT seconds, below this limit of 1073741824, while one second before the epoch
                // would wrap to 4294967295.
                EXPECT_LT(m.GetFieldUINT32Value(253), 0x40000000u);
            }
        }
    }
    // Starts at 7 so that the 0 expected below can only have been stored by the call. The epoch
    // itself is a valid time, and the return value, not a zero, tells when there is none.
    std::uint32_t t = 7;
    EXPECT_TRUE(UnixToFitTime(631065600, t));
    EXPECT_EQ(t, 0u);
    EXPECT_FALSE(UnixToFitTime(631065599, t));
}

TEST(FilterFITCourse, WritesTheLapsClimbOnlyWhereItsFieldHoldsIt)
{
    // Ways that go up and down by a step between points; the lap's total
    // ascent and descent are 16-bit metres, 0xFFFF marking none.
    kvtest::TempFolder folder;
    const struct {
        const char* name;
        int points;
        double step;
        int ascent;   // -1: left out
        int descent;
    } cases[] = {
        {"small", 5, 100.0, 200, 200},
        {"largest", 3, 65534.0, 65534, 65534},
        {"ascent-too-high", 30, 5000.0, -1, -1},          // 70,000 and 75,000 m
        {"descent-too-high", 28, 4700.0, 61100, -1},      // 61,100 and 65,800 m
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectContent content;
        auto route = std::make_unique<Route>();
        for (int i = 0; i < c.points; ++i)
            route->Append(Point({47.0 + i * 1e-4, 8.0, i % 2 == 0 ? c.step : 0.0, 0}));
        content.routes.Append(std::move(route));
        const std::string path = folder.Path(std::string(c.name) + ".fit");
        FilterFITCourse writer;
        ASSERT_TRUE(writer.Export(PathToWide(path).c_str(), &content));
        int laps = 0;
        for (const fit::Mesg& m : Decode(path)) {
            if (m.GetNum() != 19)
                continue;
            ++laps;
            // Fields 21 and 22 are the total ascent and descent. A total that does not fit must be
            // missing altogether, not cut down to 16 bits or held at the maximum.
            EXPECT_EQ(m.HasField(21), c.ascent >= 0);
            if (c.ascent >= 0 && m.HasField(21)) {
                EXPECT_EQ(m.GetFieldUINT16Value(21), c.ascent);
            }
            EXPECT_EQ(m.HasField(22), c.descent >= 0);
            if (c.descent >= 0 && m.HasField(22)) {
                EXPECT_EQ(m.GetFieldUINT16Value(22), c.descent);
            }
        }
        // The checks above sit inside a loop and would pass unseen if the file had no lap.
        EXPECT_EQ(laps, 1);
    }
}

TEST(FilterFITCourse, KeepsPointsOnTheDateLine)
{
    // 180 degrees east and west are one meridian: a point on it is kept
    // (as 180 degrees west), not written with the invalid position.
    kvtest::TempFolder folder;
    const std::string path = folder.Path("dateline.fit");
    ProjectContent content;
    auto track = std::make_unique<Track>();
    auto segment = std::make_unique<TrkSeg>();
    // 179.99999995 degrees are about 2147483647.4 semicircles and would round to 2147483647, which
    // is 0x7FFFFFFF, the mark for no position. It has to move on to the meridian like 180 itself,
    // which is one step further and too large for 32 bits.
    const double lons[] = {179.9999, 180.0, 179.99999995, -180.0, -179.9999};
    for (std::size_t i = 0; i < std::size(lons); ++i)
        segment->Append(Point({-16.5, lons[i], NAN, Unix0 + static_cast<std::int64_t>(i)}));
    track->Append(std::move(segment));
    content.tracks.Append(std::move(track));
    FilterFITCourse writer;
    ASSERT_TRUE(writer.Export(PathToWide(path).c_str(), &content));

    ProjectContent back;
    FilterFIT reader(nullptr, false, false, true);
    ASSERT_TRUE(reader.Import(PathToWide(path).c_str(), &back)) << reader.GetLastError();
    ASSERT_EQ(back.tracks.size(), 1u);
    const std::vector<const Waypoint*> got = Points(back, 0);
    ASSERT_EQ(got.size(), std::size(lons));
    // The middle three all come back as -180; the outer two stay on their own sides of the line.
    const double want[] = {179.9999, -180.0, -180.0, -180.0, -179.9999};
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(got[i]->lon, want[i], 1e-7);
        EXPECT_NEAR(got[i]->lat, -16.5, 1e-7);
        EXPECT_EQ(got[i]->time, Unix0 + static_cast<std::int64_t>(i));
    }
}

TEST(FilterFITCourse, AFailedExportLeavesTheOldFileAlone)
{
    kvtest::TempFolder folder;
    const std::string old = "the user's old course\n";
    const std::string path = folder.Write("old.fit", old);
    ProjectContent content = MakeContent();
    FilterFITCourse writer;
    // Stands in for a save that breaks off halfway: it cuts the bytes to half and returns false,
    // which the export must report as error 5.
    writer.beforeSave = [](std::string& bytes) {
        bytes.resize(bytes.size() / 2);
        return false;
    };
    EXPECT_FALSE(writer.Export(PathToWide(path).c_str(), &content));
    EXPECT_EQ(writer.GetLastError(), 5);
    EXPECT_EQ(kvtest::ReadFileBytes(path), old);
    // The old file is the one entry in the folder, so no temporary file was left next to it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);

    FilterFITCourse plain;
    EXPECT_FALSE(plain.Export(L"", &content));
    // An empty path and a folder that does not exist are both reported as 2, apart from the 5 of a
    // failed save.
    EXPECT_EQ(plain.GetLastError(), 2);
    EXPECT_FALSE(plain.Export(PathToWide(folder.Path("no/such/dir.fit")).c_str(), &content));
    EXPECT_EQ(plain.GetLastError(), 2);
    EXPECT_FALSE(plain.Import(PathToWide(path).c_str(), &content));
    // This filter only writes. Import refuses with 6, and CanImport and Probe say no even though
    // the path names an existing file.
    EXPECT_EQ(plain.GetLastError(), 6);
    EXPECT_FALSE(plain.CanImport());
    EXPECT_FALSE(plain.Probe(PathToWide(path).c_str()));
}

// The reader passes over a record whose position lies off the globe, so
// the export writes none: a route or track point off the globe fails it
// (5), named, and leaves the old file as it was, whether 32 bits of
// semicircles would hold the position or not. Waypoints are not written, so
// theirs stop nothing. The four corners of the globe are written and read
// back (180 degrees east as 180 west).
TEST(FilterFITCourse, APointOffTheGlobeIsNamedAndNoFileIsWritten)
{
    // Fills the content afresh, since the cases below move its points. MakeContent has no
    // waypoints, so one is added for the first case.
    auto sample = [](ProjectContent& content) {
        content = MakeContent();
        content.waypoints.Append(Point({47.5, 8.5, NAN, 0}));
    };
    // Each case picks one point, gives it a position and names the expected error text. The first
    // has nullptr for the text because it moves a waypoint. Positions in the code count from 0 and
    // in the text from 1, so (*c.routes[0])[1] is "Point 2 of route 1". The NaN latitude matters
    // because NaN passes a plain test for being below or above a limit.
    kvtest::ExpectPointsOffTheGlobeRefused(
        [] { return std::make_unique<FilterFITCourse>(); },
        [] { return std::make_unique<FilterFIT>(nullptr, false, false, true); }, sample,
        {
            {[](ProjectContent& c) { return c.waypoints[0]; }, 162.77, 8.5, nullptr},
            {[](ProjectContent& c) { return (*c.routes[0])[1]; }, 162.77, 8.12,
             L"Point 2 of route 1 \"R1\" lies off the globe (latitude 162.77, longitude 8.12)."},
            {[](ProjectContent& c) { return (*c.routes[0])[2]; }, 47.13, 180.5,
             L"Point 3 of route 1 \"R1\" lies off the globe (latitude 47.13, longitude 180.5)."},
            {[](ProjectContent& c) { return (*c.routes[1])[0]; }, -91872.19, -153590.39,
             L"Point 1 of route 2 \"R2\" lies off the globe (latitude -91872.19, longitude -153590.39)."},
            {[](ProjectContent& c) { return (*(*c.tracks[0])[0])[1]; }, 90.5, -70.002,
             L"Point 2 of segment 1 of track 1 \"T\" lies off the globe (latitude 90.5, longitude -70.002)."},
            {[](ProjectContent& c) { return (*(*c.tracks[0])[1])[0]; }, NAN, -70.003,
             L"Point 1 of segment 2 of track 1 \"T\" lies off the globe (latitude nan, longitude -70.003)."},
        });

    kvtest::TempFolder folder;
    const std::string path = folder.Path("corners.fit");
    ProjectContent corners = MakeContent();
    // The three points of the first route and the lone point in the second segment of the track,
    // so the corners are tried in both kinds of way.
    kvtest::MoveToCorners({(*corners.routes[0])[0], (*corners.routes[0])[1], (*corners.routes[0])[2],
                           (*(*corners.tracks[0])[1])[0]});
    FilterFITCourse writer;
    ASSERT_TRUE(writer.Export(PathToWide(path).c_str(), &corners));
    ProjectContent back;
    FilterFIT reader(nullptr, false, false, true);
    ASSERT_TRUE(reader.Import(PathToWide(path).c_str(), &back)) << reader.GetLastError();
    ASSERT_EQ(back.tracks.size(), 3u);
    const std::vector<const Waypoint*> route = Points(back, 0);
    const std::vector<const Waypoint*> track = Points(back, 2);
    ASSERT_EQ(route.size(), 3u);
    ASSERT_EQ(track.size(), 3u);
    // The moved track point is number 2 here: the first segment has two points and the import
    // joins the segments into one.
    kvtest::ExpectAtCorners({route[0], route[1], route[2], track[2]}, true);
}

TEST(FilterFITCourse, OtherReadersAcceptTheCourse)
{
    kvtest::TempFolder folder;
    const std::string path = folder.Path("c.fit");
    ProjectContent content = MakeContent();
    FilterFITCourse writer;
    ASSERT_TRUE(writer.Export(PathToWide(path).c_str(), &content));

    const std::filesystem::path script = kvtest::TestDataPath("../tools/fit/sdk/make_fit_sdk_files.mjs");
    // Each reader is tried if it is installed, and a missing one is passed over without skipping
    // the test, so the other still gets its turn.
    if (std::filesystem::exists(script.parent_path() / "node_modules" / "@garmin" / "fitsdk")
        && std::system("node --version >/dev/null 2>&1") == 0) {
        const std::string out = folder.Path("sdk.txt");
        const std::string command = "node '" + script.string() + "' --read '" + path + "' > '" + out + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << kvtest::ReadFileBytes(out);
        const std::string text = kvtest::ReadFileBytes(out);
        // The name ends its line, so the newline keeps "R1" or "T" from matching a longer name.
        EXPECT_NE(text.find("\t31\tname\ts:R1\n"), std::string::npos);
        EXPECT_NE(text.find("\t31\tname\ts:T\n"), std::string::npos);
    }
    if (std::system("gpsbabel -V >/dev/null 2>&1") == 0) {
        const std::string csv = folder.Path("c.csv");
        // LC_ALL=C keeps the decimal point in the output whatever the user's locale, which the
        // coordinates searched for below rely on.
        const std::string command =
            "LC_ALL=C gpsbabel -t -i garmin_fit -f '" + path + "' -o unicsv,utc=0 -F '" + csv + "' 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const std::string text = kvtest::ReadFileBytes(csv);
        // A header and one line per point of all three ways.
        std::size_t lines = 0;
        for (char ch : text)
            lines += ch == '\n';
        // One heading and 3 + 2 + 3 points make 9 lines. The count relies on the last line ending
        // in a newline too.
        EXPECT_EQ(lines, 1u + 3 + 2 + 3) << text;
        EXPECT_NE(text.find("47.100000,8.100000"), std::string::npos) << text;
        EXPECT_NE(text.find("-33.910000,151.210000"), std::string::npos) << text;
    }
}
