/*
 * Fills project contents in memory, has them written as GPX and compares the result with expected
 * text, byte for byte, so that indentation, element order and CR LF line ends are part of what is
 * checked. The GpxWrite tests take the text through WriteGpxText or straight from a stream, and
 * Body strips the fixed header so that they spell out just what follows it. The GpxExport tests go
 * through FilterGPX to a file in a temporary folder and look at the return value, the error
 * number, the bytes on disk and what else is left in the folder. No test leans on another: each
 * builds its own contents, and the one that lowers a process limit does so in a child process.
 */
#include "FilterTestSupport.h"
#include "GpxTestData.h"

#include "devices/tables/GarminTables.h"
#include "filters/core/FilterTime.h"
#include "filters/gpx/FilterGPX.h"
#include "geo/model/ProjectContent.h"
#include "geo/base/XmlWriter.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <limits>
#include <sstream>
#include <streambuf>
#include <string>
#include <sys/resource.h>
#include <utility>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using kvtest::GpxHeader;
using kvtest::Lines;
using kvtest::WriteGpxText;

namespace {

// The document without its fixed header; the header must be there.
std::string Body(const ProjectContent& content)
{
    // A wrong header is reported by a check that lets the test go on, so the body is still
    // compared. Text shorter than the header makes the second substr throw std::out_of_range,
    // which ends the test.
    const std::string text = WriteGpxText(content);
    EXPECT_EQ(text.substr(0, GpxHeader.size()), GpxHeader);
    return text.substr(GpxHeader.size());
}

} // namespace

TEST(GpxWrite, EmptyProjectIsHeaderAndEndTag)
{
    ProjectContent content;
    EXPECT_EQ(WriteGpxText(content), std::string(GpxHeader) + "</gpx>\r\n");
}

TEST(GpxWrite, WaypointWithNothingButAPosition)
{
    ProjectContent content;
    // The returned point already belongs to the container, so other tests set its fields through
    // the pointer. Here nothing is set, and the empty element shows that unset fields leave no
    // trace, not even an empty tag.
    kvtest::AddPoint(content.waypoints, 47.5, 8.25);
    EXPECT_EQ(Body(content), Lines({"  <wpt lat=\"47.50000000\" lon=\"8.25000000\">", "  </wpt>", "</gpx>"}));
}

TEST(GpxWrite, WaypointWithEveryField)
{
    ProjectContent content;
    content.name = L"Alps";
    // Positions are written with eight decimals and rounded, not cut: 179.123456789 becomes
    // 179.12345679. The value -0.5 keeps its sign and gets its leading zero.
    Waypoint* w = kvtest::AddPoint(content.waypoints, -0.5, 179.123456789);
    w->elevation = 1234.5;
    w->time = 1433152800;
    w->name = L"A & B <x>";
    w->comment = L"line\r\nbreak \"q\" \u00e9";
    w->symbol = 3;
    // Zero is a real display mode and is written as SymbolAndName. An unset mode must therefore be
    // some other value, or the waypoint with just a position would get extensions too.
    w->displayMode = 0;
    // Track-point values are not written for waypoints.
    w->heartRate = 100;
    w->temperature = 20;
    // The symbol's text comes from the table, so the test does not repeat it. The six spaces suit
    // a route point, while a waypoint's children sit at four, which is why substr(2) drops two of
    // them below.
    const std::string sym = std::string("      <sym>") + GarminSymbolTable::GetName(3) + "</sym>";
    EXPECT_EQ(Body(content), Lines({
                                 "  <metadata>",
                                 "    <name>Alps</name>",
                                 "  </metadata>",
                                 "  <wpt lat=\"-0.50000000\" lon=\"179.12345679\">",
                                 "    <ele>1234.50000000</ele>",
                                 "    <time>2015-06-01T10:00:00Z</time>",
                                 "    <name>A &#38; B &lt;x&gt;</name>",
                                 "    <cmt>line&#13;&#10;break &#34;q&#34; \xc3\xa9</cmt>",
                                 sym.substr(2),
                                 "    <extensions>",
                                 "      <gpxx:WaypointExtension>",
                                 "        <gpxx:DisplayMode>SymbolAndName</gpxx:DisplayMode>",
                                 "      </gpxx:WaypointExtension>",
                                 "    </extensions>",
                                 "  </wpt>",
                                 "</gpx>",
                             }));
}

