// The ASCII overlay: files gpsbabel writes are read, files written here are
// read by gpsbabel, and the INI rules hold for files made by hand.
#include "OverlayTestSupport.h"

#include "filters/core/DeviceTraits.h"
#include "filters/overlay/FilterTop50OvlAscii.h"
#include "filters/overlay/OverlayColors.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <vector>

using namespace std::string_literals;

namespace {

// What one import gave back. It is passed on by unique_ptr, so the content is neither copied nor
// moved on its way to the test.
struct Imported {
    bool ok = false;
    int error = 0;
    ProjectContent content;
};

// Writes the text to a temporary file and imports that. The filter belongs to the caller, so what
// it keeps between calls, such as the map lines or the setting for lines, carries over to the next
// import or export. The error code is read at once, before the filter is used again.
std::unique_ptr<Imported> ImportText(FilterTop50OvlAscii& filter, const std::string& text)
{
    kvtest::TempFolder dir("kv-ovl");
    const std::wstring path = Utf8ToWide(dir.Write("text.ovl", text));
    auto result = std::make_unique<Imported>();
    result->ok = filter.Import(path.c_str(), &result->content);
    result->error = filter.GetLastError();
    return result;
}

std::unique_ptr<Imported> ImportText(const std::string& text)
{
    // Declared before the filter, which is given its address: locals are destroyed in reverse
    // order, so the traits outlive the filter.
    Geko201 traits;
    FilterTop50OvlAscii filter(&traits);
    return ImportText(filter, text);
}

// Returns the exported file's bytes with their line ends, so expectations on the text have to look
// for CR LF. A failed export is recorded, and the read is still attempted.
std::string ExportText(FilterTop50OvlAscii& filter, ProjectContent& content)
{
    kvtest::TempFolder dir("kv-ovl");
    const std::string path = dir.Path("out.ovl");
    EXPECT_TRUE(filter.Export(Utf8ToWide(path).c_str(), &content));
    return kvtest::ReadFileBytes(path);
}

// The lines of a [MapLage] section as gpsbabel writes it.
const char* const MapLage = "[MapLage]\n"
                            "MapName=Bundesrepublik 1:1 Mio\n"
                            "DimmFc=100\n"
                            "ZoomFc=100\n"
                            "CenterLat=47.30000000\n"
                            "CenterLong=8.30000000\n"
                            "RefOn=0\n";

} // namespace

TEST(OverlayColors, CodesAndColours)
{
    struct Case {
        int code;
        COLORREF colour;
    };
    // A COLORREF holds red in its lowest byte: 0x0000FF is red and 0xFF0000 blue. Codes just
    // outside 1 to 9 give the default colour.
    const Case codes[] = {{1, 0x0000FF}, {2, 0x00FF00}, {3, 0xFF0000}, {4, 0x00FFFF}, {5, 0x000000},
                          {6, 0xFFFFFF}, {7, 0x000000}, {8, 0xFF00FF}, {9, 0xFFFF00}, {0, DefaultItemColour},
                          {10, DefaultItemColour}, {-1, DefaultItemColour}};
    for (const Case& c : codes)
        EXPECT_EQ(OverlayCodeToColor(c.code), c.colour) << c.code;
    // Codes 5 and 7 are both black, and the way back gives the first of them. The second argument
    // is the code to fall back on for a colour without a row: DefaultItemColour with 3 gives 3,
    // and 0x123456 with 1 gives 1.
    EXPECT_EQ(ColorToOverlayCode(0x000000, 3), 5); // black: the first row
    EXPECT_EQ(ColorToOverlayCode(0xFF00FF, 3), 8);
    EXPECT_EQ(ColorToOverlayCode(DefaultItemColour, 3), 3);
    EXPECT_EQ(ColorToOverlayCode(0x123456, 1), 1);
}

