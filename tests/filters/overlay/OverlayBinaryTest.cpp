// The binary overlays: files written here against bytes the test computes
// and against gpsbabel's reader, files made byte by byte read back, and
// files whose lengths and counts lie.
#include "OverlayTestSupport.h"

#include "filters/core/DeviceTraits.h"
#include "filters/overlay/FilterTop50Ovl2.h"
#include "filters/overlay/FilterTop50Ovl34.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <sstream>
#include <vector>

using ovltest::Bytes;

namespace {

// The explicit length of 23 keeps the closing NUL inside the view: 22 visible characters plus one.
// Built from the literal alone, the view would stop before the NUL, and every offset in the
// headers below would move by one.
constexpr std::string_view Signature2{"DOMGVCRD Ovlfile V2.0:\0", 23};
constexpr std::string_view Signature3{"DOMGVCRD Ovlfile V3.0:\0", 23};
constexpr std::string_view Signature4{"DOMGVCRD Ovlfile V4.0:\0", 23};

// The header the version 2.0 export writes.
Bytes Header2()
{
    // The 96 counts the bytes that follow it up to the end of the header, so the total is 23 + 2 +
    // 96 = 121. Change a field here and both that number and the size asserted in the export test
    // must follow.
    Bytes b;
    b.Text(Signature2).U16(96).U16(2).U16(5).Field("Korvalinde Generic Map", 32).U32(100).U32(100).Zeros(32);
    b.U32(255).U16(50).U16(3).U32(0).U32(0).U16(480).U16(640);
    return b;
}

// An object opens with four 16-bit values, the type id first. The fourth tells whether a common
// text follows: with 1 there is none. Twelve more bytes lead up to the position, longitude first.
Bytes Circle2(double lon, double lat)
{
    Bytes b;
    b.U16(6).U16(1).U16(1).U16(1).U16(1).U16(10).U16(10).U16(1).U16(4).U16(2).Double(lon).Double(lat);
    return b;
}

// Longitude comes first, in the order the files store it, so brace lists read {lon, lat}. The
// expected gpsbabel output further down has latitude first.
struct LonLat {
    double lon;
    double lat;
};

// Serves lines (type 3 and 23) and polygons (type 4), which share one layout in version 2.0. The
// colour is a small code, not an RGB value, and the point count is a 16-bit field, so a single
// object holds at most 65535 points.
Bytes Line2(std::uint16_t type, std::uint16_t colour, const std::vector<LonLat>& points)
{
    Bytes b;
    b.U16(type).U16(1).U16(1).U16(1).U16(colour).U16(4).U16(1).U16(static_cast<std::uint32_t>(points.size()));
    for (const auto& p : points)
        b.Double(p.lon).Double(p.lat);
    return b;
}

// A 3.0 or 4.0 header with the counts; the size at 58 as the version has it
// unless given.
Bytes Header34(int version, std::uint32_t groups, std::uint32_t objects, std::uint32_t size = 0)
{
    // The length of the map name field is what makes the two headers differ in size. The fixed
    // part before it ends at offset 68, so the size field holds 68 + 283 = 351 for version 3 and
    // 68 + 507 = 575 for version 4.
    const std::uint32_t field = version == 3 ? 283 : 507;
    Bytes b;
    // The signature and the three values after it take 31 bytes, which puts the group count at
    // offset 31 and the object count at 35. The export test reads them there.
    b.Text(version == 3 ? Signature3 : Signature4).U16(23).U32(8).U16(30).U32(groups).U32(objects);
    // A size of 0 stands for the right one, so this helper cannot make a header that really holds
    // 0. The size leaves out the 64 zero bytes that follow the name field.
    b.U16(11).Text("Arbeitslage").U16(1).U16(1).U16(0).U32(size ? size : 68 + field).U16(30).U16(3).U16(2);
    b.Field("Map", field).Zeros(64);
    return b;
}

// The common part of a 3.0/4.0 object with the style flags.
Bytes Common34(std::uint16_t type, std::uint16_t style)
{
    // This is 26 bytes: the style at offset 18, the title length at 22 (0, so no title) and at 24
    // the mark for a second text, where 1 means none. The tests with lying lengths write these
    // fields by hand at the same offsets.
    Bytes b;
    b.U16(type).U16(1).Zeros(14).U16(style).U16(0).U16(0).U16(1);
    return b;
}

Bytes Polygon34(std::uint16_t style, const std::vector<LonLat>& points)
{
    Bytes b = Common34(4, style);
    // The colour is a 32-bit value with the top bit set, here red. Unlike a line, a polygon has
    // one more 16-bit value between the point count and the points, and each point takes 24 bytes:
    // two doubles and 8 bytes of zeros.
    b.U16(1).U16(0).U32(180).U16(30).U32(0x800000FF).U16(104).U16(1);
    b.U16(static_cast<std::uint32_t>(points.size())).U16(1);
    for (const auto& p : points)
        b.Double(p.lon).Double(p.lat).Zeros(8);
    return b;
}

// Every version but 2 goes to the combined 3.0/4.0 filter. The traits pointer may be null, as the
// export tests pass it; otherwise it must outlive the filter.
std::unique_ptr<Filter> MakeFilter(int version, DeviceTraits* traits)
{
    if (version == 2)
        return std::make_unique<FilterTop50Ovl2>(traits);
    return std::make_unique<FilterTop50Ovl34>(traits, version);
}

// Keeps the outcome of an import together with what was read, so that a test can look at the
// content after a failure too.
struct Imported {
    bool ok = false;
    int error = 0;
    ProjectContent content;
};

std::unique_ptr<Imported> ImportBytes(int version, const std::string& bytes, const char* name = "x.ovl")
{
    // The bytes go through a real file because Import takes a path. The file's name matters as
    // well: the project is named after it, which is why several tests pass their own.
    kvtest::TempFolder dir("kv-ovl");
    const std::wstring path = Utf8ToWide(dir.Write(name, bytes));
    // Declared before the filter so that it is destroyed after it, since the filter holds a
    // pointer to it.
    Geko201 traits;
    auto filter = MakeFilter(version, &traits);
    auto result = std::make_unique<Imported>();
    result->ok = filter->Import(path.c_str(), &result->content);
    result->error = filter->GetLastError();
    return result;
}

std::string ExportBytes(int version, ProjectContent& content)
{
    kvtest::TempFolder dir("kv-ovl");
    const std::string path = dir.Path("out.ovl");
    auto filter = MakeFilter(version, nullptr);
    // EXPECT rather than ASSERT, because a fatal gtest assertion needs a function returning void.
    // After a failed export the test goes on with whatever can be read from the path.
    EXPECT_TRUE(filter->Export(Utf8ToWide(path).c_str(), &content));
    return kvtest::ReadFileBytes(path);
}

// Gives the first segment of a track without checking that the track or the segment exists, so the
// number of tracks has to be known before the call.
const TrkSeg& Segment(const ProjectContent& content, std::size_t track)
{
    return *(*content.tracks[track])[0];
}

} // namespace

