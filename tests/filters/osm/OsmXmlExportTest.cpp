/*
 * Checks how a project becomes an OpenStreetMap XML document: which nodes and ways it gets, which
 * node each track point refers to, how comments turn into tags and how text is escaped. Small
 * helpers fill a project from plain positions, run the conversion and pick ids and references out
 * of the document with string searches instead of a parser. Waypoints are numbered before track
 * points, so the expected ids follow from the order in which a test lists its positions. The last
 * test hands the document to external parsers and is skipped where xmllint or python3 is missing.
 */
#include "filters/osm/OsmXmlExport.h"

#include "geo/model/Track.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

// An aggregate, so that tests can write {48.1, 11.5}. Latitude comes first; swapped values would
// still compile.
struct Pos {
    double lat;
    double lon;
};

// Gives a raw pointer that no helper here deletes: both callers pass it straight to Append.
Waypoint* MakePoint(Pos p, const std::wstring& name = L"", const std::wstring& comment = L"")
{
    auto* point = new Waypoint;
    point->lat = p.lat;
    point->lon = p.lon;
    point->name = name;
    point->comment = comment;
    return point;
}

void AddWaypoint(ProjectContent& project, Pos p, const std::wstring& name = L"", const std::wstring& comment = L"")
{
    project.waypoints.Append(MakePoint(p, name, comment));
}

// Makes one TrkSeg for each inner list. An empty inner list still adds a segment, and an empty
// outer list gives a track without segments; tests below use both. The returned pointer stays
// usable after Append, so a caller can still set the comment.
Track* AddTrack(ProjectContent& project, const std::vector<std::vector<Pos>>& segments, const std::wstring& name = L"")
{
    auto* track = new Track;
    track->name = name;
    for (const auto& points : segments) {
        auto* segment = new TrkSeg;
        for (const Pos& p : points)
            segment->Append(MakePoint(p));
        track->Append(segment);
    }
    project.tracks.Append(track);
    return track;
}

OsmXmlExport::Result Convert(ProjectContent& project)
{
    OsmXmlExport::Result result;
    // EXPECT and not ASSERT, because ASSERT_TRUE returns without a value and would not compile in
    // a function that returns a Result.
    EXPECT_TRUE(OsmXmlExport::Convert(MetaItem::Project(&project), result));
    return result;
}

// The numbers that follow each occurrence of the marker, in order.
std::vector<long> NumbersAfter(const std::string& document, const std::string& marker)
{
    std::vector<long> numbers;
    // std::stol stops at the first character that is no digit, here the closing quote, so 12" lat=
    // gives 12. It throws if no number follows the marker.
    for (std::size_t at = document.find(marker); at != std::string::npos; at = document.find(marker, at + 1))
        numbers.push_back(std::stol(document.substr(at + marker.size())));
    return numbers;
}

// The ids the ways refer to, in order.
std::vector<long> WayRefs(const std::string& document) { return NumbersAfter(document, "<nd ref=\""); }

// The marker includes the element name, which keeps the ids of the ways out of the list.
std::vector<long> NodeIds(const std::string& document) { return NumbersAfter(document, "<node id=\""); }

} // namespace