TEST(FilterTop50OvlAscii, ReadsWhatGpsbabelWrites)
{
    if (!ovltest::HaveGpsbabel())
        GTEST_SKIP() << "gpsbabel is not installed (apt-get install gpsbabel)";
    kvtest::TempFolder dir("kv-ovl");
    const std::string gpx = dir.Write("t.gpx", R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">
<wpt lat="47.1" lon="8.1"><name>A</name></wpt>
<wpt lat="47.2" lon="8.2"><name>B</name></wpt>
<trk><name>T</name><trkseg>
<trkpt lat="47.3" lon="8.3"/><trkpt lat="47.4" lon="8.4"/><trkpt lat="47.5" lon="8.5"/>
</trkseg></trk>
</gpx>
)");
    const std::string ovl = dir.Path("g.ovl");
    ASSERT_FALSE(
        ovltest::CommandOutput("gpsbabel -i gpx -f '" + gpx + "' -o ggv_ovl -F '" + ovl + "' 2>&1 && echo ok").empty());
    const std::string written = kvtest::ReadFileBytes(ovl);
    // The import has to cope with bare LF here, while the export further down writes CR LF.
    ASSERT_EQ(written.find('\r'), std::string::npos); // LF line ends

    Geko201 traits;
    FilterTop50OvlAscii filter(&traits);
    ASSERT_TRUE(filter.Probe(Utf8ToWide(ovl).c_str()));
    ProjectContent content;
    ASSERT_TRUE(filter.Import(Utf8ToWide(ovl).c_str(), &content));
    EXPECT_EQ(content.name, L"g");
    ASSERT_EQ(content.tracks.size(), 1u);
    EXPECT_EQ(content.tracks[0]->name, L"T000");
    EXPECT_EQ(content.tracks[0]->colour, 0xFF00FFu); // Col=8
    const TrkSeg& segment = *(*content.tracks[0])[0];
    ASSERT_EQ(segment.size(), 3u);
    // Points get running names through the whole file, in the order of the symbols and not
    // separately for lines and circles. The line comes first in gpsbabel's file, so its points
    // take W000 to W002 and the waypoints go on with W003 and W004, although the GPX lists the
    // waypoints first.
    EXPECT_EQ(segment[0]->name, L"W000");
    EXPECT_EQ(segment[2]->name, L"W002");
    EXPECT_EQ(segment[2]->lat, 47.5);
    ASSERT_EQ(content.waypoints.size(), 2u);
    EXPECT_EQ(content.waypoints[0]->name, L"W003");
    EXPECT_EQ(content.waypoints[1]->name, L"W004");
    EXPECT_EQ(content.waypoints[1]->lon, 8.2);

    // The map section goes out again with every export from this filter,
    // unchanged, and no more after a new document.
    const std::string first = ExportText(filter, content);
    const std::string second = ExportText(filter, content);
    const std::string mapLines = "[MapLage]\r\nMapName=Bundesrepublik 1:1 Mio\r\nDimmFc=100\r\nZoomFc=100\r\n"
                                 "CenterLat=47.30000000\r\nCenterLong=8.30000000\r\nRefOn=0\r\n";
    EXPECT_NE(first.find(mapLines), std::string::npos) << first;
    EXPECT_EQ(first, second);
    filter.Reset();
    EXPECT_EQ(ExportText(filter, content).find("[MapLage]"), std::string::npos);
}

