/*
 * Checks how GPX text and files become a ProjectContent, and which input is refused. Most tests
 * wrap a small body with Doc, parse it from memory with ParseGpxText and look at the resulting
 * points, routes and tracks. Tests of error codes, file names, UTF-16 and probing write real files
 * to a temporary folder and go through FilterGPX. The two ways differ: Import empties the content
 * first, while ParseGpxText adds to what is there. Many tests run over a table of inputs and
 * expected values, with a fresh content for each entry, so that nothing carries over.
 */
#include "FilterTestSupport.h"
#include "GpxTestData.h"

#include "devices/tables/GarminTables.h"
#include "filters/gpx/FilterGPX.h"
#include "geo/model/ProjectContent.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

using kvtest::ParseGpxText;
using kvtest::WriteGpxText;

namespace {

// The start tag of the root alone. Doc adds the end tag, and the tests of the probe and of
// failures rely on the version and the default namespace given here.
constexpr std::string_view Gpx11 = "<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">";

// A GPX 1.1 document around the body.
std::string Doc(std::string_view body)
{
    // Doc("") is a complete document with an empty root, which some failure cases below then
    // alter.
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + std::string(Gpx11) + std::string(body) +
           "</gpx>\n";
}

// Compares a point with its copy after writing and reading. Positions and elevations may differ by
// half a unit of the eighth decimal, while all other fields must be equal. A point without an
// elevation must not gain one.
void ExpectSamePoint(const Waypoint& a, const Waypoint& b, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_NEAR(a.lat, b.lat, 5e-9);
    EXPECT_NEAR(a.lon, b.lon, 5e-9);
    if (a.HasElevation())
        EXPECT_NEAR(a.elevation, b.elevation, 5e-9);
    else
        EXPECT_FALSE(b.HasElevation());
    EXPECT_EQ(a.time, b.time);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.comment, b.comment);
    EXPECT_EQ(a.symbol, b.symbol);
    EXPECT_EQ(a.displayMode, b.displayMode);
    EXPECT_EQ(a.heartRate, b.heartRate);
    EXPECT_EQ(a.cadence, b.cadence);
    EXPECT_EQ(a.power, b.power);
    EXPECT_EQ(a.temperature, b.temperature);
}

} // namespace

// Writes a project, reads it, compares field by field, then writes it again and expects the same
// bytes. The field checks show where something was lost, and the byte check covers whatever they
// do not name.
TEST(GpxRead, RoundTripKeepsEveryFieldAndTheBytes)
{
    ProjectContent original;
    kvtest::MakeFullProject(original);
    const std::string first = WriteGpxText(original);

    ProjectContent read;
    ASSERT_TRUE(ParseGpxText(read, first));
    EXPECT_EQ(read.name, original.name);
    EXPECT_EQ(read.description, original.description);
    // Waypoints are visible (1) unless the file says otherwise, so a 0 shows that the setting was
    // really stored and read.
    EXPECT_EQ(read.waypoints.visible, 0);
    ASSERT_EQ(read.waypoints.size(), original.waypoints.size());
    for (std::size_t i = 0; i < read.waypoints.size(); ++i)
        ExpectSamePoint(*original.waypoints[i], *read.waypoints[i], "waypoint");
    ASSERT_EQ(read.routes.size(), original.routes.size());
    for (std::size_t r = 0; r < read.routes.size(); ++r) {
        const Route& a = *original.routes[r];
        const Route& b = *read.routes[r];
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.comment, b.comment);
        EXPECT_EQ(a.colour, b.colour);
        EXPECT_EQ(a.visible, b.visible);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i)
            ExpectSamePoint(*a[i], *b[i], "route point");
    }
    ASSERT_EQ(read.tracks.size(), original.tracks.size());
    for (std::size_t t = 0; t < read.tracks.size(); ++t) {
        const Track& a = *original.tracks[t];
        const Track& b = *read.tracks[t];
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.comment, b.comment);
        EXPECT_EQ(a.colour, b.colour);
        EXPECT_EQ(a.visible, b.visible);
        EXPECT_EQ(a.lineType, b.lineType);
        // Empty segments are not written.
        std::size_t bs = 0;
        // bs counts the segments of the read track and moves on only for segments that hold
        // points. With original sizes 2, 0 and 3, the third segment is compared with b[1].
        for (const TrkSeg* segment : a) {
            if (segment->empty())
                continue;
            ASSERT_LT(bs, b.size());
            const TrkSeg& other = *b[bs++];
            ASSERT_EQ(segment->size(), other.size());
            for (std::size_t i = 0; i < segment->size(); ++i)
                ExpectSamePoint(*(*segment)[i], *other[i], "track point");
        }
        // No segment may be left over in the track that was read.
        EXPECT_EQ(bs, b.size());
    }

    // Small rounding may occur in the first writing, but not again: writing what was read must
    // give the same text.
    EXPECT_EQ(WriteGpxText(read), first);

    // And through files.
    kvtest::TempDir dir;
    FilterGPX filter;
    // Export must write exactly the text WriteGpxText gives, and a file that is imported and
    // exported again must not change either.
    ASSERT_TRUE(filter.Export(dir.WideFile("a.gpx").c_str(), &read));
    ProjectContent again;
    ASSERT_TRUE(filter.Import(dir.WideFile("a.gpx").c_str(), &again));
    ASSERT_TRUE(filter.Export(dir.WideFile("b.gpx").c_str(), &again));
    EXPECT_EQ(kvtest::ReadFileBytes(dir.File("a.gpx")), first);
    EXPECT_EQ(kvtest::ReadFileBytes(dir.File("b.gpx")), first);
}

