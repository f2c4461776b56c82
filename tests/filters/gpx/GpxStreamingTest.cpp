// Large documents are read in runs of sibling elements; these cases put
// markup that could mislead the cutting of runs into long tracks.
#include "FilterTestSupport.h"
#include "GpxTestData.h"

#include "filters/gpx/FilterGPX.h"
#include "filters/core/FilterTime.h"
#include "geo/model/ProjectContent.h"

#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <vector>

using kvtest::ParseGpxText;

namespace {

// Unix seconds for 2015-06-01T10:00:00Z. Point i is stamped T0 + i, so time rises by one second
// per point and ExpectPoints can work out the expected time from the index alone.
constexpr std::int64_t T0 = 1433152800;

double LatOf(int i) { return 40.0 + i * 1e-5; }

// Numbers as the writer writes them, whatever the locale of the test.
std::string Number(double value)
{
    // Thirty-two characters are ample for the small coordinates passed in: 40.00003 becomes
    // 40.00003000, eleven characters. to_chars writes no terminating zero, so the string has to be
    // built from the range up to result.ptr.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 8);
    return std::string(text, result.ptr);
}

double ParseNumber(const std::string& text)
{
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Elevation, time and heart rate follow from the index, which lets ExpectPoints check them without
// stored data. Heart rate cycles through 60 to 249: point 189 has 249 and point 190 starts again
// at 60. The text in inside lands between the time and the extensions, among the point's own child
// elements.
std::string Point(int i, std::string_view inside = {})
{
    return "<trkpt lat=\"" + Number(LatOf(i)) + "\" lon=\"8.5\">\n  <ele>" + std::to_string(i) + "</ele>\n  <time>" +
           FormatIso8601Time(T0 + i) + "</time>\n" + std::string(inside) +
           "  <extensions><gpxtpx:TrackPointExtension><gpxtpx:hr>" + std::to_string(60 + i % 190) +
           "</gpxtpx:hr></gpxtpx:TrackPointExtension></extensions>\n</trkpt>\n";
}

// A segment of count points from first on; extra is put in front of the
// point numbered at (a negative at puts nothing anywhere).
std::string Segment(int first, int count, int at = -1, std::string_view extra = {}, std::string_view inside = {})
{
    std::string text = "<trkseg>\n";
    for (int i = first; i < first + count; ++i) {
        if (i == at)
            text += extra;
        text += Point(i, i == at ? inside : std::string_view());
    }
    return text + "</trkseg>\n";
}

// Wraps body as direct children of the root. Only the default namespace is declared, so the gpxtpx
// and gpxkv prefixes in the test bodies are undeclared, and the tests expect the reader to take
// such elements all the same.
std::string Document(std::string_view body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" "
           "xmlns=\"http://www.topografix.com/GPX/1/1\">\n" +
           std::string(body) + "</gpx>\n";
}

// Checks a segment against the values Point writes from first onwards. The size comes first
// because the loop indexes the segment up to count. A failing ASSERT leaves only this function, so
// a caller goes on with its next check.
void ExpectPoints(const TrkSeg& segment, int first, int count)
{
    ASSERT_EQ(segment.size(), static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        const Waypoint& p = *segment[static_cast<std::size_t>(k)];
        const int i = first + k;
        // The comparison is exact, so the expected latitude takes the same way through
        // eight-decimal text as the document did. LatOf(i) itself may differ from the parsed
        // number in its last bits, because the sum 40.0 + i * 1e-5 carries its own rounding.
        ASSERT_EQ(p.lat, ParseNumber(Number(LatOf(i)))) << i;
        ASSERT_EQ(p.elevation, i) << i;
        ASSERT_EQ(p.time, T0 + i) << i;
        ASSERT_EQ(p.heartRate, 60 + i % 190) << i;
    }
}

} // namespace

TEST(GpxStreaming, MarkupThatLooksLikeTheEndOfAPoint)
{
    constexpr int N = 3000;  // about 600 kB per segment: several runs each
    // The order of the entries matters: case k becomes segment k of the track, and the CDATA name
    // is looked up below as segment 3. Several entries hold an end tag that does not close the
    // point, so a cut at the first one found by plain text search would fall in the wrong place.
    const struct {
        const char* name;
        std::string extra;   // before the point
        std::string inside;  // inside the point
    } cases[] = {
        {"comment", "<!-- </trkpt> -->\n", ""},
        {"text between points", "stray text\n", ""},
        {"processing instruction", "<?pi </trkpt> ?>\n", ""},
        {"CDATA name", "", "  <name><![CDATA[a</trkpt>b]]></name>\n"},
        {"nested trkpt", "", "  <extensions><trkpt lat=\"0\" lon=\"0\"></trkpt></extensions>\n"},
        {"other element", "<extensions><x>1</x></extensions>\n", ""},
        {"comment in a point", "", "  <!-- </trkpt></trkseg> -->\n"},
    };
    for (const int at : {1, 1500, N - 1}) {
        std::string body = "<trk><name>T</name>\n";
        for (const auto& c : cases)
            body += Segment(0, N, at, c.extra, c.inside);
        // A track extension between segments interrupts the row of trkseg siblings. The line type
        // must still reach the track, where Dot reads back as 2, and the two-point segment after
        // it must still be added.
        body += "<extensions><gpxkv:TrackExtension><gpxkv:LineType>Dot</gpxkv:LineType></gpxkv:TrackExtension>"
                "</extensions>\n" +
                Segment(0, 2) + "</trk>\n<wpt lat=\"1\" lon=\"2\"/>\n";
        ProjectContent content;
        ASSERT_TRUE(ParseGpxText(content, Document(body))) << at;
        ASSERT_EQ(content.tracks.size(), 1u);
        const Track& track = *content.tracks[0];
        EXPECT_EQ(track.name, L"T");
        EXPECT_EQ(track.lineType, 2);
        // Seven case segments plus the short one give 8. The nested trkpt and the foreign elements
        // must not show up as points or segments, which the exact sizes here and in ExpectPoints
        // verify.
        ASSERT_EQ(track.size(), std::size(cases) + 1);
        for (std::size_t s = 0; s < std::size(cases); ++s) {
            SCOPED_TRACE(cases[s].name);
            ExpectPoints(*track[s], 0, N);
        }
        ExpectPoints(*track[std::size(cases)], 0, 2);
        EXPECT_EQ((*track[3])[static_cast<std::size_t>(at)]->name, L"a</trkpt>b");
        EXPECT_EQ(content.waypoints.size(), 1u);
    }
}

TEST(GpxStreaming, ManySmallSegmentsAndTracks)
{
    std::string body;
    for (int t = 0; t < 3; ++t) {
        body += "<trk>\n";
        // Segment s starts at point s, so neighbours overlap by one point: segment 5 holds points
        // 5 and 6, segment 6 holds 6 and 7. A segment lost or swapped where two runs meet
        // therefore shows up as wrong values.
        for (int s = 0; s < 800; ++s)
            body += Segment(s, 2);
        body += "</trk>\n";
    }
    ProjectContent content;
    ASSERT_TRUE(ParseGpxText(content, Document(body)));
    ASSERT_EQ(content.tracks.size(), 3u);
    for (const Track* track : content.tracks) {
        ASSERT_EQ(track->size(), 800u);
        for (int s = 0; s < 800; ++s)
            ExpectPoints(*(*track)[static_cast<std::size_t>(s)], s, 2);
    }
}

TEST(GpxStreaming, ManyWaypointsAroundATrack)
{
    std::string body;
    for (int i = 0; i < 6000; ++i) {
        body += "<wpt lat=\"" + Number(LatOf(i)) + "\" lon=\"1\"><name>W" + std::to_string(i) + "</name></wpt>\n";
        // After waypoint 3000 a track, loose text and a route break the row of waypoints. W3001
        // must still follow W3000 in the list, because the loop below ties each name to its index.
        if (i == 3000)
            body += "<trk>" + Segment(0, 10) + "</trk>\ntext in the root\n<rte><rtept lat=\"1\" lon=\"2\"/></rte>\n";
    }
    ProjectContent content;
    ASSERT_TRUE(ParseGpxText(content, Document(body)));
    ASSERT_EQ(content.waypoints.size(), 6000u);
    for (int i = 0; i < 6000; ++i)
        ASSERT_EQ(content.waypoints[static_cast<std::size_t>(i)]->name, L"W" + std::to_wstring(i));
    ASSERT_EQ(content.tracks.size(), 1u);
    ExpectPoints(*(*content.tracks[0])[0], 0, 10);
    EXPECT_EQ(content.routes.size(), 1u);
}

TEST(GpxStreaming, ErrorsDeepInsideALongSegment)
{
    constexpr int N = 3000;
    const std::string good = Document("<trk>" + Segment(0, N) + "</trk>");
    ProjectContent content;
    ASSERT_TRUE(ParseGpxText(content, good));
    ExpectPoints(*(*content.tracks[0])[0], 0, N);

    // Each case must spoil the whole document, whether the markup is malformed or only one value
    // is unreadable: a single trkpt with the latitude x makes the parse fail, it is not just
    // skipped.
    const struct {
        const char* name;
        std::string extra;
        std::string inside;
    } cases[] = {
        {"mismatched end tag", "", "  <a></b>\n"},
        {"unclosed element", "", "  <a>\n"},
        {"unterminated comment", "<!-- ", ""},
        {"bad latitude", "<trkpt lat=\"x\" lon=\"1\"></trkpt>\n", ""},
        {"bad elevation", "<trkpt lat=\"1\" lon=\"1\"><ele>high</ele></trkpt>\n", ""},
        {"stray end tag", "</trkpt>\n", ""},
        {"end of segment inside a point", "", "</trkseg>"},
    };
    for (const int at : {1, 2000}) {
        for (const auto& c : cases) {
            ProjectContent bad;
            EXPECT_FALSE(ParseGpxText(bad, Document("<trk>" + Segment(0, N, at, c.extra, c.inside) + "</trk>")))
                << c.name << " at " << at;
            // With at = 2000 the reader has 2000 good points in front of the error, yet nothing of
            // them may remain in the project after a failed parse.
            EXPECT_TRUE(bad.IsEmpty()) << c.name;
        }
    }
    // Cut off at any of these places.
    for (const std::size_t cut : {good.size() / 3, good.size() / 2, good.size() - 20}) {
        // The last cut, 20 characters from the end, leaves all 3000 points complete: the closing
        // tags take 23 characters, so the text stops three characters into the end tag of the
        // segment. The view is not zero terminated and good goes on behind it, so the reader has
        // to stop at the end pointer.
        ProjectContent cutOff;
        EXPECT_FALSE(ParseGpxText(cutOff, std::string_view(good).substr(0, cut))) << cut;
    }
}

// A file of over 12 MiB is read through a mapping that lets go of what lies
// well behind the reader: Import gives exactly the points of the text, and a
// cut copy still fails to parse.
TEST(GpxStreaming, LargeFilesThroughImport)
{
    constexpr int N = 70000;
    const std::string text = Document("<trk>" + Segment(0, N) + "</trk>");
    // Keeps the test on the large-file path: were Point to write shorter text, this would fail
    // instead of letting the test run on a file below 12 MiB, which is 12582912 bytes.
    ASSERT_GT(text.size(), std::size_t(12) << 20);
    kvtest::TempDir dir;
    kvtest::WriteFile(dir.File("big.gpx"), text);
    FilterGPX filter;
    ProjectContent content;
    ASSERT_TRUE(filter.Import(dir.WideFile("big.gpx").c_str(), &content)) << filter.GetLastError();
    ASSERT_EQ(content.tracks.size(), 1u);
    ASSERT_EQ(content.tracks[0]->size(), 1u);
    ExpectPoints(*(*content.tracks[0])[0], 0, N);

    // The 100 characters removed are the 23 of closing tags and the tail of the last point, so the
    // damage lies at the very end of the file. The same filter object is used again, and its error
    // code must belong to this second call.
    kvtest::WriteFile(dir.File("cut.gpx"), std::string_view(text).substr(0, text.size() - 100));
    ProjectContent cut;
    EXPECT_FALSE(filter.Import(dir.WideFile("cut.gpx").c_str(), &cut));
    EXPECT_EQ(filter.GetLastError(), 4);
}

// Track points in the usual form are read without a tree, anything else
// with one. Each form here is read both ways (a comment in the point sends
// it to the tree reader) and must give the same points, or fail alike.
TEST(GpxStreaming, EveryFormOfAPointReadsAsTheTreeReadsIt)
{
    // Only agreement is tested, so no entry states whether it should parse. Some touch limits,
    // such as a latitude of 95 or a power of 70000 beside 65535. Others vary the spelling: the
    // character reference for code 52 is the digit 4, which makes that latitude 47.5.
    const struct {
        const char* attributes;
        const char* inside;
    } cases[] = {
        {"lat=\"47.5\" lon=\"8.25\"", "<ele>420.50</ele><time>2015-06-01T10:00:00Z</time>"},
        {" lon = '8.25'\n lat=\"47.5\" ", "\n\t<ele>\t420.5 \r\n</ele>\n\t<time> 2015-06-01T10:00:00+01:30 </time>\n"},
        {"lat=\"47.5\" lon=\"8.25\" lat=\"48\"", ""},
        {"lat=\"&#52;7.5\" lon=\"8.25\"", "<ele>1</ele>"},
        {"lat=\"47.5\" lon=\"8.25\"", "<ele></ele><time></time>"},
        {"lat=\"47.5\" lon=\"8.25\"", "<ele>  </ele>"},
        {"lat=\"47.5\" lon=\"8.25\"", "<ele>12abc</ele><ele>13</ele><time>x</time><time>2015-06-01T10:00:00Z</time>"},
        {"lat=\"47.5\" lon=\"8.25\"", "<ele>1e3</ele>"},
        {"lat=\"47.5\" lon=\"8.25\"", "<ele>high</ele>"},
        {"lat=\"95\" lon=\"8.25\"", "<ele>1</ele>"},
        {"lat=\"47.5\"", "<ele>1</ele>"},
        {"lat=\"47.5\" lon=\"8.25\" ", "<name>A &amp; B</name><cmt>c</cmt><sym>Flag</sym><hdop>2</hdop>"},
        {"lat=\"47.5\" lon=\"8.25\"", "<sat>5</sat><course>1</course><link href=\"x\"><text>t</text></link>"},
        {"lat=\"47.5\" lon=\"8.25\"",
         "<extensions><gpxtpx:TrackPointExtension><gpxtpx:hr> 151 </gpxtpx:hr><gpxtpx:cad>80</gpxtpx:cad>"
         "<gpxtpx:atemp>20</gpxtpx:atemp></gpxtpx:TrackPointExtension></extensions>"},
        {"lat=\"47.5\" lon=\"8.25\"",
         "<extensions>\n <TrackPointExtension><hr>300</hr><cad>-5</cad><Temperature>-3.5</Temperature>"
         "</TrackPointExtension>\n <gpxx:TrackPointExtension><gpxx:Temperature>21.25</gpxx:Temperature>"
         "</gpxx:TrackPointExtension><gpxpx:PowerInWatts>250</gpxpx:PowerInWatts>"
         "<gpxpx:PowerInWatts>7</gpxpx:PowerInWatts></extensions>"},
        {"lat=\"47.5\" lon=\"8.25\"",
         "<extensions><a:TrackPointExtension><a:hr>90</a:hr><a:hr>91</a:hr></a:TrackPointExtension>"
         "<b:TrackPointExtension><b:hr>95</b:hr></b:TrackPointExtension></extensions>"
         "<extensions><PowerInWatts>70000</PowerInWatts></extensions><extensions><PowerInWatts>65535</PowerInWatts>"
         "</extensions>"},
        {"lat=\"47.5\" lon=\"8.25\"", "<extensions><x:TrackPointExtension/><hr>5</hr></extensions>"},
        {"lat=\"47.5\" lon=\"8.25\"", "<ele>1</ele>text<time>2015-06-01T10:00:00Z</time>"},
        {"lat=\"47.5\" lon=\"8.25\"", "<ele><![CDATA[5]]></ele>"},
        {"lat=\"47.5\" lon=\"8.25\"", "<ele >5</ele >"},
        {"lat=\"47.5\" lon=\"8.25\"", "<ele>5</elevation>"},
        {"lat=\"47.5\" lon=\"8.25\"", "<ele>5</ele"},
    };
    for (const auto& c : cases) {
        const std::string plain = std::string("<trkpt ") + c.attributes + ">" + c.inside + "</trkpt>\n";
        const std::string viaTree = std::string("<trkpt ") + c.attributes + "><!-- -->" + c.inside + "</trkpt>\n";
        std::string runs[2];
        // The form under test alternates with ordinary points, three times each. It is thus read
        // both after a point of another shape and before one, and anything it left behind in the
        // reader would show in the next ordinary point.
        for (int i = 0; i < 3; ++i) {
            runs[0] += Point(i) + plain;
            runs[1] += Point(i) + viaTree;
        }
        ProjectContent read[2];
        bool ok[2] = {};
        for (int k = 0; k < 2; ++k)
            ok[k] = ParseGpxText(read[k], Document("<trk><trkseg>\n" + runs[k] + "</trkseg></trk>\n"));
        SCOPED_TRACE(c.inside);
        // Failing on both sides counts as agreement. The points may be looked at only after a
        // successful parse, since a failed one gives no track for tracks[0] to refer to.
        ASSERT_EQ(ok[0], ok[1]) << c.attributes;
        if (!ok[0])
            continue;
        const TrkSeg& points = *(*read[0].tracks[0])[0];
        const TrkSeg& expected = *(*read[1].tracks[0])[0];
        ASSERT_EQ(points.size(), 6u);
        ASSERT_EQ(expected.size(), 6u);
        for (std::size_t i = 0; i < points.size(); ++i)
            EXPECT_TRUE(*points[i] == *expected[i]) << c.attributes << " point " << i;
    }
}

namespace {

// A track point with the given texts, in the shape devices write; viaTree
// puts a comment into it, which sends it to the tree reader.
std::string Shaped(std::string_view lat, std::string_view lon, std::string_view ele, std::string_view time,
                   std::string_view hr, bool viaTree)
{
    // The values go in unescaped, so a latitude such as 4<7 makes the attribute itself malformed
    // instead of turning into an escaped character.
    return "<trkpt lat=\"" + std::string(lat) + "\" lon=\"" + std::string(lon) + "\">" +
           (viaTree ? "<!-- -->" : "") + "\n  <ele>" + std::string(ele) + "</ele>\n  <time>" + std::string(time) +
           "</time>\n  <extensions><gpxtpx:TrackPointExtension><gpxtpx:hr>" + std::string(hr) +
           "</gpxtpx:hr></gpxtpx:TrackPointExtension></extensions>\n</trkpt>\n";
}

// Reads the segment both ways: its points as written, and each with a
// comment in it (through the tree); both must give the same points or fail
// alike.
void ExpectReadAsTheTree(const std::vector<std::string>& plain, const std::vector<std::string>& viaTree)
{
    // The two lists run in parallel: viaTree is indexed by the position in plain, so it needs at
    // least as many entries, and entry i of both has to describe the same point.
    std::string texts[2];
    for (std::size_t i = 0; i < plain.size(); ++i) {
        texts[0] += plain[i];
        texts[1] += viaTree[i];
    }
    ProjectContent read[2];
    bool ok[2] = {};
    for (int k = 0; k < 2; ++k)
        ok[k] = ParseGpxText(read[k], Document("<trk><trkseg>\n" + texts[k] + "</trkseg></trk>\n"));
    ASSERT_EQ(ok[0], ok[1]);
    if (!ok[0])
        return;
    const TrkSeg& points = *(*read[0].tracks[0])[0];
    const TrkSeg& expected = *(*read[1].tracks[0])[0];
    ASSERT_EQ(points.size(), plain.size());
    ASSERT_EQ(expected.size(), plain.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        EXPECT_TRUE(*points[i] == *expected[i]) << "point " << i;
}

} // namespace

// Points written alike are read by comparing each with the last one's
// markup and taking only its values: a point of the same markup whose
// values are odd in any way still reads as the tree reads it.
TEST(GpxStreaming, PointsOfTheSameMarkupReadAsTheTreeReadsThem)
{
    // Several texts sit on either side of a boundary: twelve decimals against thirteen, or eight
    // decimals with and without a further character. A reference counts as its character, so
    // 47.123456 followed by the one for code 55 means 47.1234567.
    const char* const lats[] = {"47.25", " 47.5", "4&#55;.5", "47>5", "4<7", "", "x", "95", "1e1", "-0.5 ",
                                "47.12345678", "47.123456&#55;", "47.1234567>5", "47.12345678<", "-47.25", "-",
                                "--4", "-.5", "5.", "47.123456789012", "47.1234567890123", "-0"};
    const char* const lons[] = {"8.5",    "8.5 ", "&#56;", "8>", "", "-181", "+8", "8.123456789012", "8.12345678&#56;",
                                "-8.125", "-+8",  "8.5e"};
    const char* const eles[] = {"12.5", "", "  ", " 5 ", "5abc", "high", "&#53;", "5>3", "1e3", "\t7\r\n",
                                "1234.12345678", "12.5          ", "1234.12345678>", "-12.5", "-", ".5", "12.",
                                "12345678.12345678", "-0", "12.5\n"};
    const char* const times[] = {"2015-06-01T10:00:05Z", "", "x", "2015-06-01T10:00:00+01:30",
                                 " 2015-06-02T10:00:00Z ", "2015-06-01T23:59:60Z", "2016-02-29T00:00:00.5Z"};
    const char* const rates[] = {"151", "", "300", " 99 ", "abc", "0", "&#57;", "0151", "-0", "-5", "+7", "151\n",
                                 "15x", "000000151", "2147483648", "99999999999"};
    // Puts the odd point between two ordinary ones of the same shape. The first gives the reader
    // markup to compare with, the last shows whether reading goes on properly after the odd
    // values.
    auto check = [](std::string_view lat, std::string_view lon, std::string_view ele, std::string_view time,
                    std::string_view hr) {
        SCOPED_TRACE(std::string(lat) + "|" + std::string(lon) + "|" + std::string(ele) + "|" + std::string(time) +
                     "|" + std::string(hr));
        std::vector<std::string> plain;
        std::vector<std::string> viaTree;
        for (const bool tree : {false, true}) {
            auto& points = tree ? viaTree : plain;
            points.push_back(Shaped("47.0", "8.0", "1", "2015-06-01T10:00:00Z", "120", tree));
            points.push_back(Shaped(lat, lon, ele, time, hr, tree));
            points.push_back(Shaped("47.1", "8.1", "2", "2015-06-01T10:00:01Z", "121", tree));
        }
        ExpectReadAsTheTree(plain, viaTree);
    };
    for (const char* lat : lats)
        check(lat, "8.5", "12.5", times[0], "151");
    for (const char* lon : lons)
        check("47.25", lon, "12.5", times[0], "151");
    for (const char* ele : eles)
        check("47.25", "8.5", ele, times[0], "151");
    for (const char* time : times)
        check("47.25", "8.5", "12.5", time, "151");
    for (const char* hr : rates)
        check("47.25", "8.5", "12.5", times[0], hr);

    // Markup that differs only where the last point had no value, or only
    // white space: an empty element against one with text, an extensions
    // element without children against one with text in it.
    const struct {
        const char* first;
        const char* second;
    } pairs[] = {
        {"<ele></ele>", "<ele>5</ele>"},
        {"<ele> </ele>", "<ele>  </ele>"},
        {"<ele>5</ele>", "<ele></ele>"},
        {"<extensions></extensions>", "<extensions>x</extensions>"},
        {"<extensions>\n</extensions>", "<extensions> </extensions>"},
        {"<extensions><PowerInWatts>5</PowerInWatts></extensions>",
         "<extensions><PowerInWatts>70000</PowerInWatts></extensions>"},
        {"<extensions><PowerInWatts>5</PowerInWatts></extensions>",
         "<extensions><PowerInWatts>065535</PowerInWatts></extensions>"},
        {"<extensions><TrackPointExtension></TrackPointExtension></extensions>",
         "<extensions><TrackPointExtension>9</TrackPointExtension></extensions>"},
        {"<extensions><TrackPointExtension><cad>80</cad><Temperature>-3.5</Temperature></TrackPointExtension>"
         "</extensions>",
         "<extensions><TrackPointExtension><cad>255</cad><Temperature>x</Temperature></TrackPointExtension>"
         "</extensions>"},
        {"<sat>5</sat><ele>1</ele><ele>2</ele>", "<sat>x</sat><ele>3</ele><ele>y</ele>"},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(std::string(pair.first) + " / " + pair.second);
        std::vector<std::string> plain;
        std::vector<std::string> viaTree;
        // The order first, second, first lets both forms follow the other once, so a value that
        // appears and one that disappears are each read against the previous point's markup.
        for (const char* inside : {pair.first, pair.second, pair.first}) {
            plain.push_back(std::string("<trkpt lat=\"47\" lon=\"8\">") + inside + "</trkpt>\n");
            viaTree.push_back(std::string("<trkpt lat=\"47\" lon=\"8\"><!-- -->") + inside + "</trkpt>\n");
        }
        ExpectReadAsTheTree(plain, viaTree);
    }
}
