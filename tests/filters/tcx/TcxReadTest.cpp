/*
 * Feeds Training Center XML to FilterTCX and checks the ProjectContent that comes out. Most tests
 * build the XML from small string helpers and hand it to the static ParseTcx in memory; the import
 * and probe tests write real files and go through a filter object, which also keeps the last
 * error. Activities and courses become tracks, laps and course points become waypoints, and the
 * author's name becomes the content's name. The later tests use long tracks, so that the points
 * are read in several runs and the progress callback is called.
 */
#include "support/filters/core/FilterFiles.h"

#include "filters/core/FilterTime.h"
#include "filters/tcx/FilterTCX.h"
#include "geo/model/ProjectContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

namespace {

// Wraps the body in the XML declaration and the root element. The body goes in unescaped and the
// closing root tag is always added, so a body with unbalanced tags gives broken markup, which the
// rejection cases rely on.
std::string Document(const std::string& body, const char* ns = TcxNamespace)
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n"
                       "<TrainingCenterDatabase xmlns=\"") +
           ns + "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n" + body +
           "</TrainingCenterDatabase>\n";
}

// The shortest text of the number, without the locale.
std::string Text(double value)
{
    // The shortest form of a double needs at most 24 characters, so the buffer can't run out and
    // the error code needs no check. to_chars writes no terminator; the returned pointer marks the
    // end.
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// Builds one track point. An empty time still writes an empty Time element, which the reader
// accepts, and extra lands after Position as a direct child of the point.
std::string Trackpoint(double lat, double lon, const std::string& time, const std::string& extra = "")
{
    return "<Trackpoint><Time>" + time + "</Time><Position><LatitudeDegrees>" + Text(lat) +
           "</LatitudeDegrees><LongitudeDegrees>" + Text(lon) + "</LongitudeDegrees></Position>" + extra +
           "</Trackpoint>\n";
}

bool Parse(const std::string& text, ProjectContent& content)
{
    return FilterTCX::ParseTcx(&content, text.data(), text.data() + text.size());
}

} // namespace