TEST(FilterTop50Ovl2, ExportWritesTheLayoutByteForByte)
{
    ProjectContent content;
    ovltest::FillSample(content);
    Bytes expected = Header2();
    ASSERT_EQ(expected.Size(), 121u);
    // The order of the objects is part of the check: waypoints as circles, then routes, then
    // tracks. With 36 bytes for a circle and 16 + 3 * 16 = 64 for a line, the file comes to 121 +
    // 72 + 128 = 321 bytes.
    expected.Append(Circle2(8.25, 47.5)).Append(Circle2(151.0, -33.5));
    // The route in red (1), the track's segments as one line in blue (3).
    expected.Append(Line2(23, 1, {{7.0, 46.0}, {7.5, 46.5}, {7.25, 46.75}}));
    expected.Append(Line2(23, 3, {{6.0, 45.0}, {6.25, 45.25}, {6.125, 45.5}}));
    const std::string written = ExportBytes(2, content);
    EXPECT_EQ(Circle2(0, 0).Size(), 36u);
    EXPECT_EQ(written, expected.Str());
}

TEST(FilterTop50Ovl34, ExportHeaderAndColours)
{
    for (int version : {3, 4}) {
        SCOPED_TRACE(version);
        ProjectContent content;
        ovltest::FillSample(content);
        // A colour with three different bytes shows a swapped channel, which a grey or a black
        // would hide.
        content.tracks[0]->colour = 0x123456;
        const std::string written = ExportBytes(version, content);
        ASSERT_GT(written.size(), 600u);
        EXPECT_EQ(written.substr(0, 23), version == 3 ? Signature3 : Signature4);
        const std::size_t headerSize = version == 3 ? 351 : 575;
        // Offset 58 is where Header34 has its size field as well, so the export and the handmade
        // headers are held to the same layout.
        EXPECT_EQ(written.substr(58, 4), Bytes().U32(static_cast<std::uint32_t>(headerSize)).Str());
        EXPECT_EQ(written.substr(31, 8), Bytes().U32(0).U32(4).Str()); // no groups, four objects
        // The first circle after the header's trailing block: type id, common
        // part, then its colour at body offset 10.
        const std::size_t body = headerSize + 64 + 2 + 22 + 2;
        EXPECT_EQ(written.substr(body + 10, 4), Bytes().U32(0x800000FF).Str());
        // Offset 28 is reached by 10 bytes before the colour, 4 for the colour, three 32-bit
        // values and one 16-bit value. In a version 3 file the body starts at 351 + 64 + 26 = 441,
        // so this looks at byte 469.
        EXPECT_EQ(written.substr(body + 28, 18), Bytes().U16(2).Double(8.25).Double(47.5).Str());
        // Route (default colour) and track colours with the top bit.
        EXPECT_NE(written.find(Bytes().U32(0x80000000).U16(104).U16(1).U16(3).Str()), std::string::npos);
        // Searched for anywhere in the file, as the place depends on the sizes of the objects
        // before it. The closing 3 is the point count, so the match also shows that the track's
        // segments went into one object.
        EXPECT_NE(written.find(Bytes().U32(0x80123456).U16(104).U16(1).U16(3).Str()), std::string::npos);
    }
}