// The codes expected here are 2 for a path that cannot be read as a file, 3 for an empty file and
// 4 for content that is not acceptable GPX. Null arguments fail without setting a code.
TEST(GpxImport, FailuresAndTheirCodes)
{
    const std::string track = Doc("<trk><trkseg><trkpt lat=\"1\" lon=\"2\"></trkpt>"
                                  "<trkpt lat=\"1\" lon=\"2\"><ele>1</ele></trkpt></trkseg></trk>");
    // Cuts the document just after the second point, so that trkseg, trk and gpx stay open. The
    // next cut falls right after the start tag of the second trkpt, and cutInTag ends between the
    // two attributes of a wpt.
    const std::string cutInSegment = track.substr(0, track.find("</trkseg>"));
    const std::string cutInPoint = track.substr(0, track.find("<ele>"));
    const std::string waypoint = Doc("<wpt lat=\"1\" lon=\"2\"/>");
    const std::string cutInTag = waypoint.substr(0, waypoint.find("lon="));
    // The search text in the first case includes the closing quote, so it finds the version
    // attribute, and three characters are replaced to leave that quote in place. A single bad
    // point fails the whole import, whether it is a waypoint, a route point or a track point.
    const struct {
        const char* name;
        std::string text;
        int code;
    } cases[] = {
        {"version 1.2", Doc("").replace(Doc("").find("1.1\""), 3, "1.2"), 4},
        {"no version", "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\"></gpx>", 4},
        {"lat not a number", Doc("<wpt lat=\"abc\" lon=\"2\"/>"), 4},
        {"lat empty", Doc("<wpt lat=\"\" lon=\"2\"/>"), 4},
        {"lon missing", Doc("<wpt lat=\"1\"/>"), 4},
        {"ele not a number", Doc("<wpt lat=\"1\" lon=\"2\"><ele>x</ele></wpt>"), 4},
        {"bad route point", Doc("<rte><rtept lat=\"1\" lon=\"x\"/></rte>"), 4},
        {"bad track point", Doc("<trk><trkseg><trkpt lat=\"1\"/></trkseg></trk>"), 4},
        {"waypoint north of the pole", Doc("<wpt lat=\"91\" lon=\"2\"/>"), 4},
        {"route point past the antimeridian", Doc("<rte><rtept lat=\"1\" lon=\"181\"/></rte>"), 4},
        {"track point far out", Doc("<trk><trkseg><trkpt lat=\"1e308\" lon=\"2\"/></trkseg></trk>"), 4},
        {"empty file", "", 3},
        {"cut inside trkseg", cutInSegment, 4},
        {"cut inside trkpt", cutInPoint, 4},
        {"cut inside a tag", cutInTag, 4},
        {"mismatched tag", Doc("<trk><trkseg></trk></trkseg>"), 4},
        {"text after the root", Doc("") + "junk", 4},
        {"no gpx root", "<?xml version=\"1.0\"?><kml></kml>", 4},
        {"prefixed root", "<g:gpx version=\"1.1\" xmlns:g=\"http://www.topografix.com/GPX/1/1\"></g:gpx>", 4},
        {"not xml", "hello", 4},
    };
    kvtest::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::WriteFile(dir.File("f.gpx"), c.text);
        // A new filter for every case, so that the code read below comes from this import and not
        // from an earlier one.
        FilterGPX filter;
        ProjectContent content;
        // Gives the content something to lose: the name must be gone even though the import fails.
        content.name = L"stale";
        EXPECT_FALSE(filter.Import(dir.WideFile("f.gpx").c_str(), &content));
        EXPECT_EQ(filter.GetLastError(), c.code);
        EXPECT_EQ(content.name, L"") << "the content is emptied first";
    }

    FilterGPX filter;
    ProjectContent content;
    // Both null arguments are refused before any error is set, so the code of the new filter is
    // still 0 after the two calls.
    EXPECT_FALSE(filter.Import(nullptr, &content));
    EXPECT_FALSE(filter.Import(dir.WideFile("f.gpx").c_str(), nullptr));
    EXPECT_EQ(filter.GetLastError(), 0);
    EXPECT_FALSE(filter.Import(L"", &content));
    EXPECT_EQ(filter.GetLastError(), 2);
    // Another new filter, since the one above already holds code 2 and could not show that this
    // call sets it.
    FilterGPX other;
    EXPECT_FALSE(other.Import(dir.WideFile("missing.gpx").c_str(), &content));
    EXPECT_EQ(other.GetLastError(), 2);
    FilterGPX third;
    // The temporary folder itself: the path exists, but it is not a regular file.
    EXPECT_FALSE(third.Import(Utf8ToWide(dir.Path()).c_str(), &content));
    EXPECT_EQ(third.GetLastError(), 2);
}