TEST(OsmXmlExportTest, WaypointsAndTrackGiveNodesInOrderAndOneWay)
{
    ProjectContent project;
    AddWaypoint(project, {48.1, 11.5}, L"Home");
    AddWaypoint(project, {-33.5, -70.25}, L"Away");
    // Two segments become one way that runs across their border. The waypoints have taken ids 1
    // and 2, so the track points get 3, 4 and 5.
    AddTrack(project, {{{10.0, 20.0}, {10.001, 20.001}}, {{-10.0, -179.999999}}}, L"Walk");
    const OsmXmlExport::Result result = Convert(project);

    EXPECT_EQ(result.nodes, 5);
    EXPECT_EQ(result.ways, 1);
    EXPECT_EQ(NodeIds(result.document), (std::vector<long>{1, 2, 3, 4, 5}));
    EXPECT_EQ(WayRefs(result.document), (std::vector<long>{3, 4, 5}));
    // Comparing the whole text also pins down the order of nodes before ways, the six decimals,
    // and the way ids, which start at 1000000, far from these node ids.
    EXPECT_EQ(result.document,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<osm version=\"0.6\" generator=\"Korvalinde\">\n"
              "  <node id=\"1\" lat=\"48.100000\" lon=\"11.500000\">\n"
              "   <tag k=\"name\" v=\"Home\"/>\n"
              "  </node>\n"
              "  <node id=\"2\" lat=\"-33.500000\" lon=\"-70.250000\">\n"
              "   <tag k=\"name\" v=\"Away\"/>\n"
              "  </node>\n"
              "  <node id=\"3\" lat=\"10.000000\" lon=\"20.000000\"/>\n"
              "  <node id=\"4\" lat=\"10.001000\" lon=\"20.001000\"/>\n"
              "  <node id=\"5\" lat=\"-10.000000\" lon=\"-179.999999\"/>\n"
              "  <way id=\"1000000\" visible=\"true\">\n"
              "   <tag k=\"name\" v=\"Walk\"/>\n"
              "   <nd ref=\"3\"/>\n"
              "   <nd ref=\"4\"/>\n"
              "   <nd ref=\"5\"/>\n"
              "  </way>\n"
              "</osm>\n");
    EXPECT_EQ(OsmXmlExport::Report(MetaItem::Project(&project), result, true),
              L"Korvalinde project to OpenStreetMap xml conversion:\nNodes: 5\nWays:  1\nProblem report:\n"
              L"no problems\n\n\n");
}