TEST(FilterTop50Ovl, ExportedProjectsComeBackAsWaypointsAndTracks)
{
    // The colours are COLORREF values with red in the low byte: 0x0000FF is red and 0xFF0000 is
    // blue.
    struct Case {
        int version;
        COLORREF trackColour;
        COLORREF routeBack;
        COLORREF trackBack;
    };
    // Version 2.0 stores a colour code, so a colour outside its palette is lost and the default
    // for the kind of item is used. Versions 3.0 and 4.0 keep the full value: 0x123456 is written
    // as 0x80123456 and loses the top bit on reading, while the default goes out as 0x80000000 and
    // returns as black.
    const Case cases[] = {
        {2, DefaultItemColour, 0x0000FF, 0xFF0000}, // default route red, default track blue
        {2, 0x00FF00, 0x0000FF, 0x00FF00},
        {2, 0x123456, 0x0000FF, 0xFF0000},          // a colour without a code falls back
        {3, 0x123456, 0x000000, 0x123456},          // the default colour comes back black
        {4, 0x123456, 0x000000, 0x123456},
        {4, DefaultItemColour, 0x000000, 0x000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << " " << std::hex << c.trackColour);
        ProjectContent content;
        ovltest::FillSample(content);
        // The route keeps its default colour in every case, so routeBack depends on the version
        // alone.
        content.tracks[0]->colour = c.trackColour;
        const auto back = ImportBytes(c.version, ExportBytes(c.version, content), "sample.ovl");
        ASSERT_TRUE(back->ok) << back->error;
        const ProjectContent& read = back->content;
        EXPECT_EQ(read.name, L"sample");
        ASSERT_EQ(read.waypoints.size(), 2u);
        // The names are numbered by the reader within each kind, W for waypoints and T for tracks,
        // and do not come from the sample.
        EXPECT_EQ(read.waypoints[0]->name, L"W000");
        EXPECT_EQ(read.waypoints[1]->name, L"W001");
        EXPECT_EQ(read.waypoints[1]->lat, -33.5);
        EXPECT_EQ(read.waypoints[1]->lon, 151.0);
        // A route and a track are both written as line objects, so nothing in the file tells them
        // apart and the route returns as the first track.
        EXPECT_TRUE(read.routes.empty());
        ASSERT_EQ(read.tracks.size(), 2u);
        EXPECT_EQ(read.tracks[0]->name, L"T000");
        EXPECT_EQ(read.tracks[1]->name, L"T001");
        EXPECT_EQ(read.tracks[0]->colour, c.routeBack);
        EXPECT_EQ(read.tracks[1]->colour, c.trackBack);
        ASSERT_EQ(read.tracks[1]->size(), 1u);
        const TrkSeg& track = Segment(read, 1);
        ASSERT_EQ(track.size(), 3u);
        // Exact comparison is right here: positions are stored as 64-bit doubles and no arithmetic
        // rounds them on the way.
        EXPECT_EQ(track[2]->lat, 45.5);
        EXPECT_EQ(track[2]->lon, 6.125);
    }
}