TEST(FilterTop50OvlAscii, GpsbabelReadsOurExport)
{
    if (!ovltest::HaveGpsbabel())
        GTEST_SKIP() << "gpsbabel is not installed (apt-get install gpsbabel)";
    ProjectContent content;
    ovltest::FillSample(content);
    content.waypoints.Append(ovltest::Point(-12.345678912, -0.5)); // unnamed
    kvtest::TempFolder dir("kv-ovl");
    const std::string path = dir.Path("ours.ovl");
    FilterTop50OvlAscii filter;
    ASSERT_TRUE(filter.Export(Utf8ToWide(path).c_str(), &content));
    // gpsbabel gives circles as waypoints and, with -t, lines as tracks; its
    // GPX has nine decimals, so the positions must agree to the eight written.
    std::map<std::string, int> seen;
    {
        const std::string gpx = ovltest::CommandOutput("gpsbabel -w -t -i ggv_ovl -f '" + path + "' -o gpx -F - 2>&1");
        ASSERT_FALSE(gpx.empty());
        // <wpt lat="..." lon="..."> and <trkpt lat="..." lon="...">
        for (std::size_t at = gpx.find(" lat=\""); at != std::string::npos; at = gpx.find(" lat=\"", at + 1)) {
            // 6 is the length of the search text with its leading blank, 5 that of lon=" below.
            // The blank keeps attributes that merely end in lat, such as minlat, from being taken
            // for a point.
            const std::size_t lat = at + 6;
            const std::size_t lon = gpx.find("lon=\"", lat) + 5;
            ++seen[gpx.substr(lat, gpx.find('"', lat) - lat) + " " + gpx.substr(lon, gpx.find('"', lon) - lon)];
        }
    }
    EXPECT_EQ(seen["47.500000000 8.250000000"], 1);
    EXPECT_EQ(seen["-33.500000000 151.000000000"], 1);
    EXPECT_EQ(seen["-12.345678910 -0.500000000"], 1); // -12.345678912 written with eight decimals
    EXPECT_EQ(seen["46.750000000 7.250000000"], 1);   // the route's last point
    EXPECT_EQ(seen["45.500000000 6.125000000"], 1);   // the track's last point
    // Three waypoints, three route points and three track points, no two alike. The lookups above
    // use operator[], which inserts a key it does not find, so a position that came back altered
    // would fail its own check and also make this ten.
    EXPECT_EQ(seen.size(), 3u + 3u + 3u);

    // Eight decimals in the file.
    const std::string text = kvtest::ReadFileBytes(path);
    EXPECT_NE(text.find("YKoord=-12.34567891\r\n"), std::string::npos);
    EXPECT_NE(text.find("XKoord=-0.50000000\r\n"), std::string::npos);
}

TEST(FilterTop50OvlAscii, ExportedProjectComesBack)
{
    ProjectContent content;
    ovltest::FillSample(content);
    content.waypoints.Append(ovltest::Point(10.0, 20.0));                      // unnamed
    // Written unchanged, the line break would put [Overlay] on a line of its own and start another
    // section. CR and LF each become a blank, so the name comes back with two blanks before the
    // bracket.
    content.waypoints.Append(ovltest::Point(11.0, 21.0, L"Z\u00FCrich\r\n[Overlay]")); // a name that would break the file
    // 0xFF00FF has a code of its own, 8, and so survives the round trip, unlike the default
    // colour.
    content.tracks[0]->colour = 0xFF00FF;
    Geko201 traits;
    FilterTop50OvlAscii filter(&traits);
    const std::string text = ExportText(filter, content);
    EXPECT_NE(text.find("Text=Z\xFCrich  [Overlay]\r\n"), std::string::npos); // Windows-1252, control characters blank
    EXPECT_NE(text.find("[Overlay]\r\nSymbols=9\r\n"), std::string::npos); // three texts, four circles, two lines

    const auto back = ImportText(filter, text);
    ASSERT_TRUE(back->ok) << back->error;
    const ProjectContent& read = back->content;
    // The three texts add no waypoints; each names the circle at its position. The unnamed point
    // has a circle but no text, and therefore gets a running name on import.
    ASSERT_EQ(read.waypoints.size(), 4u);
    EXPECT_EQ(read.waypoints[0]->name, L"Alpha");
    EXPECT_EQ(read.waypoints[1]->name, L"Beta");
    EXPECT_EQ(read.waypoints[2]->name, L"W002"); // circles count on 0, 1, 2 before the lines' points
    EXPECT_EQ(read.waypoints[3]->name, L"Z\u00FCrich  [Overlay]");
    EXPECT_EQ(read.waypoints[1]->lat, -33.5);
    // Lines come back as tracks unless the filter is set otherwise, so the route is now a track as
    // well. Routes are written before tracks: the route is index 0 here, and the track that was
    // index 0 in the content is index 1.
    ASSERT_EQ(read.tracks.size(), 2u);
    EXPECT_EQ(read.tracks[0]->colour, 0x0000FFu); // a route of the default colour is written red (1)
    EXPECT_EQ(read.tracks[1]->colour, 0xFF00FFu);
    EXPECT_EQ((*read.tracks[1])[0]->size(), 3u); // the segments as one line
}