// A named pipe used to block the import and the probe for ever, a link to
// /dev/zero to read until memory ran out: only regular files up to
// GpxMaxFileSize are read, and the probe claims nothing else.
TEST(GpxImport, ReadsOnlyRegularFilesOfASensibleSize)
{
    kvtest::TempDir dir;
    const std::string fifo = dir.File("pipe.gpx");
    // No process opens the writing end, so a plain blocking open for reading would wait here
    // without end.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = dir.File("zero.gpx");
    ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
    const std::string huge = dir.File("huge.gpx");
    kvtest::WriteFile(huge, Doc(""));
    // Extends the file to one byte more than the limit. It still begins with a valid document, so
    // the size alone is the reason to refuse it.
    ASSERT_EQ(::truncate(huge.c_str(), static_cast<off_t>(GpxMaxFileSize + 1)), 0);  // sparse
    for (const std::string& path : {fifo, zero, huge}) {
        SCOPED_TRACE(path);
        FilterGPX filter;
        ProjectContent content;
        EXPECT_FALSE(filter.Probe(Utf8ToWide(path).c_str()));
        EXPECT_FALSE(filter.Import(Utf8ToWide(path).c_str(), &content));
        EXPECT_EQ(filter.GetLastError(), 2);
    }
}

// Only the last extension is removed: "My tour.v2.gpx" gives "My tour.v2".
TEST(GpxImport, NamesTheProjectAfterTheFileWhenTheFileHasNoName)
{
    kvtest::TempDir dir;
    kvtest::WriteFile(dir.File("My tour.v2.gpx"), Doc("<wpt lat=\"1\" lon=\"2\"/>"));
    FilterGPX filter;
    ProjectContent content;
    ASSERT_TRUE(filter.Import(dir.WideFile("My tour.v2.gpx").c_str(), &content));
    EXPECT_EQ(content.name, L"My tour.v2");
    EXPECT_EQ(content.waypoints.size(), 1u);
    EXPECT_EQ(filter.GetLastError(), 0);

    // 250 letters and ".gpx" make 254 characters, just under the 255 that common Linux file
    // systems allow for a name. The project name must come through without being cut. The content
    // is used a second time, so the name of the first import has to be replaced.
    const std::string longName(300, 'n');
    kvtest::WriteFile(dir.File(longName.substr(0, 250) + ".gpx"), Doc(""));
    ASSERT_TRUE(filter.Import(dir.WideFile(longName.substr(0, 250) + ".gpx").c_str(), &content));
    EXPECT_EQ(content.name, Utf8ToWide(longName.substr(0, 250)));
}

// GPX 1.0 keeps name and description directly below the root, while GPX 1.1 keeps them in
// metadata.
TEST(GpxRead, Gpx10NameAndDescriptionAndMetadataPrecedence)
{
    ProjectContent content;
    ASSERT_TRUE(ParseGpxText(content, "<gpx version=\"1.0\"><name>Old &amp; new</name><desc>d</desc>"
                                      "<wpt lat=\"1\" lon=\"2\"/></gpx>"));
    EXPECT_EQ(content.name, L"Old & new");
    EXPECT_EQ(content.description, L"d");

    ProjectContent both;
    // The metadata name wins although the root's name comes first in the file. The empty desc in
    // metadata does not count, so the description is taken from the root.
    ASSERT_TRUE(ParseGpxText(both, Doc("<name>root</name><metadata><name>meta</name><desc></desc></metadata>"
                                       "<desc>root desc</desc>")));
    EXPECT_EQ(both.name, L"meta");
    EXPECT_EQ(both.description, L"root desc");
}