TEST(FilterTop50Ovl, GpsbabelReadsTheWaysOfVersions3And4)
{
    if (!ovltest::HaveGpsbabel())
        GTEST_SKIP() << "gpsbabel is not installed (apt-get install gpsbabel)";
    for (int version : {3, 4}) {
        SCOPED_TRACE(version);
        ProjectContent content;
        ovltest::FillSample(content);
        // ExportBytes hands back just the bytes, while gpsbabel needs the file on disk, so this
        // test keeps the folder itself until the command has run.
        kvtest::TempFolder dir("kv-ovl");
        const std::string path = dir.Path("out.ovl");
        auto filter = MakeFilter(version, nullptr);
        ASSERT_TRUE(filter->Export(Utf8ToWide(path).c_str(), &content));
        // The 2>&1 puts error messages into the same text, so that when the positions differ the
        // failure output shows what gpsbabel complained about.
        const std::string csv =
            ovltest::CommandOutput("gpsbabel -t -i ggv_bin -f '" + path + "' -o unicsv,utc=0 -F - 2>&1");
        ASSERT_FALSE(csv.empty());
        std::istringstream lines(csv);
        std::string line;
        std::getline(lines, line); // No,Latitude,Longitude,...
        std::vector<std::string> positions;
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            std::string no, lat, lon;
            std::getline(fields, no, ',');
            std::getline(fields, lat, ',');
            std::getline(fields, lon, ',');
            // std::getline splits at the line feed alone, so with CRLF line ends a carriage return
            // stays on the last column, which may be the longitude.
            if (!lon.empty() && lon.back() == '\r')
                lon.pop_back();
            positions.push_back(lat + " " + lon);
        }
        // Latitude first, as in the CSV columns. The sample's two waypoints are absent, and the
        // route's three points come before the track's three.
        const std::vector<std::string> expected = {
            "46.000000 7.000000", "46.500000 7.500000", "46.750000 7.250000",
            "45.000000 6.000000", "45.250000 6.250000", "45.500000 6.125000",
        };
        EXPECT_EQ(positions, expected) << csv;
    }
}

TEST(FilterTop50Ovl, LongWaysAreSplitIntoObjectsThatJoin)
{
    for (int version : {2, 3, 4}) {
        SCOPED_TRACE(version);
        ProjectContent content;
        // 70000 is more than the 16-bit point count can hold, so the export has to use two
        // objects.
        content.tracks.Append(ovltest::LongTrack(70000));
        const auto back = ImportBytes(version, ExportBytes(version, content));
        ASSERT_TRUE(back->ok) << back->error;
        ASSERT_EQ(back->content.tracks.size(), 2u);
        const TrkSeg& first = Segment(back->content, 0);
        const TrkSeg& second = Segment(back->content, 1);
        ASSERT_EQ(first.size(), 65535u);
        // The point at index 65534 is written twice, as the end of the first object and the start
        // of the second, so that no gap appears. The second then runs from 65534 to 69999, which
        // is 70000 - 65534 = 4466 points.
        ASSERT_EQ(second.size(), 4466u);
        const TrkSeg& original = *(*content.tracks[0])[0];
        EXPECT_EQ(first[65534]->lon, original[65534]->lon);
        EXPECT_EQ(second[0]->lon, original[65534]->lon); // starts where the first ended
        EXPECT_EQ(second[4465]->lon, original[69999]->lon);
    }
    // Exactly the limit stays one object.
    ProjectContent content;
    // Guards the boundary of the split: a limit off by one would add a second object holding
    // little more than the shared point.
    content.tracks.Append(ovltest::LongTrack(65535));
    const auto back = ImportBytes(2, ExportBytes(2, content));
    ASSERT_TRUE(back->ok);
    EXPECT_EQ(back->content.tracks.size(), 1u);
}