TEST(FilterTop50OvlAscii, SymbolsAreVisitedAsTheyExist)
{
    // Probe asks for an [Overlay] section with a count of zero or more and does not judge the
    // symbols. A file can therefore pass Probe and still fail to import, as "one point" does.
    // trackPoints counts the points of the first track.
    struct Case {
        const char* what;
        std::string text;
        bool probe;
        bool ok;
        std::size_t waypoints;
        std::size_t trackPoints;
    };
    // XKoord is the longitude and YKoord the latitude. Section 3 is put before section 1 in the
    // case with the gap, so the order in the file differs from the numbers.
    const std::string circle1 = "[Symbol 1]\nTyp=6\nXKoord=8.5\nYKoord=47.5\n";
    const std::string circle3 = "[Symbol 3]\nTyp=6\nXKoord=9.5\nYKoord=46.5\n";
    // The count limits which symbol numbers are looked up: with Symbols=3 a missing or unknown
    // symbol is passed over, with Symbols=2 [Symbol 3] is left unread. Text behind a number is
    // tolerated, so 47.5x is accepted, whereas ,5 and nan and 1e999 fail the file. The s suffix
    // keeps what stands behind a NUL in the test text; a plain literal would be cut there before
    // it reached the file.
    const Case cases[] = {
        {"no symbols", "[Overlay]\nSymbols=0\n", true, true, 0, 0},
        {"a gap and an other type", circle3 + "[Symbol 2]\nTyp=4\nXKoord=1\nYKoord=2\n" + circle1 +
                                        "[Overlay]\nSymbols=3\n", true, true, 2, 0},
        {"two billion announced", circle1 + "[Overlay]\nSymbols=2000000000\n", true, true, 1, 0},
        {"sections beyond the count are not read", circle3 + "[Overlay]\nSymbols=2\n", true, true, 0, 0},
        {"a section asked for by another number", "[Symbol 01]\nTyp=6\nXKoord=1\nYKoord=2\n[Overlay]\nSymbols=1\n",
         true, true, 0, 0},
        {"names without regard to case, CR LF",
         "[OVERLAY]\r\nsymbols=1\r\n[symbol 1]\r\ntyp=3\r\npunkte=2\r\nxkoord0=1\r\nYKOORD0=2\r\nXKoord1=3\r\nYKoord1=4\r\n",
         true, true, 0, 2},
        {"the first of repeated keys and sections", "[Overlay]\nSymbols=1\nSymbols=0\n" + circle1 +
                                                        "[Symbol 1]\nTyp=3\n",
         true, true, 1, 0},
        {"blanks and quotes around values", "[Overlay]\n  Symbols = 1 \n[ Symbol 1 ]\nTyp=6\nXKoord=\" 8.5\"\nYKoord= 47.5x\n",
         true, true, 1, 0},
        {"text ends at a NUL byte", circle1 + "[Overlay]\nSymbols=1\n\0[Symbol 2]\n"s, true, true, 1, 0},
        {"no overlay section", circle1, false, false, 0, 0},
        {"a negative count", circle1 + "[Overlay]\nSymbols=-1\n", false, false, 0, 0},
        {"no count", circle1 + "[Overlay]\nSymbol=1\n", false, false, 0, 0},
        {"overlay section after a NUL", circle1 + "\0[Overlay]\nSymbols=1\n"s, false, false, 0, 0},
        {"one point", "[Overlay]\nSymbols=1\n[Symbol 1]\nTyp=3\nPunkte=1\nXKoord0=1\nYKoord0=2\n", true, false, 0, 0},
        {"more points announced than there are",
         "[Overlay]\nSymbols=1\n[Symbol 1]\nTyp=3\nPunkte=2000000000\nXKoord0=1\nYKoord0=2\n", true, false, 0, 0},
        {"a circle without its latitude", "[Overlay]\nSymbols=1\n[Symbol 1]\nTyp=6\nXKoord=1\n", true, false, 0, 0},
        {"a text without its position", "[Overlay]\nSymbols=1\n[Symbol 1]\nTyp=2\nText=x\n", true, false, 0, 0},
        {"nan", "[Overlay]\nSymbols=1\n[Symbol 1]\nTyp=6\nXKoord=nan\nYKoord=1\n", true, false, 0, 0},
        {"inf", "[Overlay]\nSymbols=1\n[Symbol 1]\nTyp=6\nXKoord=1\nYKoord=-inf\n", true, false, 0, 0},
        {"a comma", "[Overlay]\nSymbols=1\n[Symbol 1]\nTyp=6\nXKoord=,5\nYKoord=1\n", true, false, 0, 0},
        {"out of range", "[Overlay]\nSymbols=1\n[Symbol 1]\nTyp=6\nXKoord=1e999\nYKoord=1\n", true, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Geko201 traits;
        FilterTop50OvlAscii filter(&traits);
        kvtest::TempFolder dir("kv-ovl");
        const std::wstring path = Utf8ToWide(dir.Write("case.ovl", c.text));
        EXPECT_EQ(filter.Probe(path.c_str()), c.probe);
        ProjectContent content;
        EXPECT_EQ(filter.Import(path.c_str(), &content), c.ok);
        EXPECT_EQ(filter.GetLastError(), c.ok ? FilterError::Success : FilterError::ParseFailed);
        // The name comes from the file name, case.ovl, and is expected for failing files too.
        EXPECT_EQ(content.name, L"case");
        // Failing cases expect 0 here and below: an import that fails must not leave the symbols
        // it has read in the content.
        EXPECT_EQ(content.waypoints.size(), c.waypoints);
        EXPECT_EQ(content.tracks.empty() ? 0u : content.tracks[0]->CountPoints(), c.trackPoints);
    }
}

TEST(FilterTop50OvlAscii, PositionsOffTheGlobeFailTheFile)
{
    // Each case is one symbol; a good file has one waypoint or a line of two points.
    auto circle = [](const char* lon, const char* lat) {
        return "[Overlay]\nSymbols=1\n[Symbol 1]\nTyp=6\nXKoord="s + lon + "\nYKoord=" + lat + "\n";
    };
    // The second point, longitude 8 and latitude 47, is valid, so the outcome depends on the first
    // point alone.
    auto line = [](const char* lon, const char* lat) {
        return "[Overlay]\nSymbols=1\n[Symbol 1]\nTyp=3\nPunkte=2\nXKoord0="s + lon + "\nYKoord0=" + lat +
               "\nXKoord1=8\nYKoord1=47\n";
    };
    // The circle in symbol 1 is good. When the text's position is refused, the expected empty
    // content shows that this circle is not left behind.
    auto text = [](const char* lon, const char* lat) {
        return "[Overlay]\nSymbols=2\n[Symbol 1]\nTyp=6\nXKoord=8\nYKoord=47\n[Symbol 2]\nTyp=2\nXKoord="s + lon +
               "\nYKoord=" + lat + "\nText=T\n";
    };
    struct Case {
        const char* what;
        std::string text;
        bool ok;
    };
    // The limits themselves are allowed: -180 and 180, -90 and 90 pass, while -90.000001 does not.
    // The lambdas take the longitude first, the reverse of ovltest::Point.
    const Case cases[] = {
        {"line point at latitude 95.5", line("8", "95.5"), false},
        {"line point at longitude 1e308", line("1e308", "47"), false},
        {"line point just past the south pole", line("8", "-90.000001"), false},
        {"circle at latitude 95.5", circle("8", "95.5"), false},
        {"circle at longitude 1e308", circle("1e308", "47"), false},
        {"circle at longitude -180.5", circle("-180.5", "0"), false},
        {"text at latitude 95.5", text("8", "95.5"), false},
        {"line through both poles and the date line", line("-180", "-90"), true},
        {"circle at the north pole on the date line", circle("180", "90"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto back = ImportText(c.text);
        EXPECT_EQ(back->ok, c.ok);
        EXPECT_EQ(back->error, c.ok ? FilterError::Success : FilterError::ParseFailed);
        // IsEmpty concerns the items and not the name, which an import sets even when it fails.
        EXPECT_EQ(back->content.IsEmpty(), !c.ok);
        for (std::size_t i = 0; i < back->content.waypoints.size(); ++i) {
            EXPECT_LE(std::fabs(back->content.waypoints[i]->lat), 90.0);
            EXPECT_LE(std::fabs(back->content.waypoints[i]->lon), 180.0);
        }
    }
}

TEST(FilterTop50OvlAscii, APointOffTheGlobeIsNamedAndNoFileIsWritten)
{
    // The shared check takes a factory and not a filter, so it can create the filter itself.
    ovltest::ExpectPointsOffTheGlobeRefused([] { return std::make_unique<FilterTop50OvlAscii>(); });
}

TEST(FilterTop50OvlAscii, TextsNameTheNearestWaypoint)
{
    // The waypoints lie at longitudes -1 and 1 on latitude 50. 'Near B' at 0.9 goes to the second,
    // the text at -3 to the first, 'Tie' at 0 is one degree from both and goes to the first, and
    // 'Far' at 30 goes to the second. Texts take effect in symbol order, so the last one for a
    // waypoint stays. Symbol 7 has no text and leaves 'Tie' in place.
    const std::string text = "[Overlay]\nSymbols=8\n"
                             "[Symbol 1]\nTyp=3\nPunkte=2\nXKoord0=0\nYKoord0=0\nXKoord1=1\nYKoord1=1\n"
                             "[Symbol 2]\nTyp=6\nXKoord=-1\nYKoord=50\n"
                             "[Symbol 3]\nTyp=6\nXKoord=1\nYKoord=50\n"
                             "[Symbol 4]\nTyp=1\nXKoord=0.9\nYKoord=50.1\nText=Near B\n"
                             "[Symbol 5]\nTyp=2\nXKoord=-3\nYKoord=50\nText=\xC4rger\n" // Windows-1252
                             "[Symbol 6]\nTyp=2\nXKoord=0\nYKoord=50\nText=Tie\n"   // as near to both: the first
                             "[Symbol 7]\nTyp=2\nXKoord=-1\nYKoord=50\n"               // no text: nothing
                             "[Symbol 8]\nTyp=2\nXKoord=30\nYKoord=-50\nText=Far\n";   // far from all: still the nearest
    const auto back = ImportText(text);
    ASSERT_TRUE(back->ok) << back->error;
    ASSERT_EQ(back->content.waypoints.size(), 2u);
    EXPECT_EQ(back->content.waypoints[0]->name, L"Tie"); // the later text overrides "\u00C4rger"
    EXPECT_EQ(back->content.waypoints[1]->name, L"Far");  // and "Far" overrides "Near B"
    // The line's points are never named by texts.
    EXPECT_EQ((*(*back->content.tracks[0])[0])[0]->name, L"W000");

    // Byte 0x80 is the euro sign in Windows-1252 but a control character in Latin-1, so this text
    // tells the two apart.
    const auto ansi = ImportText("[Overlay]\nSymbols=2\n[Symbol 1]\nTyp=6\nXKoord=1\nYKoord=2\n"
                                 "[Symbol 2]\nTyp=2\nXKoord=1\nYKoord=2\nText=\xC4rger \x80\n");
    ASSERT_TRUE(ansi->ok);
    EXPECT_EQ(ansi->content.waypoints[0]->name, L"\u00C4rger \u20AC");
}

TEST(FilterTop50OvlAscii, MapSectionIsKeptOnlyBySuccess)
{
    // One filter serves the whole test, because the subject is what it keeps from one import to
    // the next.
    FilterTop50OvlAscii filter;
    ASSERT_TRUE(ImportText(filter, std::string("[Overlay]\nSymbols=0\n") + MapLage)->ok);
    // Six key lines; the section header is not among them.
    ASSERT_EQ(filter.GetMapLines().size(), 6u);
    EXPECT_EQ(filter.GetMapLines()[0], L"MapName=Bundesrepublik 1:1 Mio");
    // A failed import keeps what the last good one read.
    EXPECT_FALSE(ImportText(filter, "[Overlay]\nSymbols=-1\n[MapLage]\nOther=1\n")->ok);
    EXPECT_EQ(filter.GetMapLines().size(), 6u);
    // A long section is kept as far as whole lines fit in 512 characters.
    std::string longMap = "[Overlay]\nSymbols=0\n[MapLage]\n";
    // Keys 0 to 9 give lines of 25 characters, the later ones 26. Forty of them come to well over
    // 512.
    for (int i = 0; i < 40; ++i)
        longMap += "Key" + std::to_string(i) + "=" + std::string(20, 'v') + "\n";
    ASSERT_TRUE(ImportText(filter, longMap)->ok);
    // Counts one terminator for each line and one for the end. Ten lines take 260 and nine more
    // take 243, which with the end makes 504; a twentieth would need 531.
    std::size_t used = 1;
    for (const auto& line : filter.GetMapLines())
        used += line.size() + 1;
    EXPECT_LE(used, FilterTop50OvlAscii::MapSectionCapacity);
    // A line costs at most 27 with its terminator, so a gap of 30 or more would mean that the
    // import stopped although another line would have fitted.
    EXPECT_GT(used, FilterTop50OvlAscii::MapSectionCapacity - 30);
    EXPECT_EQ(filter.Clone()->GetFileFilter(), L"Top50 ASCII(*.ovl)|*.ovl|");
}

TEST(FilterTop50OvlAscii, WaysTheReaderWouldRefuseAreNotWrittenAsSuch)
{
    // A line needs two points: a way of one point is written with its point
    // twice, an empty way not at all, so that the file stays readable.
    ProjectContent content;
    auto single = std::make_unique<Route>();
    // Latitude first: this is latitude 1.5, longitude 2.5, as the checks below expect.
    single->Append(ovltest::Point(1.5, 2.5));
    content.routes.Append(std::move(single));
    content.routes.Append(std::make_unique<Route>());
    // The argument is the number of points: one track is empty, the other has two.
    content.tracks.Append(ovltest::LongTrack(0));
    content.tracks.Append(ovltest::LongTrack(2));
    FilterTop50OvlAscii filter;
    const auto back = ImportText(filter, ExportText(filter, content));
    ASSERT_TRUE(back->ok) << back->error;
    // Four ways go in and two lines come back. The route of one point comes first with that point
    // doubled, then the track of two points; the empty route and the empty track leave nothing.
    ASSERT_EQ(back->content.tracks.size(), 2u);
    const TrkSeg& first = *(*back->content.tracks[0])[0];
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[1]->lat, 1.5);
    EXPECT_EQ(first[1]->lon, 2.5);
    EXPECT_EQ(back->content.tracks[1]->CountPoints(), 2u);
}

TEST(FilterTop50OvlAscii, LinesCanComeInAsRoutes)
{
    Geko201 traits;
    FilterTop50OvlAscii filter(&traits);
    EXPECT_FALSE(filter.GetLinesAsRoutes()); // as every filter the program makes
    // The setting lives in the filter and has to be made before the import that should follow it.
    filter.SetLinesAsRoutes(true);
    const auto back = ImportText(filter, "[Overlay]\nSymbols=2\n"
                                         "[Symbol 1]\nTyp=3\nCol=2\nPunkte=2\nXKoord0=1\nYKoord0=2\nXKoord1=3\nYKoord1=4\n"
                                         "[Symbol 2]\nTyp=6\nXKoord=5\nYKoord=6\n");
    ASSERT_TRUE(back->ok) << back->error;
    EXPECT_TRUE(back->content.tracks.empty());
    ASSERT_EQ(back->content.routes.size(), 1u);
    const Route& route = *back->content.routes[0];
    // Route names have two digits, R00, where track names have three, T000.
    EXPECT_EQ(route.name, L"R00");
    EXPECT_EQ(route.colour, 0x00FF00u);
    ASSERT_EQ(route.size(), 2u);
    EXPECT_EQ(route[1]->name, L"W001");
    EXPECT_EQ(route[1]->lat, 4.0);
    // Route points use up running names just as track points do: W000 and W001 are taken, so the
    // circle becomes W002.
    EXPECT_EQ(back->content.waypoints[0]->name, L"W002");
}
