/*
 * Checks the course files that FilterTCXCourse writes. The first tests compare the text that
 * WriteTcx puts into a string stream, down to line ends and rounding; the later ones export to
 * real files and look at what is left on disk after a failure. Routes and tracks both become
 * courses, and some files are read back with FilterTCX, since the course filter itself only
 * writes.
 */
#include "support/filters/core/FilterFiles.h"
#include "support/filters/core/PointsOffGlobe.h"

#include "filters/tcx/FilterTCX.h"
#include "geo/base/XmlWriter.h"
#include "geo/model/ProjectContent.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A failed write is reported with EXPECT and not ASSERT, as ASSERT can't be used in a function
// that returns a value. The text written so far is returned either way.
std::string WriteText(const ProjectContent& content)
{
    std::ostringstream out;
    XmlIndent indent(0, 2);
    EXPECT_TRUE(FilterTCXCourse::WriteTcx(&content, out, indent));
    return out.str();
}

// The list takes over the point, so the returned pointer is good only while the list keeps it. It
// is taken before the move, which leaves the unique_ptr empty. A time of 0 means that the point
// has none.
Waypoint* Add(Wpts& list, double lat, double lon, double elevation = NoValue, std::int64_t time = 0)
{
    auto point = std::make_unique<Waypoint>();
    point->lat = lat;
    point->lon = lon;
    point->elevation = elevation;
    point->time = time;
    Waypoint* raw = point.get();
    list.Append(std::move(point));
    return raw;
}

// Ends with Courses open, so a test appends its Course elements, indented by four blanks, and then
// Footer. Lines end in CR LF.
const char* const Header =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\r\n"
    "<TrainingCenterDatabase xmlns=\"http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xsi:schemaLocation=\"http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2 "
    "http://www.garmin.com/xmlschemas/TrainingCenterDatabasev2.xsd\">\r\n"
    "  <Folders/>\r\n"
    "  <Courses>\r\n";
const char* const Footer = "  </Courses>\r\n</TrainingCenterDatabase>\r\n";

} // namespace

TEST(TcxWrite, TimelessRouteAndEmptyRoute)
{
    ProjectContent content;
    auto route = std::make_unique<Route>();
    route->name = L"A & B <1>";
    // Degrees are written with six decimals and heights with one: 47.1234564 becomes 47.123456 and
    // 312.26 becomes 312.3.
    Add(*route, 47.1234564, -8.5, 312.26);
    Add(*route, 47.2, -8.6);
    // Rounding at the edges: -0.0000004 keeps its sign as -0.000000, 179.9999996 goes up to
    // 180.000000, and -0.05 becomes -0.1, as the nearest double lies slightly beyond -0.05.
    Add(*route, -0.0000004, 179.9999996, -0.05);
    content.routes.Append(std::move(route));
    content.routes.Append(std::make_unique<Route>());
    Add(content.waypoints, 1, 1);  // waypoints are not written

    // Points without a time get the start of 1970, and a route without times gets no Lap. A
    // missing height leaves AltitudeMeters out. The empty route keeps its Course with an empty
    // Name, but has no Track.
    EXPECT_EQ(WriteText(content), std::string(Header) +
                                      "    <Course>\r\n"
                                      "      <Name>A &#38; B &lt;1&gt;</Name>\r\n"
                                      "      <Track>\r\n"
                                      "        <Trackpoint>\r\n"
                                      "          <Time>1970-01-01T00:00:00Z</Time>\r\n"
                                      "          <Position>\r\n"
                                      "            <LatitudeDegrees>47.123456</LatitudeDegrees>\r\n"
                                      "            <LongitudeDegrees>-8.500000</LongitudeDegrees>\r\n"
                                      "          </Position>\r\n"
                                      "          <AltitudeMeters>312.3</AltitudeMeters>\r\n"
                                      "        </Trackpoint>\r\n"
                                      "        <Trackpoint>\r\n"
                                      "          <Time>1970-01-01T00:00:00Z</Time>\r\n"
                                      "          <Position>\r\n"
                                      "            <LatitudeDegrees>47.200000</LatitudeDegrees>\r\n"
                                      "            <LongitudeDegrees>-8.600000</LongitudeDegrees>\r\n"
                                      "          </Position>\r\n"
                                      "        </Trackpoint>\r\n"
                                      "        <Trackpoint>\r\n"
                                      "          <Time>1970-01-01T00:00:00Z</Time>\r\n"
                                      "          <Position>\r\n"
                                      "            <LatitudeDegrees>-0.000000</LatitudeDegrees>\r\n"
                                      "            <LongitudeDegrees>180.000000</LongitudeDegrees>\r\n"
                                      "          </Position>\r\n"
                                      "          <AltitudeMeters>-0.1</AltitudeMeters>\r\n"
                                      "        </Trackpoint>\r\n"
                                      "      </Track>\r\n"
                                      "    </Course>\r\n"
                                      "    <Course>\r\n"
                                      "      <Name></Name>\r\n"
                                      "    </Course>\r\n" +
                                      Footer);

    // Without any routes or tracks the Courses element is still written, with nothing in it.
    ProjectContent empty;
    EXPECT_EQ(WriteText(empty), std::string(Header) + Footer);
}