TEST(FilterTop50Ovl2, ReadsByteMadeFiles)
{
    const std::string header = Header2().Str();
    const std::string line = Line2(3, 8, {{1.0, 2.0}, {3.0, 4.0}}).Str();
    // A text with its common text (c != 1), a bitmap, a triangle, a polygon.
    const std::string text = Bytes()
                                 .U16(2).U16(0).U16(0).U16(2).U32(3).Text("abc")
                                 .Zeros(26).U16(5).Text("hello")
                                 .Str();
    // The name length is a 32-bit value after 24 bytes, whereas a text object has a 16-bit length
    // after 26 bytes. A reader that mixed them up would lose its place for the objects that
    // follow.
    const std::string bitmap = Bytes().U16(9).U16(1).U16(1).U16(1).Zeros(24).U32(4).Text("x.bm").Str();
    const std::string triangle =
        Bytes().U16(7).U16(1).U16(1).U16(1).U16(4).Zeros(10).Double(10.5).Double(50.25).Str();
    // Colour code 99 has no entry in the palette, so the track gets the default colour instead of
    // failing the file.
    const std::string polygon = Line2(4, 99, {{5.0, 6.0}, {7.0, 8.0}, {9.0, 6.0}}).Str();
    // A block of another size than 96 is skipped.
    const std::string oddHeader = Bytes().Text(Signature2).U16(4).Text("abcd").Str();

    struct Case {
        const char* what;
        std::string bytes;
        std::size_t waypoints;
        std::size_t tracks;
    };
    // The same header stands before none, one or five objects, so a version 2.0 file is read until
    // the bytes run out. A single stray byte is too short for a 16-bit type id and ends the
    // reading without an error. Texts and bitmaps are stepped over and add neither waypoint nor
    // track, while the triangle becomes the one waypoint.
    const Case cases[] = {
        {"header only", header, 0, 0},
        {"a stray byte after the last object", header + line + "x", 0, 1},
        {"every kind", header + text + line + bitmap + triangle + polygon, 1, 2},
        {"short map block", oddHeader + line, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto back = ImportBytes(2, c.bytes, "made.ovl");
        ASSERT_TRUE(back->ok) << back->error;
        EXPECT_EQ(back->content.name, L"made");
        EXPECT_EQ(back->content.waypoints.size(), c.waypoints);
        EXPECT_EQ(back->content.tracks.size(), c.tracks);
    }
    // Read once more for the details. Text, bitmap and triangle stand among the line and the
    // polygon, so right values here also prove that each of them was passed over by its exact
    // length.
    const auto every = ImportBytes(2, header + text + line + bitmap + triangle + polygon);
    EXPECT_EQ(every->content.tracks[0]->colour, 0xFF00FFu);          // code 8: magenta
    EXPECT_EQ(every->content.tracks[1]->colour, DefaultItemColour); // no such code
    EXPECT_EQ(Segment(every->content, 1).size(), 3u);               // a polygon is not closed
    EXPECT_EQ(every->content.waypoints[0]->lat, 50.25);
}

TEST(FilterTop50Ovl34, ClosedPolygonsEndWhereTheyBegan)
{
    const std::vector<LonLat> three = {{1.0, 2.0}, {3.0, 4.0}, {5.0, 2.0}};
    const std::vector<LonLat> two = {{1.0, 2.0}, {3.0, 4.0}};
    struct Case {
        std::uint16_t style;
        std::vector<LonLat> points;
        std::size_t back;
    };
    // The style bit 0x1000 closes the polygon by adding the first point again, so three points
    // come back as four. Two points stay two even with the bit set, since closing them would just
    // run back along the same line.
    const Case cases[] = {
        {0x1002, three, 4},
        {0x0002, three, 3},
        {0x1002, two, 2},
    };
    for (int version : {3, 4}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << version << " " << std::hex << c.style << " " << c.points.size());
            const std::string bytes = Header34(version, 0, 1).Append(Polygon34(c.style, c.points)).Str();
            const auto back = ImportBytes(version, bytes);
            ASSERT_TRUE(back->ok) << back->error;
            ASSERT_EQ(back->content.tracks.size(), 1u);
            const TrkSeg& segment = Segment(back->content, 0);
            ASSERT_EQ(segment.size(), c.back);
            // A closed polygon ends at longitude 1.0, where it began. The others end at their own
            // last point: 5.0 for the three and 3.0 for the two.
            EXPECT_EQ(segment[c.back - 1]->lon, c.back == 4 ? 1.0 : c.points.back().lon);
            EXPECT_EQ(back->content.tracks[0]->colour, 0x0000FFu); // the top bit dropped
        }
    }
}