TEST(GpxRead, PointFields)
{
    // Takes the symbol's name from the table, so that the test needs only the number 3 and does
    // not repeat the spelling.
    const std::string sym = GarminSymbolTable::GetName(3);
    // Each point tests several rules: blanks and single quotes in attributes, an empty elevation,
    // text after a number, an unknown symbol, and fields that are read for one kind of point but
    // not for another.
    const std::string body = "<wpt lat=\" 47.5\" lon='8.25'><ele></ele><name>W</name><desc>from desc</desc>"
                             "<sym>" + sym + "</sym></wpt>"
                             "<wpt lat=\"1e1\" lon=\"-2.5 km\"><cmt>c</cmt><desc>d</desc><sym>Nope</sym>"
                             "<ele> 12.5 </ele><time>2015-06-01T12:00:00+0200</time></wpt>"
                             "<rte><rtept lat=\"1\" lon=\"2\"><cmt>rc</cmt><sym>" + sym + "</sym>"
                             "<extensions><gpxtpx:TrackPointExtension><gpxtpx:hr>99</gpxtpx:hr>"
                             "</gpxtpx:TrackPointExtension></extensions></rtept></rte>"
                             "<trk><trkseg><trkpt lat=\"3\" lon=\"4\"><cmt>tc</cmt><sym>" + sym + "</sym>"
                             "<extensions><gpxx:WaypointExtension><gpxx:DisplayMode>SymbolOnly</gpxx:DisplayMode>"
                             "</gpxx:WaypointExtension></extensions></trkpt></trkseg></trk>";
    ProjectContent content;
    ASSERT_TRUE(ParseGpxText(content, Doc(body)));
    ASSERT_EQ(content.waypoints.size(), 2u);
    const Waypoint& a = *content.waypoints[0];
    EXPECT_EQ(a.lat, 47.5);
    EXPECT_EQ(a.lon, 8.25);
    // An empty ele element means no elevation. Text that is not a number, such as "x", fails the
    // import instead.
    EXPECT_FALSE(a.HasElevation());
    EXPECT_EQ(a.name, L"W");
    // desc serves as the comment when there is no cmt. The second waypoint has both, and there cmt
    // wins.
    EXPECT_EQ(a.comment, L"from desc");
    EXPECT_EQ(a.symbol, 3);
    EXPECT_EQ(a.time, 0);
    const Waypoint& b = *content.waypoints[1];
    EXPECT_EQ(b.lat, 10.0);
    // Reading stops at the first character that cannot belong to the number, so "-2.5 km" gives
    // -2.5.
    EXPECT_EQ(b.lon, -2.5);
    EXPECT_EQ(b.comment, L"c");
    // A symbol name that the table does not hold gives -1, the value for no symbol, and is not an
    // error.
    EXPECT_EQ(b.symbol, -1);
    EXPECT_EQ(b.elevation, 12.5);
    // The offset is accepted without a colon: 12:00 at +0200 is 10:00 UTC.
    EXPECT_EQ(b.time, 1433152800);

    ASSERT_EQ(content.routes.size(), 1u);
    const Waypoint& r = *(*content.routes[0])[0];
    EXPECT_EQ(r.comment, L"rc");
    EXPECT_EQ(r.symbol, 3);
    EXPECT_EQ(r.heartRate, 0) << "route points read no extensions";

    ASSERT_EQ(content.tracks.size(), 1u);
    const Waypoint& t = *(*(*content.tracks[0])[0])[0];
    // For track points the comment, the symbol and the display mode in the file are ignored, so
    // the fields keep their empty values.
    EXPECT_EQ(t.comment, L"");
    EXPECT_EQ(t.symbol, -1);
    EXPECT_EQ(t.displayMode, -1);
}

// Coordinates and elevations are read as "%lf" reads them, the usual short
// decimals through a shortcut: every value must be the one from_chars gives,
// to the last bit and sign.
TEST(GpxRead, NumbersReadToTheLastBit)
{
    // The values are literals that the compiler rounds to the nearest double. The longer texts lie
    // around 15 to 17 digits, where a double can no longer hold every decimal exactly. The last
    // entries show that reading ends quietly at the first character that does not fit: "7e" gives
    // 7, "7.5.1" gives 7.5, and "0x10" gives the 0 before the x.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"47.37701234", 47.37701234},
        {"8.54185678", 8.54185678},
        {"420.07", 420.07},
        {"0.1", 0.1},
        {"-0.0", -0.0},
        {"+8.5", 8.5},
        {" \t12", 12.0},
        {"5.", 5.0},
        {".25", 0.25},
        {"123456789012345", 123456789012345.0},
        {"999999999999999.9", 999999999999999.9},      // 16 digits
        {"0.12345678901234567", 0.12345678901234567},  // 17 digits
        {"00000000000000047.5", 47.5},
        {"2.5e2", 250.0},
        {"1.5E-1", 0.15},
        {"7e", 7.0},
        {"12abc", 12.0},
        {"7.5.1", 7.5},
        {"0x10", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A coordinate takes the value where it lies inside its range.
        const bool asLat = std::fabs(c.value) <= 90;
        const bool asLon = std::fabs(c.value) <= 180;
        ProjectContent content;
        // A value outside a coordinate's range is replaced by "1" there, because it would fail the
        // whole parse. The elevation has no such limit and takes every value: 420.07 is tested as
        // an elevation only, and 47.5 in all three places.
        ASSERT_TRUE(ParseGpxText(content, Doc(std::string("<wpt lat=\"") + (asLat ? c.text : "1") + "\" lon=\"" +
                                              (asLon ? c.text : "1") + "\"><ele>" + c.text + "</ele></wpt>")));
        const Waypoint& w = *content.waypoints[0];
        for (const auto& [read, used] : {std::pair{w.lat, asLat}, std::pair{w.lon, asLon}, std::pair{w.elevation, true}}) {
            if (!used)
                continue;
            EXPECT_EQ(read, c.value);
            // -0.0 and 0.0 compare as equal, so a lost sign shows only here.
            EXPECT_EQ(std::signbit(read), std::signbit(c.value));
        }
    }
    // Texts without a digit where the number should start, the words for infinity and
    // not-a-number, and a value too large for a double are refused, and with them the document.
    for (const char* text : {".", "e5", "-", "+-1", "inf", "nan", "1e999"}) {
        ProjectContent content;
        EXPECT_FALSE(ParseGpxText(content, Doc(std::string("<wpt lat=\"") + text + "\" lon=\"1\"/>"))) << text;
    }
}