TEST(TcxRead, LapsBecomeSegmentsAndLapWaypoints)
{
    // Three laps: one with a point without position between two good ones, one whose only point
    // has no position, and one with two Track elements and a negative total time.
    const std::string text = Document(
        "<Activities><Activity Sport=\"Running\"><Id>2019-05-04T07:12:00Z</Id>\n"
        "<Lap StartTime=\"2019-05-04T07:12:00Z\"><TotalTimeSeconds>1800</TotalTimeSeconds>"
        "<DistanceMeters>5230.4</DistanceMeters><Track>" +
        Trackpoint(47.5, 8.5, "2019-05-04T07:12:00Z", "<AltitudeMeters>401.25</AltitudeMeters>") +
        "<Trackpoint><Time>2019-05-04T07:12:01Z</Time><HeartRateBpm><Value>99</Value></HeartRateBpm></Trackpoint>" +
        Trackpoint(47.6, 8.6, "2019-05-04T07:12:02Z") +
        "</Track></Lap>\n"
        "<Lap><TotalTimeSeconds>60</TotalTimeSeconds><Track><Trackpoint><Time>2019-05-04T07:13:00Z</Time>"
        "</Trackpoint></Track></Lap>\n"
        "<Lap><TotalTimeSeconds>-1</TotalTimeSeconds><DistanceMeters>0</DistanceMeters><Track>" +
        Trackpoint(47.7, 8.7, "2019-05-04T07:20:00Z") + "</Track><Track>" +
        Trackpoint(47.8, 8.8, "2019-05-04T07:21:00Z") + "</Track></Lap>\n</Activity></Activities>\n");
    ProjectContent content;
    ASSERT_TRUE(Parse(text, content));
    ASSERT_EQ(content.tracks.size(), 1u);
    const Track& track = *content.tracks[0];
    // The track's name is the activity's Id and Sport, joined by a blank.
    EXPECT_EQ(track.name, L"2019-05-04T07:12:00Z Running");
    ASSERT_EQ(track.size(), 3u);
    EXPECT_EQ(track[0]->size(), 2u);  // the point without position is left out
    // A lap without any position still gets its empty segment, so the segment index stays the
    // lap's number minus one.
    EXPECT_EQ(track[1]->size(), 0u);
    EXPECT_EQ(track[2]->size(), 2u);  // both Track elements feed the lap's segment
    const Waypoint& first = *(*track[0])[0];
    EXPECT_EQ(first.elevation, 401.25);
    EXPECT_EQ(first.time, ParseIso8601Time("2019-05-04T07:12:00Z"));
    EXPECT_EQ(first.comment, L"");
    EXPECT_EQ(first.symbol, -1);
    EXPECT_EQ(first.displayMode, -1);
    // A missing altitude must be told apart from a height of 0, so it reads as NoValue.
    EXPECT_EQ((*track[0])[1]->elevation, NoValue);

    // Three laps give two waypoints: the second lap has no point with a position to place one at.
    // It still counts, so the next waypoint is named Lap 003 and not Lap 002.
    ASSERT_EQ(content.waypoints.size(), 2u);
    const Waypoint& lap1 = *content.waypoints[0];
    EXPECT_EQ(lap1.name, L"Lap 001");
    // The comment starts with the activity's Id, then gives the total time in seconds and as a
    // clock time (1800 s is 00:30:00.000) and the distance without decimals (5230.4 gives 5230m).
    EXPECT_EQ(lap1.comment, L"2019-05-04T07:12:00Z\nTotalTime: 1800.000s = 00:30:00.000\nDistance: 5230m");
    // Position, height and time of a lap's waypoint come from the lap's first point with a
    // position.
    EXPECT_EQ(lap1.lat, 47.5);
    EXPECT_EQ(lap1.lon, 8.5);
    EXPECT_EQ(lap1.elevation, 401.25);
    EXPECT_EQ(lap1.time, first.time);
    const Waypoint& lap3 = *content.waypoints[1];
    EXPECT_EQ(lap3.name, L"Lap 003");
    // A negative total time leaves its line out, while a distance of 0 is a value and is written.
    EXPECT_EQ(lap3.comment, L"2019-05-04T07:12:00Z\nDistance: 0m");
    EXPECT_EQ(lap3.lat, 47.7);
    EXPECT_EQ(lap3.elevation, NoValue);
}

TEST(TcxRead, ActivityNames)
{
    // The four cases cover Id and Sport together, each one alone, and neither. No blank is left
    // over when one part is missing, and entities are decoded.
    struct Case {
        std::string attributes, id;
        // The comment is that of the lap's waypoint. The lap gives neither time nor distance, so
        // only the Id is left, and the Sport never shows up in it.
        std::wstring name, comment;
    } cases[] = {
        {" Sport=\"Biking\"", "<Id>2020-01-01T00:00:00Z</Id>", L"2020-01-01T00:00:00Z Biking", L"2020-01-01T00:00:00Z"},
        {" Sport=\"Other\"", "", L"Other", L""},
        {"", "<Id>x &amp; y</Id>", L"x & y", L"x & y"},
        {"", "<Id></Id>", L"", L""},
    };
    for (const Case& c : cases) {
        ProjectContent content;
        // The lap needs a point with a position, as otherwise there would be no waypoint whose
        // comment could be checked.
        ASSERT_TRUE(Parse(Document("<Activities><Activity" + c.attributes + ">" + c.id +
                                   "<Lap><Track>" + Trackpoint(1, 2, "") + "</Track></Lap></Activity></Activities>"),
                          content));
        ASSERT_EQ(content.tracks.size(), 1u);
        EXPECT_EQ(content.tracks[0]->name, c.name);
        ASSERT_EQ(content.waypoints.size(), 1u);
        EXPECT_EQ(content.waypoints[0]->comment, c.comment);
    }
}