TEST(TcxWrite, CharactersXmlDoesNotAllowLeaveTheNameOut)
{
    // A control character in a course name would make the document
    // unreadable to every XML reader (a device included).
    ProjectContent content;
    auto route = std::make_unique<Route>();
    // The literal is split because a hex escape takes in every hex digit that follows: "\x01b"
    // would be the single character 1B. The two control characters and U+FFFE are dropped; the tab
    // is allowed in XML and is written as a character reference.
    route->name = L"a\x01" L"b\x1F\xFFFE" L"c\td";
    content.routes.Append(std::move(route));
    EXPECT_EQ(WriteText(content), std::string(Header) +
                                      "    <Course>\r\n"
                                      "      <Name>abc&#9;d</Name>\r\n"
                                      "    </Course>\r\n" +
                                      Footer);
}

// Routes first, then tracks; a track with times gets a lap with its
// duration (first to last time) and length, its segments joined.
TEST(TcxWrite, TimedTrackGetsALap)
{
    ProjectContent content;
    auto track = std::make_unique<Track>();
    track->name = L"ride";
    auto first = std::make_unique<TrkSeg>();
    // The first and last points have no time, so the duration must come from the first and last
    // known times: 1433156400 - 1433152800 = 3600 seconds.
    Add(*first, 47.0, 8.0, NoValue, 0);
    Add(*first, 47.0, 8.01, NoValue, 1433152800);
    auto second = std::make_unique<TrkSeg>();
    Add(*second, 47.01, 8.01, NoValue, 1433156400);
    Add(*second, 47.01, 8.02, NoValue, 0);
    track->Append(std::move(first));
    track->Append(std::move(second));
    content.tracks.Append(std::move(track));
    // Added after the track, so the order in the file can't just be the order of adding.
    auto route = std::make_unique<Route>();
    route->name = L"first";
    content.routes.Append(std::move(route));

    const std::string text = WriteText(content);
    EXPECT_LT(text.find("<Name>first</Name>"), text.find("<Name>ride</Name>"));
    // The length covers all four points, including the step from one segment to the next: about
    // 760 m east, 1112 m north between the segments, and 760 m east again.
    EXPECT_NE(text.find("      <Lap>\r\n"
                        "        <TotalTimeSeconds>3600</TotalTimeSeconds>\r\n"
                        "        <DistanceMeters>2632.7</DistanceMeters>\r\n"  // GeodSolve: 2632.687 m
                        "        <Intensity>Active</Intensity>\r\n"
                        "      </Lap>\r\n"
                        "      <Track>\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<Time>2015-06-01T11:00:00Z</Time>"), std::string::npos);

    // A route that a file holds is read back as a course.
    ProjectContent again;
    ASSERT_TRUE(FilterTCX::ParseTcx(&again, text.data(), text.data() + text.size()));
    ASSERT_EQ(again.tracks.size(), 2u);
    // The two segments come back as one, so index 2 is the first point of the former second
    // segment. The route without points is the track before it.
    EXPECT_EQ(again.tracks[1]->CountPoints(), 4u);
    EXPECT_EQ((*(*again.tracks[1])[0])[2]->time, 1433156400);
}