// Every point kind refuses a position outside the world, to the last
// representable step past each limit; the limits themselves are positions.
TEST(GpxRead, PositionsInsideTheWorldOnly)
{
    // Doubles just above 90 are about 1.4e-14 apart and those just above 180 about 2.8e-14, so
    // these long decimals read as the first value past each limit. The last entry holds the
    // smallest positive double and a negative zero, both valid positions.
    const struct {
        const char* lat;
        const char* lon;
        bool ok;
    } cases[] = {
        {"90", "180", true},
        {"-90", "-180", true},
        {"90.000000000000014", "0", false},
        {"-90.000000000000014", "0", false},
        {"0", "180.00000000000003", false},
        {"0", "-180.00000000000003", false},
        {"91", "2", false},
        {"1", "181", false},
        {"1e308", "0", false},
        {"0", "-1e308", false},
        {"4.9e-324", "-0", true},
    };
    for (const auto& c : cases) {
        const std::string position = std::string("lat=\"") + c.lat + "\" lon=\"" + c.lon + "\"";
        // The same position is tried as a waypoint, a route point and a track point, so that the
        // range check cannot be missing for one of them.
        for (const std::string& body : {"<wpt " + position + "/>", "<rte><rtept " + position + "/></rte>",
                                        "<trk><trkseg><trkpt " + position + "/></trkseg></trk>"}) {
            ProjectContent content;
            EXPECT_EQ(ParseGpxText(content, Doc(body)), c.ok) << body;
        }
    }
}