TEST(TcxRead, PointValues)
{
    // The ns3 prefix is declared on TPX itself and not on the root, so Watts has to be found
    // although its name carries a prefix. Speed stands before it and must not get in the way.
    const std::string extension = "<Extensions><ns3:TPX xmlns:ns3=\"http://www.garmin.com/xmlschemas/ActivityExtension/v2\">"
                                  "<ns3:Speed>3.1</ns3:Speed><ns3:Watts>250</ns3:Watts></ns3:TPX></Extensions>";
    struct Case {
        std::string extra;
        // What an absent value reads as differs: heart rate gives 0, cadence and power give -1,
        // because a cadence of 0 is a real value. The heart rate may stand in a Value child or
        // directly in the element. The limits are tried from both sides: cadence 254 is kept and
        // 255 means none, a heart rate of 256 gives 0, and power 65535 and 65536 both give -1.
        int heartRate, cadence, power;
    } cases[] = {
        {"<HeartRateBpm xsi:type=\"HeartRateInBeatsPerMinute_t\"><Value>131</Value></HeartRateBpm>", 131, -1, -1},
        {"<HeartRateBpm>140</HeartRateBpm>", 140, -1, -1},
        {"<HeartRateBpm><Value>256</Value></HeartRateBpm><Cadence>254</Cadence>", 0, 254, -1},
        {"<HeartRateBpm><Value>0</Value></HeartRateBpm><Cadence>255</Cadence>", 0, -1, -1},
        {"<Cadence>0</Cadence>" + extension, 0, 0, 250},
        {"<Extensions><TPX><Watts>65535</Watts></TPX></Extensions>", 0, -1, -1},
        {"<Extensions><TPX><Watts>65536</Watts></TPX></Extensions>", 0, -1, -1},
    };
    for (const Case& c : cases) {
        // The cases share one set of checks, so a failure must say which fragment was being read.
        SCOPED_TRACE(c.extra);
        ProjectContent content;
        ASSERT_TRUE(Parse(Document("<Courses><Course><Name>c</Name><Track>" + Trackpoint(1, 2, "", c.extra) +
                                   "</Track></Course></Courses>"),
                          content));
        const Waypoint& point = *(*(*content.tracks[0])[0])[0];
        EXPECT_EQ(point.heartRate, c.heartRate);
        EXPECT_EQ(point.cadence, c.cadence);
        EXPECT_EQ(point.power, c.power);
    }
}