// Which node each track point refers to when positions lie close together.
TEST(OsmXmlExportTest, TrackPointsShareNodesWithinTheTolerance)
{
    // nodes is the total with the waypoints included, refs the node of each track point. With a
    // waypoint at {5, 5} and the track {4, 4}, {5.000019, 4.999981}, the first track point becomes
    // node 2 and the second falls on node 1: 2 nodes, refs {2, 1}.
    struct Case {
        const char* what;
        std::vector<Pos> waypoints;
        std::vector<Pos> track;
        int nodes;
        std::vector<long> refs;
    };
    // The tolerance applies to each axis separately: 0.000019 degrees off in both latitude and
    // longitude still shares the node, 0.00002 in latitude alone does not. Among several nodes in
    // reach the lower id wins, not the nearer one: 7.000015 is 0.000015 from node 1 and 0.000005
    // from node 2, yet refers to node 1.
    const std::vector<Case> cases = {
        {"a track back at its start", {}, {{1, 1}, {1.01, 1}, {1.00001, 0.99999}}, 2, {1, 2, 1}},
        {"a track point on a waypoint", {{5, 5}}, {{4, 4}, {5.000019, 4.999981}}, 2, {2, 1}},
        {"just outside the tolerance", {{5, 5}}, {{5.00002, 5}}, 2, {2}},
        // Two waypoints 1e-5° apart keep a node each; a point near both takes the lower id.
        {"two close waypoints", {{7, 7}, {7.00001, 7.00001}}, {{7.000015, 7.000015}}, 2, {1}},
        {"only the second waypoint is near", {{7, 7}, {7.00003, 7.00003}}, {{7.000045, 7.000045}}, 2, {2}},
        // The lookup's cells: a neighbour across a cell border is found,
        // whatever the cells' size (a multiple of the tolerance).
        {"across a cell border", {{0.0000199, 0.0000199}}, {{0.0000201, 0.0000201}}, 1, {1}},
        {"across a wider cell border", {{0.0000399, 0.0000399}}, {{0.0000401, 0.0000401}}, 1, {1}},
        {"across a border south and west", {{-40.0000399, -70.0000399}}, {{-40.0000401, -70.0000201}}, 1, {1}},
        {"two cells away", {{0.0000399, 0.0000399}}, {{0.0000601, 0.0000401}}, 2, {2}},
        {"across the equator and the meridian", {{0.000005, 0.000005}}, {{-0.000005, -0.000005}}, 1, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProjectContent project;
        for (const Pos& p : c.waypoints)
            AddWaypoint(project, p);
        AddTrack(project, {c.track});
        const OsmXmlExport::Result result = Convert(project);
        EXPECT_EQ(result.nodes, c.nodes);
        EXPECT_EQ(WayRefs(result.document), c.refs);
    }
}

TEST(OsmXmlExportTest, CommentTagsAndProblemLines)
{
    // tags is the exact text appended, also when reading fails: pairs completed before the fault
    // are kept. fault must stay empty when ok is true.
    struct Case {
        const wchar_t* comment;
        const char* tags;
        bool ok;
        const wchar_t* fault; // why, and the text where reading stopped
    };
    // Blanks, tabs and line ends may stand between the parts, and a comma may end the list. The
    // message quotes the text from the fault on. In the last case the line break and the tab turn
    // into blanks, and after 30 characters, ending in 'acc', three dots replace the rest.
    const std::vector<Case> cases = {
        {L"", "", true, L""},
        {L"\"highway\":\"bus_stop\", \"shelter\":\"yes\"",
         "   <tag k=\"highway\" v=\"bus_stop\"/>\n   <tag k=\"shelter\" v=\"yes\"/>\n", true, L""},
        {L"\r\n\t \"a\" \t:\r\n \"b\" ,\n", "   <tag k=\"a\" v=\"b\"/>\n", true, L""},
        {L"plain words", "", false, L"a key must begin with a double quote at 'plain words'"},
        {L"\"a\":\"b\", \"c\":\"d", "   <tag k=\"a\" v=\"b\"/>\n", false,
         L"the value has no closing double quote at '\"d'"},
        {L"\"a\":\"b\", \"c", "   <tag k=\"a\" v=\"b\"/>\n", false, L"the key has no closing double quote at '\"c'"},
        {L"\"a\":\"b\", \"c\"", "   <tag k=\"a\" v=\"b\"/>\n", true, L""}, // a key without value is dropped
        {L"\"a\":\"b\" \"c\":\"d\"", "   <tag k=\"a\" v=\"b\"/>\n", false,
         L"a comma must follow the value at '\"c\":\"d\"'"},
        {L"\"a\"=\"b\"", "", false, L"a colon must follow the key at '=\"b\"'"},
        {L"\"a\": b", "", false, L"a value must begin with a double quote at 'b'"},
        {L"\"a<&>\":\"x\"\"\"", "   <tag k=\"a&lt;&#38;&gt;\" v=\"x\"/>\n", false,
         L"a comma must follow the value at '\"\"'"},
        {L"\"\":\"\"", "   <tag k=\"\" v=\"\"/>\n", true, L""},
        // The text shown stays on one line and short.
        {L"amenity:\r\nparking,\tfee:no, access:customers", "", false,
         L"a key must begin with a double quote at 'amenity:  parking, fee:no, acc...'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.comment)));
        std::string out;
        std::wstring fault;
        EXPECT_EQ(OsmXmlExport::AppendCommentTags(c.comment, out, &fault), c.ok);
        EXPECT_EQ(out, c.tags);
        EXPECT_EQ(fault, c.fault);
    }

    ProjectContent project;
    AddWaypoint(project, {1, 1}, L"Car park", L"amenity=parking");
    AddWaypoint(project, {2, 2}, L"Good", L"\"amenity\":\"bench\"");
    // A key with its colon but no value is dropped without a fault, so 'Line' does not appear in
    // the expected problems.
    AddTrack(project, {{{3, 3}}}, L"Line")->comment = L"\"a\":";
    // A track without segments still gives a way, with its name and no references. It is the
    // second way, hence id 1000001.
    AddTrack(project, {}, L"Empty")->comment = L"{\"a\":\"b\"}";
    const OsmXmlExport::Result result = Convert(project);
    const std::wstring problems =
        L"Waypoint 'Car park': Invalid tags: a key must begin with a double quote at 'amenity=parking'\n"
        L"Track 'Empty': Invalid tags: a key must begin with a double quote at '{\"a\":\"b\"}'\n";
    EXPECT_EQ(result.problems, problems);
    EXPECT_EQ(result.ways, 2);
    EXPECT_NE(result.document.find("  <way id=\"1000001\" visible=\"true\">\n   <tag k=\"name\" v=\"Empty\"/>\n  </way>\n"),
              std::string::npos);
    EXPECT_NE(OsmXmlExport::Report(MetaItem::Project(&project), result, true)
                  .find(L"Problem report:\n" + problems + L"\n\n"),
              std::wstring::npos);
}

// A track point on the node of the point before it adds no reference, within
// a segment and across the joint of two; a way back at its start stays closed.
TEST(OsmXmlExportTest, AWayNeverHoldsANodeTwiceInARow)
{
    struct Case {
        const char* what;
        std::vector<Pos> waypoints;
        std::vector<std::vector<Pos>> segments;
        std::vector<long> refs;
    };
    // A routed track whose last two points lie 1.1 m and 1.4 m from the
    // waypoint it ends at: both take the waypoint's node.
    const Pos carPark = {47.5, 8.5};
    // A reference is left out when it equals the one just before it. The closed way keeps 1, 2, 3,
    // 1 because other nodes stand between the two 1s, while a track on one spot shrinks to a
    // single 1. An empty segment does not reset the comparison: {1, 1}, nothing, {1, 1}, {1.01, 1}
    // gives 1, 2.
    const std::vector<Case> cases = {
        {"a routed track ending near a waypoint", {carPark},
         {{{47.49, 8.49}, {47.4999901, 8.5}, {47.4999874, 8.5}}}, {2, 1}},
        {"a point repeated", {}, {{{1, 1}, {1, 1}, {1, 1}, {1.01, 1}}}, {1, 2}},
        {"a point within the tolerance of the one before", {}, {{{1, 1}, {1.00001, 1.00001}, {1.01, 1}}}, {1, 2}},
        {"a segment starting where the one before ended", {}, {{{1, 1}, {1.01, 1}}, {{1.01, 1}, {1.02, 1}}}, {1, 2, 3}},
        {"an empty segment between", {}, {{{1, 1}}, {}, {{1, 1}, {1.01, 1}}}, {1, 2}},
        {"a closed way", {}, {{{1, 1}, {1.01, 1}, {1.01, 1.01}, {1, 1}}}, {1, 2, 3, 1}},
        {"a track on one spot", {}, {{{1, 1}, {1, 1}}}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProjectContent project;
        for (const Pos& p : c.waypoints)
            AddWaypoint(project, p, L"Car park");
        AddTrack(project, c.segments);
        EXPECT_EQ(WayRefs(Convert(project).document), c.refs);
    }
}

TEST(OsmXmlExportTest, TextIsEscapedAndInvalidCharactersLeftOut)
{
    EXPECT_EQ(OsmXmlExport::EncodeText(L"Fish & \"Chips\" <1>"), "Fish &#38; &#34;Chips&#34; &lt;1&gt;");
    // An XML parser turns a literal tab or line break in an attribute value into a blank; written
    // as character references they come back unchanged.
    EXPECT_EQ(OsmXmlExport::EncodeText(L"a\r\nb\tc"), "a&#13;&#10;b&#9;c");
    // XML 1.0 cannot hold these control characters or U+FFFE even as references, so they are
    // dropped, while 0x7F is allowed. The length 6 counts x, 0x01, y, 0x1F, z and 0xFFFE; the NUL
    // is added as a character, since a literal would end at it.
    EXPECT_EQ(OsmXmlExport::EncodeText(std::wstring(L"x\x01y\x1Fz\xFFFE", 6) + L'\0' + L"\x7F"), "xyz\x7F");
    // The expected text is split after \x9F because a hex escape swallows each hex digit that
    // follows, and the next letter, e, is one.
    EXPECT_EQ(OsmXmlExport::EncodeText(L"Stra\u00DFe \u65E5 \U0001F600"), "Stra\xC3\x9F" "e \xE6\x97\xA5 \xF0\x9F\x98\x80");
}

TEST(OsmXmlExportTest, EmptyProjectAndItemsThatAreNotTheProject)
{
    ProjectContent project;
    const OsmXmlExport::Result result = Convert(project);
    EXPECT_EQ(result.document,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<osm version=\"0.6\" generator=\"Korvalinde\">\n</osm>\n");
    EXPECT_EQ(OsmXmlExport::Report(MetaItem::Project(&project), result, true),
              L"Korvalinde project to OpenStreetMap xml conversion:\nNodes: 0\nWays:  0\nProblem report:\n"
              L"no problems\n\n\n");

    Track* track = AddTrack(project, {{{1, 1}}}, L"T1");
    // Convert refuses an item that is not a project and leaves the document empty. Report then
    // gets false and names the item in an error instead of giving counts.
    OsmXmlExport::Result other;
    const MetaItem item = MetaItem::OfTrack(track);
    EXPECT_FALSE(OsmXmlExport::Convert(item, other));
    EXPECT_TRUE(other.document.empty());
    EXPECT_EQ(OsmXmlExport::Report(item, other, false),
              L"Fatal Error: Unable to convert 'T1' - wrong map item type. A project type is expected");
}

// The document is read back by two XML parsers outside the program: xmllint
// and Python's, which also reports what it read.
TEST(OsmXmlExportTest, ForeignParsersReadTheDocument)
{
    if (std::system("xmllint --version >/dev/null 2>&1") != 0 || std::system("python3 -V >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xmllint or python3 is not installed";
    ProjectContent project;
    AddWaypoint(project, {48.5, 9.25}, L"Caf\u00E9 & \"Bar\" <\x01\x0B>\r\n\t\u65E5", L"\"k&<\":\"v\x1F>\"");
    // Same position as the waypoint before, yet a node of its own, 2. The track that starts here
    // refers to the lower id, 1.
    AddWaypoint(project, {48.5, 9.25}, L"Same spot");
    AddTrack(project, {{{48.5, 9.25}, {48.6, 9.3}}}, L"\x7F\U0001F600");
    // A routed track ending 1.4 m from a waypoint, and one closed on its start.
    AddWaypoint(project, {47.5, 8.5}, L"Car park", L"amenity=parking");
    AddTrack(project, {{{47.49, 8.49}, {47.4999901, 8.5}}, {{47.4999874, 8.5}}}, L"Route");
    AddTrack(project, {{{46, 7}, {46.01, 7}, {46.01, 7.01}, {46, 7}}}, L"Loop");
    const OsmXmlExport::Result result = Convert(project);
    // The waypoints are nodes 1 to 3. The first track adds 4, 'Route' adds 5 and ends on 3, 'Loop'
    // adds 6 to 8. The Python script has these ids written into it, so a different count ends the
    // test here.
    ASSERT_EQ(result.nodes, 8);

    kvtest::TempFolder folder("kv-osm");
    const std::string path = folder.Path("out.osm");
    {
        // Binary mode keeps the bytes as they are in the document. The inner scope closes and so
        // flushes the file before xmllint opens it.
        std::ofstream file(path, std::ios::binary);
        file << result.document;
    }
    EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
    const std::string script = folder.Path("read.py");
    {
        std::ofstream file(script);
        // The doubled backslashes leave the escapes for Python to decode, so the script is plain
        // ASCII whatever the locale. A failing assert gives a non-zero exit status, which is what
        // the test sees.
        file << "import sys, xml.etree.ElementTree as ET\n"
                "root = ET.parse(sys.argv[1]).getroot()\n"
                "nodes = root.findall('node')\n"
                "assert [n.get('id') for n in nodes] == [str(i) for i in range(1, 9)], nodes\n"
                "assert nodes[0].find(\"tag[@k='name']\").get('v') == 'Caf\\u00e9 & \"Bar\" <>\\r\\n\\t\\u65e5'\n"
                "assert nodes[0].findall('tag')[1].get('k') == 'k&<'\n"
                "assert nodes[0].findall('tag')[1].get('v') == 'v>'\n"
                "assert nodes[1].find('tag').get('v') == 'Same spot'\n"
                "way = root.find('way')\n"
                "assert way.find('tag').get('v') == '\\x7f\\U0001F600'\n"
                "assert [n.get('ref') for n in way.findall('nd')] == ['1', '4']\n"
                "assert float(nodes[3].get('lat')) == 48.6\n"
                "for w in root.findall('way'):\n"
                "    refs = [n.get('ref') for n in w.findall('nd')]\n"
                "    assert all(a != b for a, b in zip(refs, refs[1:])), refs\n"
                "assert [n.get('ref') for n in root.findall('way')[1].findall('nd')] == ['5', '3']\n"
                "assert [n.get('ref') for n in root.findall('way')[2].findall('nd')] == ['6', '7', '8', '6']\n";
    }
    // The document is already written, so the locale changes the reader's side alone.
    for (const char* locale : {"C.UTF-8", "de_DE.UTF-8"}) {
        const std::string command = std::string("LC_ALL=") + locale + " python3 '" + script + "' '" + path + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }
    // Every node a way refers to is in the document.
    if (std::system("osmium --version >/dev/null 2>&1") == 0) {
        // osmium is optional: without it this check is left out and the test still counts as run.
        EXPECT_EQ(std::system(("osmium check-refs --no-progress '" + path + "' 2>/dev/null").c_str()), 0);
    }
}