// A time is read only where the writer can write it again: what the
// program shows after reading is what it saves.
TEST(GpxRead, TimesSurviveTheRoundTripOrAreNone)
{
    // What counts is the year in UTC, which must stay within 0000 to 9999. Half past midnight on
    // the first day at +01:00 is 23:30 of the year before, and 23:30 on the last day at -01:00
    // falls into the year 10000. The other two stay inside after the shift, the first at 00:30 and
    // the second at 22:30.
    const struct {
        const char* time;
        bool kept;
    } cases[] = {
        {"0000-01-01T00:30:00+01:00", false},
        {"9999-12-31T23:30:00-01:00", false},
        {"0000-01-01T01:30:00+01:00", true},
        {"9999-12-31T23:30:00+01:00", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        ProjectContent read;
        ASSERT_TRUE(ParseGpxText(read, Doc(std::string("<wpt lat=\"1\" lon=\"2\"><time>") + c.time + "</time></wpt>")));
        // 0 stands for no time. A time that cannot be kept is dropped without failing the file, so
        // the parse above succeeds in all cases.
        EXPECT_EQ(read.waypoints[0]->time != 0, c.kept);
        ProjectContent again;
        // Writes and reads once more: a kept time must come back unchanged, and a dropped one must
        // stay dropped.
        ASSERT_TRUE(ParseGpxText(again, WriteGpxText(read)));
        EXPECT_EQ(again.waypoints[0]->time, read.waypoints[0]->time);
    }
}

// Sensor values out of range are ignored and do not fail the file. The elements are found by their
// name whatever the prefix, so gpxtpx, ns3 and no prefix at all give the same result.
TEST(GpxRead, TrackPointExtensionRanges)
{
    // A heart rate of 255 is kept and 300 is not; a cadence of 254 is kept and 255 is not. Power
    // is held in 16 bits with a sign, so 40000 is expected as 40000 - 65536 = -25536, and 65535
    // ends up as -1. In the last case the first cad is "x" and hides the 70 beside it, then the
    // second extension sets 80, while its hr of 300 leaves the earlier 100 alone.
    const struct {
        const char* extensions;
        // No heart rate is 0, but no cadence or power is -1, because 0 is a real reading for those
        // two.
        int heartRate, cadence, power;
        double temperature;
    } cases[] = {
        {"<gpxtpx:TrackPointExtension><gpxtpx:hr>120</gpxtpx:hr><gpxtpx:cad>0</gpxtpx:cad></gpxtpx:TrackPointExtension>"
         "<gpxpx:PowerInWatts>65535</gpxpx:PowerInWatts>",
         120, 0, -1, NoValue},
        {"<ns3:TrackPointExtension><ns3:hr>0</ns3:hr><ns3:cad>255</ns3:cad></ns3:TrackPointExtension>"
         "<PowerInWatts>-5</PowerInWatts>",
         0, -1, -1, NoValue},
        {"<TrackPointExtension><hr>300</hr><cad>254</cad></TrackPointExtension><x:PowerInWatts>0</x:PowerInWatts>", 0,
         254, 0, NoValue},
        {"<gpxtpx:TrackPointExtension><gpxtpx:hr>255</gpxtpx:hr></gpxtpx:TrackPointExtension>"
         "<gpxx:TrackPointExtension><gpxx:Temperature>-3.5</gpxx:Temperature></gpxx:TrackPointExtension>",
         255, -1, -1, -3.5},
        {"<gpxx:TrackPointExtension><gpxx:Temperature>warm</gpxx:Temperature></gpxx:TrackPointExtension>"
         "<gpxpx:PowerInWatts>40000</gpxpx:PowerInWatts>",
         0, -1, static_cast<std::int16_t>(40000), NoValue},
        // The first element of a name counts within its parent; a later
        // extension element sets its values again.
        {"<PowerInWatts>5</PowerInWatts><TrackPointExtension><hr>100</hr><hr>110</hr><cad>x</cad><cad>70</cad>"
         "<Temperature>1</Temperature><Temperature>2</Temperature></TrackPointExtension>"
         "<PowerInWatts>6</PowerInWatts><TrackPointExtension><cad>80</cad><hr>300</hr></TrackPointExtension>",
         100, 80, 5, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extensions);
        ProjectContent content;
        ASSERT_TRUE(ParseGpxText(content, Doc(std::string("<trk><trkseg><trkpt lat=\"1\" lon=\"2\"><extensions>") +
                                              c.extensions + "</extensions></trkpt></trkseg></trk>")));
        const Waypoint& p = *(*(*content.tracks[0])[0])[0];
        EXPECT_EQ(p.heartRate, c.heartRate);
        EXPECT_EQ(p.cadence, c.cadence);
        EXPECT_EQ(p.power, c.power);
        // Exact comparison works for missing temperatures too, which requires NoValue to be equal
        // to itself; a NaN would fail here.
        EXPECT_EQ(p.temperature, c.temperature);
    }
}

TEST(GpxRead, ColoursLineTypesAndVisibility)
{
    // The file gives colours as RRGGBB while COLORREF keeps red in the lowest byte, so "563412"
    // becomes 0x123456. A leading # is not accepted and leaves the default colour. The line colour
    // wins over DisplayColor, whose names must match in case: "Red" is known and "red" is not.
    const struct {
        const char* extensions;
        COLORREF colour;
        std::uint8_t visible;
    } cases[] = {
        {"<line xmlns=\"x\"><color>FF0000</color></line>", 0x0000FF, 1},
        {"<line><color>#ff0000</color></line>", DefaultItemColour, 1},
        {"<line><color>563412</color></line><gpxx:RouteExtension><gpxx:DisplayColor>Red</gpxx:DisplayColor>"
         "</gpxx:RouteExtension>",
         0x123456, 1},
        {"<gpxx:RouteExtension><gpxx:DisplayColor>red</gpxx:DisplayColor></gpxx:RouteExtension>", DefaultItemColour, 1},
        {"<gpxx:RouteExtension><gpxx:DisplayColor>Transparent</gpxx:DisplayColor></gpxx:RouteExtension>", 0x000000, 1},
        {"<RouteExtension><DisplayColor>DarkYello</DisplayColor><Visible>0</Visible></RouteExtension>", 0x008080, 0},
        {"<gpxkv:RouteExtension><gpxkv:Visible>1</gpxkv:Visible></gpxkv:RouteExtension>", DefaultItemColour, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extensions);
        ProjectContent content;
        // The empty extensions element below the root must leave the waypoints visible.
        ASSERT_TRUE(ParseGpxText(content, Doc(std::string("<rte><extensions>") + c.extensions +
                                              "</extensions></rte><extensions></extensions>")));
        EXPECT_EQ(content.routes[0]->colour, c.colour);
        EXPECT_EQ(content.routes[0]->visible, c.visible);
        EXPECT_EQ(content.waypoints.visible, 1);
    }

    ProjectContent content;
    // The colour and the line type of the first track come from two different extension elements
    // inside one extensions element, so both have to be looked at.
    ASSERT_TRUE(ParseGpxText(
        content, Doc("<trk><extensions><gpxx:TrackExtension><gpxx:DisplayColor>Cyan</gpxx:DisplayColor>"
                     "</gpxx:TrackExtension><gpxkv:TrackExtension><gpxkv:LineType>Solid</gpxkv:LineType>"
                     "<gpxkv:Visible>0</gpxkv:Visible></gpxkv:TrackExtension></extensions>"
                     "<extensions><gpxkv:TrackExtension><gpxkv:LineType>Dot</gpxkv:LineType></gpxkv:TrackExtension>"
                     "</extensions><trkseg/><trkseg></trkseg></trk>"
                     "<trk><extensions><TrackExtension><LineType>Dashed</LineType></TrackExtension></extensions></trk>"
                     "<extensions><gpxkv:ProjectExtension><gpxkv:WaypointsVisible>0</gpxkv:WaypointsVisible>"
                     "</gpxkv:ProjectExtension></extensions>")));
    ASSERT_EQ(content.tracks.size(), 2u);
    const Track& t = *content.tracks[0];
    // Cyan is full green and blue without red, which in COLORREF order is 0xFFFF00.
    EXPECT_EQ(t.colour, 0xFFFF00u);
    EXPECT_EQ(t.lineType, 1) << "only the first extensions element counts";
    EXPECT_EQ(t.visible, 0);
    // The reader keeps empty segments, self-closing or not, although the writer leaves them out.
    ASSERT_EQ(t.size(), 2u);
    EXPECT_TRUE(t[0]->empty());
    EXPECT_TRUE(t[1]->empty());
    // Here the extension has no prefix and is still read: Solid above gives 1 and Dashed gives 0.
    EXPECT_EQ(content.tracks[1]->lineType, 0);
    EXPECT_EQ(content.waypoints.visible, 0);
}

TEST(GpxRead, EncodingsSignatureAndLeadingBlankLines)
{
    // The signature, blank lines and spaces come before the XML declaration, where strict XML
    // allows no white space. The name has the same letter as UTF-8 bytes and as a decimal
    // reference, then a hexadecimal reference, and a CDATA part whose <&> must stay as it is.
    ProjectContent utf8;
    ASSERT_TRUE(ParseGpxText(utf8, "\xEF\xBB\xBF\r\n\r\n  <?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                   "<gpx version=\"1.1\"><wpt lat=\"1\" lon=\"2\"><name>\xC3\xA9&#233;&#x20AC;"
                                   "<![CDATA[<&>]]></name></wpt></gpx>"));
    EXPECT_EQ(utf8.waypoints[0]->name, L"\u00e9\u00e9\u20ac<&>");

    // Byte 0x80 is the euro sign in windows-1252 but a control character in ISO-8859-1. The euro
    // sign is expected for both, so a file declared as ISO-8859-1 is read as windows-1252.
    for (const char* encoding : {"ISO-8859-1", "windows-1252"}) {
        ProjectContent ansi;
        ASSERT_TRUE(ParseGpxText(ansi, std::string("<?xml version=\"1.0\" encoding=\"") + encoding +
                                           "\"?><gpx version=\"1.1\"><wpt lat=\"1\" lon=\"2\"><name>\xE9\x80 &#233;"
                                           "</name></wpt></gpx>"));
        EXPECT_EQ(ansi.waypoints[0]->name, L"\u00e9\u20ac \u00e9") << encoding;
    }

    // Without a declaration the bytes count as UTF-8.
    ProjectContent undeclared;
    ASSERT_TRUE(ParseGpxText(undeclared, "<gpx version=\"1.0\"><name>\xC3\xA9</name></gpx>"));
    EXPECT_EQ(undeclared.name, L"\u00e9");
}

// Other programs read GPX files in UTF-16; so does this one, in either
// byte order, whatever encoding the declaration names.
TEST(GpxImport, ReadsUtf16Files)
{
    // The last character lies above U+FFFF and takes two UTF-16 units, so the reader has to join a
    // surrogate pair.
    const std::wstring name = L"Caf\u00e9 \u20ac \U0001D11E";
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<gpx version=\"1.1\" "
                             "xmlns=\"http://www.topografix.com/GPX/1/1\"><wpt lat=\"47.5\" lon=\"8.25\"><name>" +
                             WideToUtf8(name) + " &amp;</name></wpt></gpx>\r\n";
    // U+FEFF comes first as the byte order mark. Written in the loop below, it becomes the bytes
    // FF FE or FE FF, depending on the order.
    const std::u16string units = u"\uFEFF" + WideToUtf16(Utf8ToWide(text));
    kvtest::TempDir dir;
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        std::string bytes;
        for (const char16_t unit : units) {
            // Each unit is split by shifting and masking, so the bytes do not depend on the byte
            // order of the machine that runs the test.
            const char high = static_cast<char>(unit >> 8);
            const char low = static_cast<char>(unit & 0xFF);
            bytes += bigEndian ? high : low;
            bytes += bigEndian ? low : high;
        }
        kvtest::WriteFile(dir.File("u16.gpx"), bytes);
        FilterGPX filter;
        EXPECT_TRUE(filter.Probe(dir.WideFile("u16.gpx").c_str()));
        ProjectContent content;
        ASSERT_TRUE(filter.Import(dir.WideFile("u16.gpx").c_str(), &content)) << filter.GetLastError();
        ASSERT_EQ(content.waypoints.size(), 1u);
        EXPECT_EQ(content.waypoints[0]->name, name + L" &");
        EXPECT_EQ(content.waypoints[0]->lat, 47.5);
    }
}