TEST(TcxWrite, StopsWhenTheStreamFails)
{
    ProjectContent content;
    for (int r = 0; r < 3; ++r) {
        auto route = std::make_unique<Route>();
        Add(*route, 1, 2);
        content.routes.Append(std::move(route));
    }
    std::ostringstream out;
    // The stream is bad from the start, so WriteTcx has to notice the stream's state by itself; a
    // failed stream throws nothing by default.
    out.setstate(std::ios::badbit);
    XmlIndent indent(0, 2);
    EXPECT_FALSE(FilterTCXCourse::WriteTcx(&content, out, indent));
    EXPECT_FALSE(FilterTCXCourse::WriteTcx(nullptr, out, indent));
}

TEST(TcxCourseExport, ReplacesTheFileOnlyWhenAllIsWritten)
{
    kvtest::FilterDir dir;
    ProjectContent content;
    auto route = std::make_unique<Route>();
    route->name = L"r";
    // Each point takes about 300 bytes, so the file is some 900 KB, far above the limit set for
    // the failing export below.
    for (int i = 0; i < 3000; ++i)
        Add(*route, i * 0.001, 8, 100 + i, 1433152800 + i);
    content.routes.Append(std::move(route));

    FilterTCXCourse filter;
    ASSERT_TRUE(filter.Export(dir.WideFile("out.tcx").c_str(), &content));
    // The file must hold the same bytes as the stream, so the CR LF line ends may not be changed
    // on the way.
    EXPECT_EQ(kvtest::ReadFileBytes(dir.File("out.tcx")), WriteText(content));

    const std::string target = dir.File("keep.tcx");
    std::ofstream(target, std::ios::binary) << "old content\r\n";
    // The limit is set in a child process because it holds for the whole process, and a lowered
    // hard limit can't normally be raised again. The tests that follow would be hit by it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The file size limit makes the writes fail with EFBIG.
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit is reached at about a ninth of the file, so the export fails in the middle of
        // writing and not when opening.
        rlimit limit{100000, 100000};
        setrlimit(RLIMIT_FSIZE, &limit);
        FilterTCXCourse failing;
        const bool ok = failing.Export(Utf8ToWide(target).c_str(), &content);
        // Exit code 0 means that the export failed with error 5, as it should. _exit runs no
        // destructors or exit handlers, so the child touches neither the parent's directory object
        // nor gtest's output.
        _exit(!ok && failing.GetLastError() == 5 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Tells a normal exit from death by a signal, where the exit code would mean nothing.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the export did not fail with error 5";
    EXPECT_EQ(kvtest::ReadFileBytes(target), "old content\r\n");
    // The two entries are out.tcx and keep.tcx.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2) << "a temporary file was left";

    EXPECT_FALSE(filter.Export(nullptr, &content));
    EXPECT_FALSE(filter.Export(dir.WideFile("x.tcx").c_str(), nullptr));
    // The null arguments set no error, so the code is still the 0 of the successful export. An
    // empty name does set one, which is 2, the same as for a directory that does not exist.
    EXPECT_EQ(filter.GetLastError(), 0);
    EXPECT_FALSE(filter.Export(L"", &content));
    EXPECT_EQ(filter.GetLastError(), 2);
    FilterTCXCourse other;
    EXPECT_FALSE(other.Export(dir.WideFile("missing/x.tcx").c_str(), &content));
    EXPECT_EQ(other.GetLastError(), 2);
    FilterTCXCourse third;
    EXPECT_FALSE(third.Import(dir.WideFile("out.tcx").c_str(), &content));
    EXPECT_EQ(third.GetLastError(), 6);
    // The probe says no even to a file that this filter has written itself.
    EXPECT_FALSE(third.Probe(dir.WideFile("out.tcx").c_str()));
    EXPECT_FALSE(third.CanImport());
    EXPECT_TRUE(third.CanExport());
    EXPECT_EQ(third.GetFileFilter(), L"Training Center Course(*.tcx)|*.tcx|");
    EXPECT_NE(third.Clone(), nullptr);
}

// The reader refuses the whole file for a position off the globe, so the
// export writes none: a route or track point off the globe fails it (5),
// named, and leaves the old file as it was. Waypoints are not written, so
// theirs stop nothing. The four corners of the globe are written and read
// back.
TEST(TcxCourseExport, APointOffTheGlobeIsNamedAndNoFileIsWritten)
{
    // A waypoint, a route "R" of three points, a track "T" of a segment of
    // one point and one of two.
    auto sample = [](ProjectContent& content) {
        Add(content.waypoints, 47.5, 8.5);
        auto route = std::make_unique<Route>();
        route->name = L"R";
        for (int i = 0; i < 3; ++i)
            Add(*route, 47.0 + 0.1 * i, 8.0 + 0.1 * i);
        content.routes.Append(std::move(route));
        auto track = std::make_unique<Track>();
        track->name = L"T";
        for (int s = 0; s < 2; ++s) {
            auto segment = std::make_unique<TrkSeg>();
            // Segment s gets s + 1 points, and s + i counts on across the segments: latitude 46.0
            // in the first, 46.1 and 46.2 in the second.
            for (int i = 0; i <= s; ++i)
                Add(*segment, 46.0 + 0.1 * (s + i), 7.0 + 0.1 * (s + i));
            track->Append(std::move(segment));
        }
        content.tracks.Append(std::move(track));
    };
    const double nan = std::nan("");
    // Each case picks a point of a sample, names the latitude and longitude to give it, and the
    // message expected; nullptr stands for the waypoint, which must not stop the export. The
    // numbers in the messages start at 1, so routes[0] with index 1 is "Point 2 of route 1". A NaN
    // counts as off the globe too.
    kvtest::ExpectPointsOffTheGlobeRefused(
        [] { return std::make_unique<FilterTCXCourse>(); }, [] { return std::make_unique<FilterTCX>(); }, sample,
        {
            {[](ProjectContent& c) { return c.waypoints[0]; }, 162.77, nan, nullptr},
            {[](ProjectContent& c) { return (*c.routes[0])[1]; }, 162.77, 8.1,
             L"Point 2 of route 1 \"R\" lies off the globe (latitude 162.77, longitude 8.1)."},
            {[](ProjectContent& c) { return (*c.routes[0])[0]; }, 47, nan,
             L"Point 1 of route 1 \"R\" lies off the globe (latitude 47, longitude nan)."},
            {[](ProjectContent& c) { return (*(*c.tracks[0])[1])[1]; }, -91872.19, -153590.39,
             L"Point 2 of segment 2 of track 1 \"T\" lies off the globe (latitude -91872.19, longitude "
             L"-153590.39)."},
            // Six decimals write it as the reader would refuse it.
            {[](ProjectContent& c) { return (*(*c.tracks[0])[0])[0]; }, 90.000001, 7,
             L"Point 1 of segment 1 of track 1 \"T\" lies off the globe (latitude 90.000001, longitude 7)."},
        });

    ProjectContent corners;
    sample(corners);
    // The first and last points of the route and of the track are moved. Once the track's segments
    // are joined, these are index 0 and 2 of each course read back, which is where ExpectAtCorners
    // looks for them.
    kvtest::MoveToCorners({(*corners.routes[0])[0], (*corners.routes[0])[2], (*(*corners.tracks[0])[0])[0],
                           (*(*corners.tracks[0])[1])[1]});
    kvtest::FilterDir dir;
    FilterTCXCourse writer;
    ASSERT_TRUE(writer.Export(dir.WideFile("corners.tcx").c_str(), &corners));
    ProjectContent back;
    FilterTCX reader;
    ASSERT_TRUE(reader.Import(dir.WideFile("corners.tcx").c_str(), &back)) << reader.GetLastError();
    ASSERT_EQ(back.tracks.size(), 2u);
    for (const Track* track : back.tracks) {
        // Both courses come back with one segment of three points: the route had three, the track
        // one and two.
        ASSERT_EQ(track->size(), 1u);
        ASSERT_EQ(track->CountPoints(), 3u);
    }
    kvtest::ExpectAtCorners({(*(*back.tracks[0])[0])[0], (*(*back.tracks[0])[0])[2], (*(*back.tracks[1])[0])[0],
                             (*(*back.tracks[1])[0])[2]});
}