TEST(FilterTop50Ovl34, GroupsAndTheCountsOfTheHeader)
{
    // The type id 77 is not one the object reader knows. Groups are recognised by their place,
    // before the objects and as many as the header says, so the same bytes pass when announced as
    // a group and fail when announced as an object.
    const Bytes group = Bytes().U16(77).Zeros(26).U16(3).Text("grp").U32(9);
    const Bytes circle = Common34(6, 2).U16(1).U16(27280).U32(44).U16(30).U32(0x800000FF).U32(10).U32(10).U32(1)
                             .U16(104).U16(2).Double(8.5).Double(47.25).Zeros(8);
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
        std::size_t waypoints;
    };
    // Unlike in version 2.0, the header's counts decide how much is read. Bytes after the last
    // announced record are ignored, and a missing record is an error. A header size of 67 is one
    // less than the fixed part needs.
    const Case cases[] = {
        {"no records, whatever follows", Header34(4, 0, 0).Text("junk").Str(), true, 0},
        {"a group whatever its type id, then a circle",
         Header34(4, 1, 1).Append(group).Append(circle).Str(), true, 1},
        {"bytes after the last record", Header34(4, 0, 1).Append(circle).Text("tail").Str(), true, 1},
        {"a record fewer than announced", Header34(4, 0, 2).Append(circle).Str(), false, 0},
        {"a group read as an object: unknown type id", Header34(4, 0, 1).Append(group).Str(), false, 0},
        {"counts near 2^32 without records", Header34(3, 0xFFFFFFFF, 0xFFFFFFFF).Str(), false, 0},
        {"a header size below 68", Header34(4, 0, 0, 67).Str(), false, 0},
        {"a header size of 0xFFFFFFFF", Header34(4, 0, 0, 0xFFFFFFFF).Str(), false, 0},
        {"a header cut in the trailing block", Header34(4, 0, 0).Str().substr(0, 570), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto back = ImportBytes(4, c.bytes, "g.ovl");
        EXPECT_EQ(back->ok, c.ok);
        EXPECT_EQ(back->error, c.ok ? FilterError::Success : FilterError::ParseFailed);
        // A failed import keeps nothing: where two objects are announced and one is there, the
        // circle that could be read is not handed over either.
        EXPECT_EQ(back->content.waypoints.size(), c.waypoints);
        EXPECT_EQ(back->content.name, L"g"); // named after the file even when it fails
    }
}