TEST(TcxRead, CoursesAndCoursePoints)
{
    // The first course has a lap with totals, two Track elements and two course points; the second
    // has only a name.
    const std::string text = Document(
        "<Courses><Course><Name>Gipfel &amp; Hütte</Name>"
        "<Lap><TotalTimeSeconds>100</TotalTimeSeconds><DistanceMeters>5</DistanceMeters></Lap>"
        "<Track>" + Trackpoint(46.1, 7.1, "") + "</Track><Track>" + Trackpoint(46.2, 7.2, "") + "</Track>"
        "<CoursePoint><Name>Top</Name><Time>2020-07-01T12:00:00Z</Time><Position><LatitudeDegrees>46.2"
        "</LatitudeDegrees><LongitudeDegrees>7.2</LongitudeDegrees></Position><AltitudeMeters>3000</AltitudeMeters>"
        "<PointType>Summit</PointType><Notes>Hut</Notes></CoursePoint>"
        "<CoursePoint><Position><LatitudeDegrees>46</LatitudeDegrees><LongitudeDegrees>7</LongitudeDegrees>"
        "</Position><Notes>only notes</Notes></CoursePoint>"
        "</Course><Course><Name>empty</Name></Course></Courses>");
    ProjectContent content;
    ASSERT_TRUE(Parse(text, content));
    ASSERT_EQ(content.tracks.size(), 2u);
    // Both the entity and the two UTF-8 bytes of the umlaut must be decoded. The literal above
    // holds the umlaut itself, so this source file has to stay UTF-8.
    EXPECT_EQ(content.tracks[0]->name, L"Gipfel & H\u00fctte");
    ASSERT_EQ(content.tracks[0]->size(), 1u);
    // Two Track elements of one course share one segment, as they do within a lap.
    EXPECT_EQ((*content.tracks[0])[0]->size(), 2u);
    EXPECT_EQ(content.tracks[1]->name, L"empty");
    // A course without points is not dropped: it becomes a track with one empty segment.
    ASSERT_EQ(content.tracks[1]->size(), 1u);
    EXPECT_TRUE((*content.tracks[1])[0]->empty());
    // Only the two course points are counted. Unlike an activity's lap, the lap of a course makes
    // no waypoint.
    ASSERT_EQ(content.waypoints.size(), 2u);
    const Waypoint& top = *content.waypoints[0];
    EXPECT_EQ(top.name, L"Top");
    // PointType and Notes are joined by a line break. With Notes alone, as in the second course
    // point, no empty line comes first.
    EXPECT_EQ(top.comment, L"Summit\nHut");
    EXPECT_EQ(top.lat, 46.2);
    EXPECT_EQ(top.time, ParseIso8601Time("2020-07-01T12:00:00Z"));
    EXPECT_EQ(top.elevation, 3000);
    EXPECT_EQ(content.waypoints[1]->comment, L"only notes");
}