TEST(GpxRead, PrefixedGpxElementsAreNotGpxElements)
{
    // The prefix is bound to the GPX namespace, yet the elements are skipped, since GPX elements
    // are matched by their plain names. The document itself is still valid, so parsing succeeds
    // and adds nothing.
    ProjectContent content;
    ASSERT_TRUE(ParseGpxText(content, "<gpx version=\"1.1\" xmlns:gpx=\"http://www.topografix.com/GPX/1/1\">"
                                      "<gpx:wpt lat=\"1\" lon=\"2\"/><gpx:trk/></gpx>"));
    EXPECT_TRUE(content.IsEmpty());
}

TEST(GpxRead, AppendsToWhatTheContentHolds)
{
    // Parsing does not empty the content as Import does. The existing name stays because the text
    // brings none of its own, and the new waypoint goes behind the old one.
    ProjectContent content;
    content.name = L"kept";
    kvtest::AddPoint(content.waypoints, 5, 5);
    ASSERT_TRUE(ParseGpxText(content, Doc("<wpt lat=\"1\" lon=\"2\"/>")));
    EXPECT_EQ(content.name, L"kept");
    ASSERT_EQ(content.waypoints.size(), 2u);
    EXPECT_EQ(content.waypoints[1]->lat, 1.0);
}