TEST(FilterTop50Ovl, LengthsAndCountsBeyondTheFileFail)
{
    const std::string h2 = Header2().Str();
    // Announces one object so that the reader goes on to the broken one appended in each version 4
    // case.
    const std::string h4 = Header34(4, 0, 1).Str();
    const std::string line2 = Line2(23, 1, {{1.0, 2.0}, {3.0, 4.0}}).Str();
    struct Case {
        const char* what;
        int version;
        std::string bytes;
    };
    // Lengths of 0xFFFFFFF0 are chosen to wrap in 32-bit sums. The first case makes a file of 121
    // + 12 = 133 bytes, and 133 + 0xFFFFFFF0 wraps to 117, which would seem to lie within the
    // file. Lengths must therefore be compared with the bytes left. A count of 0xFFFF points in
    // version 2.0 asks for 65535 * 16 = 1048560 bytes where 16 follow.
    const Case cases[] = {
        {"common text of 0xFFFFFFF0 bytes", 2, h2 + Bytes().U16(23).U16(1).U16(1).U16(2).U32(0xFFFFFFF0).Str()},
        {"bitmap name of 0xFFFFFFF0 bytes", 2,
         h2 + Bytes().U16(9).U16(1).U16(1).U16(1).Zeros(24).U32(0xFFFFFFF0).Str()},
        {"text longer than the file", 2, h2 + Bytes().U16(2).U16(1).U16(1).U16(1).Zeros(26).U16(0xFFFF).Str()},
        {"map block larger than the file", 2, Bytes().Text(Signature2).U16(0xFFFF).Str()},
        {"header cut short", 2, h2.substr(0, 20)},
        {"point count beyond the file", 2,
         h2 + Bytes().U16(23).U16(1).U16(1).U16(1).U16(1).U16(4).U16(1).U16(0xFFFF).Double(1).Double(2).Str()},
        {"last object cut", 2, h2 + line2 + line2.substr(0, line2.size() - 1)},
        {"type id 8", 2, h2 + Bytes().U16(8).U16(1).U16(1).U16(1).Str()},
        {"second text of 0xFFFFFFF0 bytes", 4, h4 + Bytes().U16(23).U16(1).Zeros(20).U16(7).U32(0xFFFFFFF0).Str()},
        {"title longer than the file", 4, h4 + Bytes().U16(23).U16(1).Zeros(18).U16(0xFFFF).Str()},
        {"point count beyond the file", 4,
         h4 + Common34(23, 2).U16(1).U16(1).U32(58).U16(30).U32(0).U16(104).U16(1).U16(0xFFFF).Str()},
        {"text longer than the file", 4, h4 + Common34(2, 2).Zeros(46).U16(0xFFFF).Str()},
        {"bitmap name of 0xFFFFFFF0 bytes", 4, h4 + Common34(9, 2).Zeros(46).U32(0xFFFFFFF0).Zeros(2).Str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto back = ImportBytes(c.version, c.bytes, "bad.ovl");
        EXPECT_FALSE(back->ok);
        EXPECT_EQ(back->error, FilterError::ParseFailed);
        // IsEmpty holds although the name is set, so the name does not count as content. In the
        // case with a cut last object, the whole line before it is dropped too.
        EXPECT_TRUE(back->content.IsEmpty());
        EXPECT_EQ(back->content.name, L"bad");
    }
    // An empty file says so.
    const auto empty = ImportBytes(2, "", "bad.ovl");
    EXPECT_FALSE(empty->ok);
    // An empty file gives ReadFailed, not ParseFailed, so callers can tell it from a file with
    // broken content.
    EXPECT_EQ(empty->error, FilterError::ReadFailed);
    EXPECT_TRUE(empty->content.IsEmpty());
}

TEST(FilterTop50Ovl, PositionsOffTheGlobeFailTheFile)
{
    // NaN compares false with everything, so a test such as lat > 90 lets it through. A range
    // check has to ask whether the value lies within the limits.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A line and a circle of each layout, the line's first point and the
    // circle's centre as given.
    auto line = [](int version, LonLat p) {
        // The second point is a valid one, so the failing cases show that one bad point is enough
        // to refuse the whole line and the file.
        const std::vector<LonLat> points = {p, {8.0, 47.0}};
        if (version == 2)
            return Header2().Append(Line2(23, 1, points)).Str();
        Bytes b = Common34(23, 2).U16(1).U16(1).U32(58).U16(30).U32(0).U16(104).U16(1).U16(2);
        for (const auto& q : points)
            b.Double(q.lon).Double(q.lat).Zeros(8);
        return Header34(version, 0, 1).Append(b).Str();
    };
    auto circle = [](int version, LonLat p) {
        if (version == 2)
            return Header2().Append(Circle2(p.lon, p.lat)).Str();
        const Bytes b = Common34(6, 2).U16(1).U16(27280).U32(44).U16(30).U32(0x800000FF).U32(10).U32(10).U32(1)
                            .U16(104).U16(2).Double(p.lon).Double(p.lat).Zeros(8);
        return Header34(version, 0, 1).Append(b).Str();
    };
    struct Case {
        const char* what;
        LonLat point;
        bool ok;
    };
    // The limits themselves belong to the valid range: -180 and 180 for longitude, -90 and 90 for
    // latitude. The last two cases keep the check from becoming too strict.
    const Case cases[] = {
        {"latitude 95.5", {8.0, 95.5}, false},
        {"latitude -90.5", {8.0, -90.5}, false},
        {"longitude 1e308", {1e308, 47.0}, false},
        {"longitude 180.5", {180.5, 47.0}, false},
        {"NaN longitude", {nan, 47.0}, false},
        {"NaN latitude", {8.0, nan}, false},
        {"infinite longitude", {-inf, 47.0}, false},
        {"the poles and the date line themselves", {-180.0, 90.0}, true},
        {"the other corner", {180.0, -90.0}, true},
    };
    for (int version : {2, 3, 4}) {
        for (const Case& c : cases) {
            // Lines and circles have layouts of their own, so each is tried with every point: 9
            // points, 3 versions and 2 kinds make 54 imports.
            for (bool isLine : {true, false}) {
                SCOPED_TRACE(testing::Message() << version << " " << c.what << (isLine ? " line" : " circle"));
                const auto back =
                    ImportBytes(version, isLine ? line(version, c.point) : circle(version, c.point), "off.ovl");
                EXPECT_EQ(back->ok, c.ok);
                EXPECT_EQ(back->error, c.ok ? FilterError::Success : FilterError::ParseFailed);
                EXPECT_EQ(back->content.tracks.size(), c.ok && isLine ? 1u : 0u);
                EXPECT_EQ(back->content.waypoints.size(), c.ok && !isLine ? 1u : 0u);
            }
        }
    }
}

TEST(FilterTop50Ovl, APointOffTheGlobeIsNamedAndNoFileIsWritten)
{
    for (int version : {2, 3, 4}) {
        SCOPED_TRACE(version);
        // The helper receives a way to make filters rather than one filter, so the state of one,
        // such as its last error, need not carry over to another.
        ovltest::ExpectPointsOffTheGlobeRefused([version] { return MakeFilter(version, nullptr); });
    }
}

TEST(FilterTop50Ovl, ProbeKnowsOnlyItsOwnVersion)
{
    ProjectContent content;
    ovltest::FillSample(content);
    kvtest::TempFolder dir("kv-ovl");
    std::vector<std::wstring> files;
    for (int version : {2, 3, 4}) {
        const std::string path = dir.Path("v" + std::to_string(version) + ".ovl");
        ASSERT_TRUE(MakeFilter(version, nullptr)->Export(Utf8ToWide(path).c_str(), &content));
        files.push_back(Utf8ToWide(path));
    }
    // The 22 visible characters without the closing NUL. Probe has to refuse a file that ends
    // before the signature is complete.
    const std::wstring truncated = Utf8ToWide(dir.Write("short.ovl", Signature2.substr(0, 22)));
    const std::wstring ascii = Utf8ToWide(dir.Write("a.ovl", "[Overlay]\nSymbols=0\n"));
    for (int version : {2, 3, 4}) {
        SCOPED_TRACE(version);
        auto filter = MakeFilter(version, nullptr);
        // Each filter is shown all three files. They were stored in the order 2, 3, 4, hence the
        // index file - 2.
        for (int file : {2, 3, 4})
            EXPECT_EQ(filter->Probe(files[static_cast<std::size_t>(file - 2)].c_str()), file == version) << file;
        EXPECT_FALSE(filter->Probe(truncated.c_str()));
        EXPECT_FALSE(filter->Probe(ascii.c_str()));
        EXPECT_FALSE(filter->Probe(Utf8ToWide(dir.Path()).c_str()));
        EXPECT_FALSE(filter->Probe(Utf8ToWide(dir.Path("missing.ovl")).c_str()));
    }
}

TEST(FilterTop50Ovl, FilterInterface)
{
    // Must outlive the filters and their clones: as the checks below show, a clone points to the
    // same traits object and has no copy of its own.
    Geko201 traits;
    FilterTop50Ovl2 v2(&traits);
    FilterTop50Ovl34 v3(&traits, 3);
    FilterTop50Ovl34 v5(&traits, 5);
    EXPECT_EQ(v2.GetFileFilter(), L"Top50 binary 2.0(*.ovl)|*.ovl|");
    EXPECT_EQ(v3.GetFileFilter(), L"Top50 binary 3.0(*.ovl)|*.ovl|");
    EXPECT_EQ(v5.GetFileFilter(), L"Top50 binary 4.0(*.ovl)|*.ovl|"); // any other version is 4
    EXPECT_EQ(v5.GetVersion(), 4);
    const auto clone = v3.Clone();
    EXPECT_EQ(clone->GetFileFilter(), v3.GetFileFilter());
    EXPECT_EQ(clone->GetDeviceTraits(), &traits);
    EXPECT_EQ(v2.Clone()->GetDeviceTraits(), &traits);

    ProjectContent content;
    // The list type is spelled out because &v2 and &v3 are pointers to different classes, from
    // which a plain braced list could not deduce a common type.
    for (Filter* filter : std::initializer_list<Filter*>{&v2, &v3}) {
        // The calls with null arguments have to come first, while the last error is still Success.
        // After the empty path has set OpenFailed, it could no longer be seen that they leave the
        // error alone.
        EXPECT_FALSE(filter->Import(nullptr, &content));
        EXPECT_FALSE(filter->Import(L"x", nullptr));
        EXPECT_EQ(filter->GetLastError(), FilterError::Success); // null arguments leave the error
        EXPECT_FALSE(filter->Import(L"", &content));
        EXPECT_EQ(filter->GetLastError(), FilterError::OpenFailed);
        EXPECT_FALSE(filter->Export(L"/nonexistent-folder/x.ovl", &content));
        EXPECT_EQ(filter->GetLastError(), FilterError::OpenFailed);
    }
}

TEST(FilterTop50Ovl, ExportOverAFolderFailsAndLeavesNoFile)
{
    // A folder in the place of the file is never replaced, and the failed
    // save leaves nothing behind beside it.
    kvtest::TempFolder dir("kv-ovl");
    const std::string target = dir.Path("target.ovl");
    std::filesystem::create_directory(target);
    ProjectContent content;
    ovltest::FillSample(content);
    // All three versions export into the same folder, so a file left behind by one of them would
    // also show in the count for the next.
    for (int version : {2, 3, 4}) {
        SCOPED_TRACE(version);
        auto filter = MakeFilter(version, nullptr);
        EXPECT_FALSE(filter->Export(Utf8ToWide(target).c_str(), &content));
        EXPECT_EQ(filter->GetLastError(), FilterError::OpenFailed);
        EXPECT_TRUE(std::filesystem::is_directory(target));
        // The empty braces become a default directory_iterator, which is the end iterator. The one
        // entry is the target folder itself; a leftover temporary file would make it two.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
    }
}