// A course point's AltitudeMeters is its height; without one, or with one
// that is no number, the point has none and the course is read all the same.
TEST(TcxRead, CoursePointsKeepTheirHeight)
{
    // Blanks around the number are allowed, and 0 is a height like any other. The word "nan"
    // counts as no number, although many number parsers take it. A track point is treated more
    // strictly: there the same bad altitude fails the whole document, see RejectedDocuments.
    const struct {
        const char* element;
        double elevation;
    } cases[] = {
        {"<AltitudeMeters>1520.4</AltitudeMeters>", 1520.4},
        {"<AltitudeMeters>-12.5</AltitudeMeters>", -12.5},
        {"<AltitudeMeters> 0 </AltitudeMeters>", 0.0},
        {"", NoValue},
        {"<AltitudeMeters></AltitudeMeters>", NoValue},
        {"<AltitudeMeters>high</AltitudeMeters>", NoValue},
        {"<AltitudeMeters>nan</AltitudeMeters>", NoValue},
        // Only a child of the course point itself.
        {"<Extensions><AltitudeMeters>7</AltitudeMeters></Extensions>", NoValue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        const std::string text = Document(
            "<Courses><Course><Name>c</Name><CoursePoint><Name>p</Name><Position><LatitudeDegrees>46"
            "</LatitudeDegrees><LongitudeDegrees>7</LongitudeDegrees></Position>" +
            std::string(c.element) + "<PointType>Summit</PointType></CoursePoint></Course></Courses>");
        ProjectContent content;
        ASSERT_TRUE(Parse(text, content));
        ASSERT_EQ(content.waypoints.size(), 1u);
        EXPECT_EQ(content.waypoints[0]->elevation, c.elevation);
        // The type stands after the height, so this shows that a bad height does not stop the rest
        // of the course point from being read.
        EXPECT_EQ(content.waypoints[0]->comment, L"Summit");
    }
}

// Activities, then the multisport session (first sport, then the next
// ones), then courses, whatever their order in the file.
TEST(TcxRead, OrderOfTracksAndWaypoints)
{
    // No Id is written, so the track's name is the sport alone and can be compared directly. The
    // one lap with one point gives each activity exactly one waypoint.
    auto activity = [](const std::string& sport) {
        return "<Activity Sport=\"" + sport + "\"><Lap><Track>" + Trackpoint(1, 1, "") + "</Track></Lap></Activity>";
    };
    // The order is turned round on purpose: courses stand before activities and NextSport before
    // FirstSport. A second session and a second Activities list are there to be passed over.
    const std::string text = Document(
        "<Courses><Course><Name>course</Name><CoursePoint><Name>cp</Name><Position><LatitudeDegrees>1"
        "</LatitudeDegrees><LongitudeDegrees>1</LongitudeDegrees></Position></CoursePoint></Course></Courses>"
        "<Activities><MultiSportSession><NextSport>" + activity("next1") + "</NextSport><FirstSport>" +
        activity("first") + "</FirstSport><NextSport>" + activity("next2") + "</NextSport></MultiSportSession>" +
        activity("plain1") + "<MultiSportSession><FirstSport>" + activity("ignored") +
        "</FirstSport></MultiSportSession>" + activity("plain2") + "</Activities>"
        "<Activities>" + activity("second list") + "</Activities>"
        "<Author><Name>Someone</Name></Author>");
    ProjectContent content;
    ASSERT_TRUE(Parse(text, content));
    std::vector<std::wstring> names;
    for (const Track* track : content.tracks)
        names.push_back(track->name);
    // Of several sessions and several Activities lists only the first is read, so "ignored" and
    // "second list" are missing.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"plain1", L"plain2", L"first", L"next1", L"next2", L"course"}));
    // Five activities with one lap each and one course point make six. Lap numbers start again in
    // each activity, so the fifth waypoint is Lap 001 too.
    ASSERT_EQ(content.waypoints.size(), 6u);
    EXPECT_EQ(content.waypoints[4]->name, L"Lap 001");
    EXPECT_EQ(content.waypoints[5]->name, L"cp");
    EXPECT_EQ(content.name, L"Someone");
}

TEST(TcxRead, RejectedDocuments)
{
    // These three helpers keep the markup balanced, so a document built with them can only be
    // refused for what the point holds.
    auto course = [](const std::string& point) {
        return Document("<Courses><Course><Name>c</Name><Track>" + point + "</Track></Course></Courses>");
    };
    auto coursePoint = [](const std::string& position) {
        return Document("<Courses><Course><Name>c</Name><CoursePoint><Name>p</Name>" + position +
                        "</CoursePoint></Course></Courses>");
    };
    auto position = [](const std::string& lat, const std::string& lon) {
        return "<Position><LatitudeDegrees>" + lat + "</LatitudeDegrees><LongitudeDegrees>" + lon +
               "</LongitudeDegrees></Position>";
    };
    // First come wrong or missing namespaces, a foreign root, empty text, an unbalanced body and a
    // document cut off inside the root's start tag. Then come bad points. A track point without
    // Position is merely left out, but one whose Position lacks a coordinate, or holds one that is
    // no number, not finite, too large for a double or beyond 90 degrees of latitude, fails the
    // document. A course point must have a Position with both coordinates.
    const std::string cases[] = {
        Document("", "http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v1"),
        Document("", "urn:other"),
        "<TrainingCenterDatabase/>",
        "<?xml version=\"1.0\"?><gpx version=\"1.1\"/>",
        "",
        Document("<Activities><Activity>"),
        Document("<Courses><Course><Name>c</Name></Course></Courses>").substr(0, 150),
        course("<Trackpoint>" + position("", "8") + "</Trackpoint>"),
        course("<Trackpoint><Position><LongitudeDegrees>8</LongitudeDegrees></Position></Trackpoint>"),
        course("<Trackpoint>" + position("nan", "8") + "</Trackpoint>"),
        course("<Trackpoint>" + position("47", "inf") + "</Trackpoint>"),
        course("<Trackpoint>" + position("47", "1e999") + "</Trackpoint>"),
        course("<Trackpoint>" + position("91", "8") + "</Trackpoint>"),
        course("<Trackpoint>" + position("north", "8") + "</Trackpoint>"),
        course("<Trackpoint>" + position("47", "8") + "<AltitudeMeters>high</AltitudeMeters></Trackpoint>"),
        coursePoint(""),
        coursePoint(position("47", "")),
        Document("<Activities><Activity><Lap><Track><Trackpoint>" + position("47", "8") +
                 "<AltitudeMeters>nan</AltitudeMeters></Trackpoint></Track></Lap></Activity></Activities>"),
        // Broken markup anywhere, also in parts not read.
        Document("<Folders><Folder></Folders>"),
        Document("") + "<junk>",
    };
    for (const std::string& text : cases) {
        ProjectContent content;
        EXPECT_FALSE(Parse(text, content)) << text;
    }
    // What is fine: an empty root, and positions given with sign and exponent.
    ProjectContent content;
    // An empty root gives no track, so the single track counted below comes from the second call.
    EXPECT_TRUE(Parse(Document(""), content));
    // Blanks, a leading plus and an exponent are all allowed in a coordinate: " +4.7e1 " is 4.7
    // times 10, hence 47. std::from_chars by itself takes neither the blanks nor the plus.
    EXPECT_TRUE(Parse(course("<Trackpoint>" + position(" +4.7e1 ", "-8") + "</Trackpoint>"), content));
    ASSERT_EQ(content.tracks.size(), 1u);
    EXPECT_EQ((*(*content.tracks[0])[0])[0]->lat, 47.0);
}

TEST(TcxImport, FileNameAndErrors)
{
    kvtest::FilterDir dir;
    const std::string good = Document("<Courses><Course><Name>c</Name></Course></Courses>");
    dir.Write("My Course.tcx", good);
    dir.Write("authored.tcx", Document("<Author><Name>Author &amp; Co</Name></Author>"));
    dir.Write("v1.tcx", Document("", "http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v1"));

    FilterTCX filter;
    ProjectContent content;
    content.waypoints.Append(std::make_unique<Waypoint>());
    ASSERT_TRUE(filter.Import(dir.WideFile("My Course.tcx").c_str(), &content));
    // Without an author the content is named after the file, minus its extension. An author's name
    // in the document goes first, as the next import shows.
    EXPECT_EQ(content.name, L"My Course");
    EXPECT_TRUE(content.waypoints.empty());  // the content was emptied first
    ASSERT_TRUE(filter.Import(dir.WideFile("authored.tcx").c_str(), &content));
    EXPECT_EQ(content.name, L"Author & Co");
    EXPECT_EQ(filter.GetLastError(), 0);

    EXPECT_FALSE(filter.Import(dir.WideFile("v1.tcx").c_str(), &content));
    // Error 4 is a file that was read but refused. Below, 2 stands for a missing file or an empty
    // name, and 6 for a direction the filter does not support.
    EXPECT_EQ(filter.GetLastError(), 4);
    // Each of these failures gets a new filter, so the error can't be one left by an earlier call.
    FilterTCX second;
    EXPECT_FALSE(second.Import(dir.WideFile("missing.tcx").c_str(), &content));
    EXPECT_EQ(second.GetLastError(), 2);
    FilterTCX third;
    EXPECT_FALSE(third.Import(L"", &content));
    EXPECT_EQ(third.GetLastError(), 2);
    FilterTCX fourth;
    // A null name or null content returns false but sets no error, so the code is still 0 until
    // Export sets it to 6.
    EXPECT_FALSE(fourth.Import(nullptr, &content));
    EXPECT_FALSE(fourth.Import(dir.WideFile("My Course.tcx").c_str(), nullptr));
    EXPECT_EQ(fourth.GetLastError(), 0);
    EXPECT_FALSE(fourth.Export(dir.WideFile("out.tcx").c_str(), &content));
    EXPECT_EQ(fourth.GetLastError(), 6);
    EXPECT_TRUE(fourth.CanImport());
    EXPECT_FALSE(fourth.CanExport());
    EXPECT_EQ(fourth.GetFileFilter(), L"Training Center XML(*.tcx)|*.tcx|");
    EXPECT_NE(fourth.Clone(), nullptr);
}

TEST(TcxImport, Probe)
{
    kvtest::FilterDir dir;
    // The probe is lenient about form: a UTF-8 signature and blanks may come before the
    // declaration, the namespace may stand in single quotes with blanks around the equals sign,
    // and its upper and lower case don't matter. It is strict about the version and about other
    // text before the root.
    struct Case {
        std::string text;
        bool accepted;
    } cases[] = {
        {Document(""), true},
        {"\xEF\xBB\xBF  " + Document(""), true},
        {"<TrainingCenterDatabase xmlns = 'HTTP://WWW.GARMIN.COM/xmlschemas/TrainingCenterDatabase/v2'/>", true},
        {Document("", "http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v1"), false},
        {"text " + Document(""), false},
        {"<gpx xmlns=\"http://www.topografix.com/GPX/1/1\"/>", false},
    };
    for (const Case& c : cases) {
        dir.Write("p.tcx", c.text);
        FilterTCX filter;
        EXPECT_EQ(filter.Probe(dir.WideFile("p.tcx").c_str()), c.accepted) << c.text;
    }
    FilterTCX filter;
    EXPECT_FALSE(filter.Probe(nullptr));
    EXPECT_FALSE(filter.Probe(dir.WideFile("missing.tcx").c_str()));
}

TEST(TcxRead, EncodingsOtherThanUtf8)
{
    // Windows-1252 named in the declaration, and UTF-16 with its signature.
    const std::string latin = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<TrainingCenterDatabase xmlns=\"" +
                              std::string(TcxNamespace) + "\"><Author><Name>M\xFCller</Name></Author>"
                              "</TrainingCenterDatabase>";
    ProjectContent content;
    // The byte FC alone is not valid UTF-8, so the umlaut only comes out right if the encoding
    // named in the declaration is followed.
    ASSERT_TRUE(Parse(latin, content));
    EXPECT_EQ(content.name, L"M\u00fcller");

    // Document names UTF-8 in the declaration, and that stays in the text after it is turned into
    // UTF-16. The signature at the start must therefore win over the declaration.
    const std::string utf8 = Document("<Author><Name>Z\xC3\xBCrich</Name></Author>");
    // UTF-16LE: one unit per character here.
    std::string utf16 = "\xFF\xFE";
    // Low byte first: the umlaut U+00FC becomes FC 00. The text has no character above U+FFFF, so
    // no surrogate pairs are needed.
    for (const wchar_t c : Utf8ToWide(utf8)) {
        utf16 += static_cast<char>(c & 0xFF);
        utf16 += static_cast<char>((c >> 8) & 0xFF);
    }
    ProjectContent wide;
    ASSERT_TRUE(Parse(utf16, wide));
    EXPECT_EQ(wide.name, L"Z\u00fcrich");
}

// Long tracks are read in runs of points: every point arrives, in order,
// whatever stands between them.
TEST(TcxRead, LongTracksInRuns)
{
    std::string points;
    const int count = 6000;
    for (int i = 0; i < count; ++i) {
        // The times are one second apart, so a point's time gives its index and shows a lost,
        // doubled or swapped point.
        points += Trackpoint(i * 0.001, 8, FormatIso8601Time(1433152800 + i));
        // After every thousandth point come a comment and a foreign element. The Trackpoint inside
        // Other is no child of the track, so it must not add to the 6000.
        if (i % 1000 == 999)
            points += "<!-- a comment --><Other><Trackpoint/></Other>";
    }
    // Makes sure that the text is longer than three runs of 128 KiB; with shorter points the test
    // would pass without crossing from one run to the next.
    ASSERT_GT(points.size(), 3u * 128 * 1024);
    ProjectContent content;
    ASSERT_TRUE(Parse(Document("<Activities><Activity><Lap><Track>" + points + "</Track></Lap></Activity></Activities>"),
                      content));
    const TrkSeg& segment = *(*content.tracks[0])[0];
    ASSERT_EQ(segment.size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(segment[static_cast<std::size_t>(i)]->time, 1433152800 + i) << i;

    // A bad point far into the track fails the file.
    ProjectContent bad;
    // Latitude 95 comes after 6000 good points, so having read most of the track well must not
    // hide it.
    EXPECT_FALSE(Parse(Document("<Activities><Activity><Lap><Track>" + points + Trackpoint(95, 8, "") +
                                "</Track></Lap></Activity></Activities>"),
                       bad));
}

// A long activity tells how far it has been read as it goes, so that the file
// behind can be let go: forward only, inside the text, up to its last point.
// Two tracks of a lap, one read in runs and one point by point (text between
// the points).
TEST(TcxRead, TellsHowFarItHasRead)
{
    std::string runs;
    std::string single;
    for (int i = 0; i < 3000; ++i) {
        runs += Trackpoint(i * 0.001, 8, FormatIso8601Time(1433152800 + i));
        // The text after each point keeps this track from being read in runs.
        single += Trackpoint(i * 0.001, 9, FormatIso8601Time(1433152800 + i)) + "text ";
    }
    const std::string text = Document("<Activities><Activity><Lap><Track>" + runs + "</Track><Track>" + single +
                                      "</Track></Lap></Activity></Activities>");
    // The callback gives pointers into the text, so the text must stay alive and unchanged while
    // they are compared.
    std::vector<const char*> told;
    ProjectContent content;
    ASSERT_TRUE(FilterTCX::ParseTcx(&content, text.data(), text.data() + text.size(),
                                    [&told](const char* position) { told.push_back(position); }));
    ASSERT_EQ((*content.tracks[0])[0]->size(), 6000u);  // one lap: one segment
    ASSERT_GE(told.size(), 4u);
    // Sorted allows equal neighbours: the same position may be told twice, but never an earlier
    // one.
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_GE(told.front(), text.data());
    EXPECT_LE(told.back(), text.data() + text.size());
    const std::size_t secondTrack = text.find("</Track><Track>");
    const std::size_t lastPoint = text.rfind("</Trackpoint>");
    // The end of the first track is told before the second begins, and the
    // last point is told (within one run of the end).
    EXPECT_TRUE(std::any_of(told.begin(), told.end(), [&](const char* at) {
        // Some position must lie at or before the end of the first track, but at most 131072 bytes
        // ahead of it.
        return at <= text.data() + secondTrack && at + 128 * 1024 >= text.data() + secondTrack;
    }));
    EXPECT_GE(told.back(), text.data() + lastPoint);
}

// A file the reader refuses although its markup is sound names no line, as
// the reader never tells which element it refused.
TEST(TcxImport, RefusedPointNamesNoLine)
{
    std::string points;
    for (int i = 0; i < 3000; ++i)
        points += Trackpoint(i * 0.001, 8, FormatIso8601Time(1433152800 + i));
    kvtest::FilterDir dir;
    // The markup is well formed and only the latitude of the last point is out of range, so an XML
    // parser has no error position to offer. The error is 4, as for any refused document, and its
    // detail stays empty.
    dir.Write("bad.tcx", Document("<Activities><Activity><Lap><Track>" + points + Trackpoint(95, 8, "") +
                                  "</Track></Lap></Activity></Activities>"));
    FilterTCX filter;
    ProjectContent content;
    EXPECT_FALSE(filter.Import(dir.WideFile("bad.tcx").c_str(), &content));
    EXPECT_EQ(filter.GetLastError(), 4);
    EXPECT_EQ(filter.GetLastErrorDetail(), L"");
}