TEST(GpxProbe, RecognisesTheGpxDefaultNamespace)
{
    // The probe looks for the default namespace of GPX 1.0 or 1.1 and ignores case. It does not
    // need a complete document: the "other case" entry has no end tag and is still recognised.
    // Only a signature and white space may come before the root, apart from an XML declaration.
    const struct {
        const char* name;
        std::string text;
        bool expected;
    } cases[] = {
        {"GPX 1.1", Doc(""), true},
        {"GPX 1.0", "<gpx version=\"1.0\" xmlns=\"http://www.topografix.com/GPX/1/0\"></gpx>", true},
        {"other case", "\xEF\xBB\xBF \n<GPX XMLNS=\"HTTP://WWW.TOPOGRAFIX.COM/GPX/1/1\">", true},
        {"single quotes", "<gpx version='1.1' xmlns='http://www.topografix.com/GPX/1/1'></gpx>", true},
        {"blanks around =", "<gpx version=\"1.0\"\n  xmlns \t=\r\n \"http://www.topografix.com/GPX/1/0\"></gpx>", true},
        {"quotes that do not pair", "<gpx xmlns=\"http://www.topografix.com/GPX/1/1'></gpx>", false},
        {"prefix only", "<gpx:gpx xmlns:gpx=\"http://www.topografix.com/GPX/1/1\"></gpx:gpx>", false},
        {"no namespace", "<gpx version=\"1.1\"></gpx>", false},
        {"other namespace", "<gpx xmlns=\"http://www.topografix.com/GPX/1/2\"></gpx>", false},
        {"text first", "x<gpx xmlns=\"http://www.topografix.com/GPX/1/1\"></gpx>", false},
        {"empty", "", false},
    };
    kvtest::TempDir dir;
    for (const auto& c : cases) {
        kvtest::WriteFile(dir.File("p.gpx"), c.text);
        FilterGPX filter;
        EXPECT_EQ(filter.Probe(dir.WideFile("p.gpx").c_str()), c.expected) << c.name;
        // Not recognising a file is an answer and not an error, so the code stays 0 in both cases.
        EXPECT_EQ(filter.GetLastError(), 0);
    }
    FilterGPX filter;
    EXPECT_FALSE(filter.Probe(nullptr));
    EXPECT_FALSE(filter.Probe(dir.WideFile("missing.gpx").c_str()));
}

TEST(LooksLikeXml, SignatureWhiteSpaceAndFirstByte)
{
    // Passes the text as a begin and an end pointer, so the function gets its length from them and
    // not from a terminating zero.
    auto check = [](std::string_view text) { return LooksLikeXml(text.data(), text.data() + text.size()); };
    // Empty text passes, as does a signature with nothing after it: there is no first byte that
    // speaks against XML.
    EXPECT_TRUE(check(""));
    EXPECT_TRUE(check(" \t\r\n\v\f<x/>"));
    EXPECT_TRUE(check("\xEF\xBB\xBF<x/>"));
    EXPECT_TRUE(check("\xEF\xBB\xBF"));
    // Two of the three signature bytes are not a signature, so the first byte counts as ordinary
    // text and is not "<".
    EXPECT_FALSE(check("\xEF\xBB"));
    EXPECT_FALSE(check("x<"));
    // Null pointers give false, unlike the empty text above, although both ranges have length
    // zero.
    EXPECT_FALSE(LooksLikeXml(nullptr, nullptr));
}