TEST(GpxWrite, CharactersXmlDoesNotAllowAreLeftOut)
{
    // A control character (a name read from an overlay or a device can hold
    // one) would make the document unreadable to every XML reader; TAB, LF
    // and CR are allowed and written as references.
    const struct {
        // Some literals are in two pieces because a hex escape takes in every hex digit that
        // follows: \x01 directly before the letter b would be read as the single character 0x1B.
        // The last case holds allowed characters at the edges, U+D7FF and U+E000 on either side of
        // the surrogates, and one that needs four UTF-8 bytes.
        const wchar_t* text;
        const char* written;
    } cases[] = {
        {L"a\x01" L"b\x1F" L"c", "abc"},
        {L"\x0B\x0C" L"form feed", "form feed"},
        {L"tab\tline\r\nend", "tab&#9;line&#13;&#10;end"},
        {L"\xFFFE" L"x\xFFFF", "x"},
        {L"\xFFFD\U0001F600\xD7FF\xE000", "\xEF\xBF\xBD\xF0\x9F\x98\x80\xED\x9F\xBF\xEE\x80\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.text));
        ProjectContent content;
        content.name = c.text;
        Waypoint* w = kvtest::AddPoint(content.waypoints, 1.0, 2.0);
        w->name = c.text;
        w->comment = c.text;
        auto track = std::make_unique<Track>();
        track->name = c.text;
        content.tracks.Append(std::move(track));
        const std::string body = Body(content);
        const std::string written = c.written;
        // The same text is the name of the project, the waypoint and the track, so each search
        // includes a neighbouring line. Without it, one correct name would satisfy all three
        // checks.
        EXPECT_NE(body.find("<name>" + written + "</name>\r\n  </metadata>"), std::string::npos) << body;
        EXPECT_NE(body.find("<name>" + written + "</name>\r\n    <cmt>" + written + "</cmt>"), std::string::npos)
            << body;
        EXPECT_NE(body.find("<trk>\r\n    <name>" + written + "</name>"), std::string::npos) << body;
        // Looks over the whole body, not just the names. CR and LF are let through since they end
        // the lines; a raw TAB counts as an error because it has to appear as a reference.
        const auto control = std::find_if(body.begin(), body.end(), [](char ch) {
            // The cast matters where char is signed: the UTF-8 bytes from 0x80 up would be
            // negative there, hence below 0x20, and the case with non-ASCII text would fail.
            return static_cast<unsigned char>(ch) < 0x20 && ch != '\r' && ch != '\n';
        });
        EXPECT_EQ(control, body.end()) << body;
    }
}

TEST(GpxWrite, TimesBefore1970AreWrittenAndUnwritableOnesLeftOut)
{
    ProjectContent content;
    // A negative time has to be split by rounding the day down: -14182940 is day -165 plus 73060
    // seconds, which is 20:17:40 on 20 July 1969. Rounding toward zero would give day -164 and a
    // negative time of day.
    kvtest::AddPoint(content.waypoints, 1, 2)->time = -14182940;
    // One second after the last time with a four-digit year. The point is still written, without a
    // time element.
    kvtest::AddPoint(content.waypoints, 1, 2)->time = 253402300800;  // year 10000
    EXPECT_EQ(Body(content), Lines({
                                 "  <wpt lat=\"1.00000000\" lon=\"2.00000000\">",
                                 "    <time>1969-07-20T20:17:40Z</time>",
                                 "  </wpt>",
                                 "  <wpt lat=\"1.00000000\" lon=\"2.00000000\">",
                                 "  </wpt>",
                                 "</gpx>",
                             }));
}

// Points in a row share the text of their day: every time, on either side
// of midnight, of 1970 and of the years the text holds, is its own text.
TEST(GpxWrite, TimesAcrossDaysAndYears)
{
    // The order matters, since a day's text that is kept too long shows only when the day changes.
    // The row steps over midnight (1433203199 to 1433203200), goes back to the start of the
    // earlier day, crosses 1970 both ways, touches both ends of the years 0 to 9999, enters 29
    // February 2000 at 951782400 and ends on a day used before.
    const std::int64_t times[] = {
        1433152800, 1433203199, 1433203200, 1433203201, 1433116800, -1, -86400, -86401, 86399, 86400,
        -62167219200, -62167219201, 253402300799, 253402300800, 951782400 - 1, 951782400, 1433203199,
    };
    ProjectContent content;
    for (const std::int64_t time : times)
        kvtest::AddPoint(content.waypoints, 1, 2)->time = time;
    std::vector<std::string> texts;
    std::string expected;
    for (const std::int64_t time : times) {
        // The expected text is made for each time by itself, so this compares the writer with
        // FormatIso8601Time. An empty text means the time cannot be written, and then the whole
        // line is missing, not just its content.
        texts.push_back(FormatIso8601Time(time));
        expected += "  <wpt lat=\"1.00000000\" lon=\"2.00000000\">\r\n";
        if (!texts.back().empty())
            expected += "    <time>" + texts.back() + "</time>\r\n";
        expected += "  </wpt>\r\n";
    }
    expected += "</gpx>\r\n";
    EXPECT_EQ(Body(content), expected);
    // The comparison above would also hold if the writer and the formatter were wrong in the same
    // way, so a few texts are pinned here. The indexes follow the list of times: 10 and 11 are the
    // first second of year 0 and the one before it, 13 is the first of year 10000, and 6 is
    // exactly one day before 1970.
    EXPECT_EQ(texts[10], "0000-01-01T00:00:00Z");
    EXPECT_EQ(texts[11], "");
    EXPECT_EQ(texts[13], "");
    EXPECT_EQ(texts[6], "1969-12-31T00:00:00Z");
}

// A text longer than the writer's block makes the block larger; the lines
// around it stay whole and in order.
TEST(GpxWrite, TextsLongerThanTheOutputBlock)
{
    ProjectContent content;
    std::wstring name(200000, L'n');
    // Escapes at both ends show that neither the first nor the last character is lost. The 200000
    // characters grow to 5 + 199998 + 4 = 200007 bytes, so the encoded text is longer than its
    // source.
    name[0] = L'&';
    name.back() = L'>';
    kvtest::AddPoint(content.waypoints, 1, 2)->name = name;
    // A second, short point shows that writing goes on in the right place after the long text.
    kvtest::AddPoint(content.waypoints, 3, 4);
    const std::string encoded = "&#38;" + std::string(199998, 'n') + "&gt;";
    EXPECT_EQ(Body(content), Lines({
                                 "  <wpt lat=\"1.00000000\" lon=\"2.00000000\">",
                                 "    <name>" + encoded + "</name>",
                                 "  </wpt>",
                                 "  <wpt lat=\"3.00000000\" lon=\"4.00000000\">",
                                 "  </wpt>",
                                 "</gpx>",
                             }));
}

// A document of megabytes passes the writer's first small block and then
// many long ones; a text longer than the room left makes the block larger,
// in the first block or in a long one. Every line comes out whole and in
// order.
TEST(GpxWrite, LongDocumentsKeepEveryLineAcrossBlocks)
{
    struct LongName {
        int point;
        std::size_t length;
    };
    // Each entry is one document and lists the points that get a name, with its length. The empty
    // list is the plain case, in which no line is long.
    const std::vector<std::vector<LongName>> documents = {
        {},
        {{10, 140000}, {20, 1}},                   // larger than the first block's buffer
        {{1100, 60000}, {1101, 60000}},            // about where the first block ends
        {{3000, 300000}, {3001, 10}, {39999, 2000000}},  // larger than a long block's buffer
    };
    for (std::size_t d = 0; d < documents.size(); ++d) {
        SCOPED_TRACE(d);
        ProjectContent content;
        std::string expected;
        // The remainders keep the positions on the globe, 0 to 89 and 0 to 179. Being whole
        // numbers, they can be written here as the integer followed by eight zeros, without
        // repeating the writer's number formatting.
        for (int i = 0; i < 50000; ++i) {
            Waypoint* point = kvtest::AddPoint(content.waypoints, i % 90, i % 180);
            expected += "  <wpt lat=\"" + std::to_string(i % 90) + ".00000000\" lon=\"" + std::to_string(i % 180) +
                        ".00000000\">\r\n";
            for (const LongName& name : documents[d]) {
                if (name.point == i) {
                    // The letter depends on the point, so names that are swapped or run together
                    // differ: point 3000 is filled with k and point 3001 with l.
                    const std::string text(name.length, static_cast<char>('a' + i % 26));
                    point->name = std::wstring(text.begin(), text.end());
                    expected += "    <name>" + text + "</name>\r\n";
                }
            }
            expected += "  </wpt>\r\n";
        }
        expected += "</gpx>\r\n";
        const std::string body = Body(content);
        // Makes sure that the document really is longer than 2 MiB; a shorter one would pass
        // without having gone through many blocks.
        ASSERT_GT(body.size(), std::size_t{2} << 20);
        // Where they part, rather than megabytes of text.
        const auto differ = std::mismatch(body.begin(), body.end(), expected.begin(), expected.end());
        // mismatch stops at the end of the shorter text, so reaching expected.size() proves only
        // that the body begins with the expected text. The size check after it rules out anything
        // extra at the end.
        EXPECT_EQ(differ.first - body.begin(), static_cast<std::ptrdiff_t>(expected.size()));
        EXPECT_EQ(body.size(), expected.size());
    }
}

TEST(GpxWrite, DisplayModeOutsideTheTableWritesEmptyContainers)
{
    ProjectContent content;
    // The value 5 counts as set, so the containers are opened, but it has no name to put in them.
    // The zero position is written as well: 0, 0 is a valid place and does not mean that the
    // position is missing.
    kvtest::AddPoint(content.waypoints, 0, 0)->displayMode = 5;
    EXPECT_EQ(Body(content), Lines({
                                 "  <wpt lat=\"0.00000000\" lon=\"0.00000000\">",
                                 "    <extensions>",
                                 "      <gpxx:WaypointExtension>",
                                 "      </gpxx:WaypointExtension>",
                                 "    </extensions>",
                                 "  </wpt>",
                                 "</gpx>",
                             }));
}

TEST(GpxWrite, TrackWithPointExtensionsColourLineTypeAndHiddenFlag)
{
    ProjectContent content;
    auto track = std::make_unique<Track>();
    track->name = L"Ride";
    // The red part is the lowest byte of a colour, while the file puts red first, so 0x0000FF is
    // written as ff0000. This colour also has a name, which adds the DisplayColor element.
    track->colour = 0x0000FF;
    // The line type and the hidden flag share one gpxkv container, which comes after the gpxx one.
    track->lineType = 2;
    track->visible = 0;
    track->Append(std::make_unique<TrkSeg>());  // left out
    auto segment = std::make_unique<TrkSeg>();
    Waypoint* p = kvtest::AddPoint(*segment, 47, 8);
    p->time = 1433152800;
    p->comment = L"kept in the file";
    p->symbol = 3;  // never written for track points
    p->heartRate = 120;
    p->cadence = 85;
    // Power is held in a signed 16-bit field but written as unsigned. 65534 is stored as -2 and
    // must come out as 65534 again.
    p->power = static_cast<std::int16_t>(static_cast<std::uint16_t>(65534));
    p->temperature = 21.25;
    Waypoint* q = kvtest::AddPoint(*segment, 47.1, 8.1);
    // Temperatures are written with six significant digits, not with a fixed number of decimals:
    // 0.000123456789 becomes 0.000123457, while 21.25 stays as it is.
    q->temperature = 0.000123456789;
    track->Append(std::move(segment));
    content.tracks.Append(std::move(track));

    EXPECT_EQ(Body(content), Lines({
                                 "  <trk>",
                                 "    <name>Ride</name>",
                                 "    <extensions>",
                                 "      <line xmlns=\"http://www.topografix.com/GPX/gpx_style/0/2\">",
                                 "        <color>ff0000</color>",
                                 "      </line>",
                                 "      <gpxx:TrackExtension>",
                                 "        <gpxx:DisplayColor>Red</gpxx:DisplayColor>",
                                 "      </gpxx:TrackExtension>",
                                 "      <gpxkv:TrackExtension>",
                                 "        <gpxkv:LineType>Dot</gpxkv:LineType>",
                                 "        <gpxkv:Visible>0</gpxkv:Visible>",
                                 "      </gpxkv:TrackExtension>",
                                 "    </extensions>",
                                 "    <trkseg>",
                                 "      <trkpt lat=\"47.00000000\" lon=\"8.00000000\">",
                                 "        <time>2015-06-01T10:00:00Z</time>",
                                 "        <cmt>kept in the file</cmt>",
                                 "        <extensions>",
                                 "          <gpxtpx:TrackPointExtension>",
                                 "            <gpxtpx:hr>120</gpxtpx:hr>",
                                 "            <gpxtpx:cad>85</gpxtpx:cad>",
                                 "          </gpxtpx:TrackPointExtension>",
                                 "          <gpxpx:PowerInWatts>65534</gpxpx:PowerInWatts>",
                                 "          <gpxx:TrackPointExtension>",
                                 "            <gpxx:Temperature>21.25</gpxx:Temperature>",
                                 "          </gpxx:TrackPointExtension>",
                                 "        </extensions>",
                                 "      </trkpt>",
                                 "      <trkpt lat=\"47.10000000\" lon=\"8.10000000\">",
                                 "        <extensions>",
                                 "          <gpxx:TrackPointExtension>",
                                 "            <gpxx:Temperature>0.000123457</gpxx:Temperature>",
                                 "          </gpxx:TrackPointExtension>",
                                 "        </extensions>",
                                 "      </trkpt>",
                                 "    </trkseg>",
                                 "  </trk>",
                                 "</gpx>",
                             }));
}

// Track points without name and comment, the bulk of a long track, are
// written in one run from a text kept per set of fields; every set of fields,
// in a row where the set changes from point to point, must come out as a
// point with a name does, element by element, less its name line.
TEST(GpxWrite, TrackPointsOfEverySetOfFieldsAsElementByElement)
{
    // Picked for their formatting: whole, negative, fractional, very small, negative zero, and one
    // with seven digits, which six significant digits turn into 1.23457e+06.
    const double temperatures[] = {15, -5, 21.25, 0.000123456789, -0.0, 1234567};
    auto fill = [&](TrkSeg& segment, const wchar_t* name) {
        // Each of the six low bits switches one field on, so 0 to 63 gives every combination once,
        // and neighbouring points never have the same set.
        for (unsigned fields = 0; fields < 64; ++fields) {
            Waypoint* p = kvtest::AddPoint(segment, 47 + fields * 0.001, 8 - fields * 0.002);
            p->name = name;
            if (fields & 1)
                p->elevation = 400.2 + fields;
            // When the time bit is set and the elevation bit is not, the time falls in the year
            // 10000 and has no text. Such a point has the field but must be written without the
            // element.
            if (fields & 2)
                p->time = fields % 4 == 2 ? 253402300800 : 1433152800 + fields * 3600;  // some without text
            if (fields & 4)
                p->heartRate = static_cast<std::int16_t>(90 + fields);
            if (fields & 8)
                p->cadence = static_cast<std::int16_t>(fields);
            // From 65016 to 65063, all above the signed 16-bit maximum of 32767, so each is stored
            // as a negative number.
            if (fields & 16)
                p->power = static_cast<std::int16_t>(static_cast<std::uint16_t>(65000 + fields));
            if (fields & 32)
                p->temperature = temperatures[fields % 6];
        }
    };
    // Builds the same track each time; just the name given to its points differs, and that alone
    // decides which way they are written.
    auto body = [&](const wchar_t* name) {
        ProjectContent content;
        auto track = std::make_unique<Track>();
        auto segment = std::make_unique<TrkSeg>();
        fill(*segment, name);
        track->Append(std::move(segment));
        content.tracks.Append(std::move(track));
        return Body(content);
    };
    const std::string common = body(L"");
    std::string named = body(L"n");
    const std::string nameLine = "        <name>n</name>\r\n";
    // If the names were not written at all, both texts would be equal and the comparison below
    // would prove nothing.
    ASSERT_NE(named.find(nameLine), std::string::npos);
    // Each round removes one name line, so the loop ends when none is left. The line includes its
    // indentation and CR LF, so no blank remainder stays behind.
    for (std::size_t at; (at = named.find(nameLine)) != std::string::npos;)
        named.erase(at, nameLine.size());
    EXPECT_EQ(common, named);
    // Both texts could share a wrong number format, so two values are checked directly. Point 37
    // gets -5 (37 % 6 = 1) and point 35 gets 1234567 (35 % 6 = 5).
    EXPECT_NE(common.find("<gpxx:Temperature>-5</gpxx:Temperature>"), std::string::npos);
    EXPECT_NE(common.find("<gpxx:Temperature>1.23457e+06</gpxx:Temperature>"), std::string::npos);
}

TEST(GpxWrite, RouteColoursAndHiddenRoutes)
{
    ProjectContent content;
    auto custom = std::make_unique<Route>();
    // A colour without a name gets just the style line, with its bytes reversed from 0x123456 to
    // 563412, and no gpxx container.
    custom->colour = 0x123456;
    Waypoint* r = kvtest::AddPoint(*custom, 1, 2);
    r->symbol = 3;
    r->heartRate = 99;  // route points carry no extensions
    content.routes.Append(std::move(custom));
    auto black = std::make_unique<Route>();
    // Black is zero and still counts as a set colour, so zero cannot stand for no colour. The
    // route has no points, yet its extensions are written.
    black->colour = 0x000000;
    black->visible = 0;
    content.routes.Append(std::move(black));
    const std::string sym = std::string("      <sym>") + GarminSymbolTable::GetName(3) + "</sym>";

    EXPECT_EQ(Body(content), Lines({
                                 "  <rte>",
                                 "    <extensions>",
                                 "      <line xmlns=\"http://www.topografix.com/GPX/gpx_style/0/2\">",
                                 "        <color>563412</color>",
                                 "      </line>",
                                 "    </extensions>",
                                 "    <rtept lat=\"1.00000000\" lon=\"2.00000000\">",
                                 sym,
                                 "    </rtept>",
                                 "  </rte>",
                                 "  <rte>",
                                 "    <extensions>",
                                 "      <line xmlns=\"http://www.topografix.com/GPX/gpx_style/0/2\">",
                                 "        <color>000000</color>",
                                 "      </line>",
                                 "      <gpxx:RouteExtension>",
                                 "        <gpxx:IsAutoNamed>false</gpxx:IsAutoNamed>",
                                 "        <gpxx:DisplayColor>Black</gpxx:DisplayColor>",
                                 "      </gpxx:RouteExtension>",
                                 "      <gpxkv:RouteExtension>",
                                 "        <gpxkv:Visible>0</gpxkv:Visible>",
                                 "      </gpxkv:RouteExtension>",
                                 "    </extensions>",
                                 "  </rte>",
                                 "</gpx>",
                             }));
}

TEST(GpxWrite, TracksWithoutPointsAndLineTypeOnly)
{
    ProjectContent content;
    auto empty = std::make_unique<Track>();
    empty->name = L"Nothing";
    // A segment without points leaves no trkseg element, but the track itself stays, with its
    // name.
    empty->Append(std::make_unique<TrkSeg>());
    content.tracks.Append(std::move(empty));
    auto dotted = std::make_unique<Track>();
    // Without a colour there is neither a style line nor a gpxx container, so the line type stands
    // alone in the extensions.
    dotted->lineType = 2;
    content.tracks.Append(std::move(dotted));
    content.description = L"only a description";
    // The flag belongs to the waypoints as a whole, so it goes into the document's own extensions
    // after the tracks, even though there are no waypoints.
    content.waypoints.visible = 0;

    EXPECT_EQ(Body(content), Lines({
                                 "  <metadata>",
                                 "    <desc>only a description</desc>",
                                 "  </metadata>",
                                 "  <trk>",
                                 "    <name>Nothing</name>",
                                 "  </trk>",
                                 "  <trk>",
                                 "    <extensions>",
                                 "      <gpxkv:TrackExtension>",
                                 "        <gpxkv:LineType>Dot</gpxkv:LineType>",
                                 "      </gpxkv:TrackExtension>",
                                 "    </extensions>",
                                 "  </trk>",
                                 "  <extensions>",
                                 "    <gpxkv:ProjectExtension>",
                                 "      <gpxkv:WaypointsVisible>0</gpxkv:WaypointsVisible>",
                                 "    </gpxkv:ProjectExtension>",
                                 "  </extensions>",
                                 "</gpx>",
                             }));
}

namespace {

// Accepts a number of bytes, then fails every write.
class FailingBuffer : public std::streambuf {
public:
    explicit FailingBuffer(std::size_t capacity) : capacity_(capacity) {}
    std::size_t written = 0;
    int calls = 0;

protected:
    // A write that does not fit is refused whole, never in part, so written grows in whole writes
    // and stays within the capacity. Returning fewer than n bytes is what makes the stream set its
    // bad bit. The refused call is counted too.
    std::streamsize xsputn(const char*, std::streamsize n) override
    {
        ++calls;
        if (written + static_cast<std::size_t>(n) > capacity_)
            return 0;
        written += static_cast<std::size_t>(n);
        return n;
    }
    // There is no buffer area, so a character put singly ends up here and fails, without being
    // counted in calls.
    int_type overflow(int_type) override { return traits_type::eof(); }

private:
    std::size_t capacity_;
};

} // namespace

TEST(GpxWrite, StopsWhenTheStreamFails)
{
    ProjectContent content;
    for (int i = 0; i < 20000; ++i)
        kvtest::AddPoint(content.waypoints, i * 0.001, 1);
    // The full length is measured first to be sure that the document is far larger than the 100000
    // bytes accepted below, so the failure comes in the middle.
    const std::size_t full = WriteGpxText(content).size();
    ASSERT_GT(full, 500000u);

    // The limit lies between one and two blocks of 65536 bytes. If the first is accepted, a second
    // would bring the total to 131072 and is refused, which gives 65536 / 65536 + 1 = 2 calls. A
    // writer that carried on after the failure would make more.
    FailingBuffer buffer(100000);
    std::ostream out(&buffer);
    XmlIndent indent(0, 2);
    EXPECT_FALSE(FilterGPX::WriteGpx(&content, out, indent));
    EXPECT_LE(buffer.written, 100000u);
    // Nothing more is attempted once the stream has failed.
    EXPECT_EQ(buffer.calls, static_cast<int>(buffer.written / 65536) + 1);

    std::ostringstream good;
    EXPECT_FALSE(FilterGPX::WriteGpx(nullptr, good, indent));
}

TEST(GpxExport, WritesTheDocumentWithCrLf)
{
    kvtest::TempDir dir;
    ProjectContent content;
    kvtest::MakeFullProject(content);
    FilterGPX filter;
    ASSERT_TRUE(filter.Export(dir.WideFile("out.gpx").c_str(), &content));
    EXPECT_EQ(filter.GetLastError(), 0);
    const std::string bytes = kvtest::ReadFileBytes(dir.File("out.gpx"));
    // The file must hold the same bytes as the text written to a stream, so opening it must not
    // add or translate line ends.
    EXPECT_EQ(bytes, WriteGpxText(content));
    // The declaration is 55 characters long, and CR LF makes it 57.
    EXPECT_EQ(bytes.substr(0, 57), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\r\n");
    EXPECT_NE(bytes.find("\r\n  <wpt lat=\"47.50000000\" lon=\"8.25000000\">\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("<color>563412</color>\r\n"), std::string::npos);
    // Every line ends with CR LF.
    for (std::size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1))
        ASSERT_EQ(bytes[at - 1], '\r') << at;
    // Only the file itself is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(GpxExport, ArgumentAndOpenFailures)
{
    kvtest::TempDir dir;
    ProjectContent content;
    FilterGPX filter;
    // Null arguments are refused without setting an error number, which is why it is still 0 after
    // both calls. An empty path is different: it counts as a file that cannot be opened and gives
    // 2.
    EXPECT_FALSE(filter.Export(nullptr, &content));
    EXPECT_FALSE(filter.Export(dir.WideFile("a.gpx").c_str(), nullptr));
    EXPECT_EQ(filter.GetLastError(), 0);
    EXPECT_FALSE(filter.Export(L"", &content));
    EXPECT_EQ(filter.GetLastError(), 2);

    // A new filter for each case, so that the 2 cannot be left over from the call before. The
    // cases are a folder that does not exist and a path that is itself a folder.
    FilterGPX other;
    EXPECT_FALSE(other.Export(dir.WideFile("missing/a.gpx").c_str(), &content));
    EXPECT_EQ(other.GetLastError(), 2);
    FilterGPX third;
    EXPECT_FALSE(third.Export(Utf8ToWide(dir.Path()).c_str(), &content));
    EXPECT_EQ(third.GetLastError(), 2);
}

// A save that fails half-way leaves the file it would replace as it was.
TEST(GpxExport, FailedWriteKeepsTheOldFile)
{
    kvtest::TempDir dir;
    const std::string target = dir.File("keep.gpx");
    const std::string old = "old content\r\n";
    kvtest::WriteFile(target, old);

    ProjectContent content;
    // Each point takes about 100 bytes with its name, so the document comes to about 500 kB, five
    // times the limit set below.
    for (int i = 0; i < 5000; ++i)
        kvtest::AddPoint(content.waypoints, i * 0.001, 1)->name = L"a fairly long waypoint name";

    // The limit applies to the whole process, and a lowered hard limit cannot be raised again
    // without privileges. In a child it ends with the child, and the parent can save the same
    // contents normally afterwards.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The file size limit makes the writes fail with EFBIG.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{100000, 100000};
        setrlimit(RLIMIT_FSIZE, &limit);
        FilterGPX filter;
        const bool ok = filter.Export(Utf8ToWide(target).c_str(), &content);
        // Failed checks in the child would not reach the parent, so the outcome is passed on as
        // the exit status. _exit skips destructors and exit handlers, which belong to the parent's
        // run of the test.
        _exit(!ok && filter.GetLastError() == 5 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit status has a meaning only if the child ended by itself; a child killed by a signal
    // stops the test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the export did not fail with error 5";
    EXPECT_EQ(kvtest::ReadFileBytes(target), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "a temporary file was left";

    // Without the limit the same save replaces the file.
    FilterGPX filter;
    ASSERT_TRUE(filter.Export(Utf8ToWide(target).c_str(), &content));
    EXPECT_EQ(kvtest::ReadFileBytes(target), WriteGpxText(content));
}

// A point off the globe would make the reader refuse the whole file: the
// export writes none, fails (5) with the point named and its place, and
// leaves the old file as it was. The writer's bounds are the reader's: the
// edges of the globe are written and read back.
TEST(GpxExport, APointOffTheGlobeIsNamedAndNoFileIsWritten)
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        // A lambda without captures converts to a plain function pointer, so each case can carry
        // the way to its point and apply it to a project built later.
        Waypoint* (*point)(ProjectContent&);  // of MakeFullProject
        double lat, lon;
        // The indexes in the lambdas start at 0 and the numbers in the text at 1, so waypoints[2]
        // is Waypoint 3. A name appears in quotes if there is one and is otherwise left out. The
        // coordinates need more than six digits: 90.000001 would otherwise read as 90, which is a
        // valid latitude.
        const wchar_t* detail;
    };
    const Case cases[] = {
        {[](ProjectContent& c) { return c.waypoints[0]; }, 162.77, 8.25,
         L"Waypoint 1 \"A & B <x>\" lies off the globe (latitude 162.77, longitude 8.25)."},
        {[](ProjectContent& c) { return c.waypoints[2]; }, 0, -180.5,
         L"Waypoint 3 lies off the globe (latitude 0, longitude -180.5)."},
        {[](ProjectContent& c) { return (*c.routes[0])[1]; }, -91872.19, -153590.39,
         L"Point 2 of route 1 \"Route 1\" lies off the globe (latitude -91872.19, longitude -153590.39)."},
        {[](ProjectContent& c) { return (*c.routes[1])[0]; }, nan, 2,
         L"Point 1 of route 2 lies off the globe (latitude nan, longitude 2)."},
        // A track point without name, written in one run, and one after an
        // empty segment.
        {[](ProjectContent& c) { return (*(*c.tracks[0])[0])[3]; }, 47.01, inf,
         L"Point 4 of segment 1 of track 1 \"Ride\" lies off the globe (latitude 47.01, longitude inf)."},
        {[](ProjectContent& c) { return (*(*c.tracks[0])[2])[0]; }, 90.000001, 8.1,
         L"Point 1 of segment 3 of track 1 \"Ride\" lies off the globe (latitude 90.000001, longitude 8.1)."},
        {[](ProjectContent& c) { return (*(*c.tracks[1])[0])[0]; }, -90.5, 20,
         L"Point 1 of segment 1 of track 2 lies off the globe (latitude -90.5, longitude 20)."},
    };
    kvtest::TempDir dir;
    const std::string target = dir.File("keep.gpx");
    const std::string old = "old content\r\n";
    kvtest::WriteFile(target, old);
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.detail));
        // Built anew for each case, so exactly one point is off the globe and the message cannot
        // name one from an earlier round.
        ProjectContent content;
        kvtest::MakeFullProject(content);
        Waypoint* point = c.point(content);
        point->lat = c.lat;
        point->lon = c.lon;
        FilterGPX filter;
        EXPECT_FALSE(filter.Export(Utf8ToWide(target).c_str(), &content));
        EXPECT_EQ(filter.GetLastError(), 5);
        EXPECT_EQ(filter.GetLastErrorDetail(), c.detail);
        EXPECT_EQ(kvtest::ReadFileBytes(target), old);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "a file was left";
    }

    ProjectContent edges;
    kvtest::MakeFullProject(edges);
    // All four combinations of the extreme values, since the bounds themselves belong to the
    // allowed range.
    const std::pair<double, double> corners[] = {{90, 180}, {-90, -180}, {-90, 180}, {90, -180}};
    // Covers a waypoint, a route point and track points of two tracks, among them the unnamed one
    // that is written in a run.
    Waypoint* points[] = {edges.waypoints[0], (*edges.routes[0])[1], (*(*edges.tracks[0])[0])[3],
                          (*(*edges.tracks[1])[0])[0]};
    for (std::size_t i = 0; i < 4; ++i) {
        points[i]->lat = corners[i].first;
        points[i]->lon = corners[i].second;
    }
    FilterGPX filter;
    ASSERT_TRUE(filter.Export(Utf8ToWide(target).c_str(), &edges));
    ProjectContent reread;
    ASSERT_TRUE(filter.Import(Utf8ToWide(target).c_str(), &reread));
    // The same places can be used after reading back because these track points are in first
    // segments. Segments without points are not written, so one that follows an empty segment
    // would have a different index here.
    const Waypoint* read[] = {reread.waypoints[0], (*reread.routes[0])[1], (*(*reread.tracks[0])[0])[3],
                              (*(*reread.tracks[1])[0])[0]};
    for (std::size_t i = 0; i < 4; ++i) {
        // Exact comparison of doubles works here because 90 and 180 are whole numbers and lose
        // nothing when written with eight decimals.
        EXPECT_EQ(read[i]->lat, corners[i].first) << i;
        EXPECT_EQ(read[i]->lon, corners[i].second) << i;
    }
}
