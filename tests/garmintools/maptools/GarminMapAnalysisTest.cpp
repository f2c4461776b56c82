/*
 * Drives the map analysis reports end to end with the town6.img and gmapsupp.img test maps and
 * compares the report text, the files written and the focus requests. A test fills a Paths value
 * and a TestHost, calls one static report function and narrows the wide result to compare it. The
 * host stands in for the dialogs: its public fields are the answers, and it records progress and
 * focus calls, so the fields have to be set before the call and read after it. An answer left
 * empty counts as a dialog the user closed. The export tests also read the written TYP and BMP
 * files back from a temporary folder.
 */
#include "garmintools/maptools/GarminMapAnalysis.h"

#include "support/TestSupport.h"
#include "support/garmin/typ/TypBuilder.h"

#include "garmin/typ/TypFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Goes through the wide form because the path fields of the reports are std::wstring. The same
// call builds the expected text, so the comparison does not depend on where the test data lies.
std::wstring Data(const char* name) { return kvtest::TestDataPath(std::string("data/garmin/") + name).wstring(); }

// Cuts each wide character down to one byte. This is no UTF-8 conversion and is only exact for
// ASCII, which is what the expected reports consist of.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::string ReadAll(const std::wstring& path)
{
    // A file that cannot be opened gives an empty string and no error. The tests build on this: a
    // non-empty result proves that the file was written.
    std::ifstream in(std::string(path.begin(), path.end()), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Answers the window's questions as a test sets them.
class TestHost : public MapAnalysisHost {
public:
    bool Progress(unsigned done, unsigned all) override
    {
        // The counter is raised before the answer is given, so a call that leads to a cancel is
        // counted as well.
        ++progressCalls;
        lastDone = done;
        lastAll = all;
        return !cancel;
    }
    bool AskBox(std::wstring& text) override
    {
        // The text is handed over even when it is empty; the return value alone says whether the
        // user confirmed. AskTypSavePath and AskOutputFolder follow the same pattern.
        text = box;
        return !box.empty();
    }
    bool AskTypSavePath(const std::wstring& suggested, std::wstring& path) override
    {
        // Recorded before the answer, so a test can check the suggestion whatever savePath holds.
        suggestedTyp = suggested;
        path = savePath;
        return !savePath.empty();
    }
    bool AskOutputFolder(std::wstring& chosen) override
    {
        chosen = folder;
        return !folder.empty();
    }
    void FocusMapPath() override { mapFocused = true; }
    void FocusTypPath() override { typFocused = true; }

    // With these defaults a host lets the work run but refuses each of the three questions. Tests
    // that need a refused dialog therefore just use a fresh TestHost.
    bool cancel = false;
    int progressCalls = 0;
    unsigned lastDone = 0, lastAll = 0;
    std::wstring box, savePath, suggestedTyp, folder;
    bool mapFocused = false, typFocused = false;
};

// Sets only the map field and the mode. typField and currentMap keep their initial values, and
// tests that need them fill them in afterwards.
GarminMapAnalysis::Paths PathsFor(const std::wstring& map, AnalysisTypMode mode = AnalysisTypMode::BuiltIn)
{
    GarminMapAnalysis::Paths paths;
    paths.mapField = map;
    paths.mode = mode;
    return paths;
}

// The counterpart of Narrow, with the same limit to ASCII.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The little-endian 32-bit value at a position of a byte text.
std::uint32_t U32(const std::string& bytes, std::size_t at)
{
    // Each byte passes through unsigned char first. A plain char may be signed, and 0xFF would
    // then widen to 0xFFFFFFFF and overwrite the higher bytes. The bytes 00 00 FF 00 give
    // 0x00FF0000. The caller must make sure that at + 3 still lies inside the text.
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
        static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
        static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
        static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

TEST(GarminMapAnalysis, DefinedElementListCountsTheTownsFeaturesPerLevel)
{
    // The town: a restaurant and a cafe (level 0), the pond (level 0), the
    // background of each of the three levels, the primary road on all three
    // levels and three residential streets on the two lower ones.
    TestHost host;
    // The false asks for the types that have a definition; the next test passes true for those
    // without one.
    const std::string report = Narrow(GarminMapAnalysis::ListElements(PathsFor(Data("town6.img")), false, host));
    const std::string head = "List Map Elements\n-----------------\nmap path: \"" + Narrow(Data("town6.img")) +
        "\"\ntyp path: \"\"\ntyp mode: \"default typ definitions\"\n\n";
    // An rfind that may only match at position 0 is a test for "starts with". It is an ASSERT
    // because the substr below would throw on a report shorter than the head.
    ASSERT_EQ(report.rfind(head, 0), 0u) << report;
    const std::string body = report.substr(head.size());
    // The counts add up over the levels: the background appears once on each of three levels (3),
    // the primary road likewise (3), and three streets on two levels make 6. The points have an
    // empty last column, but its padding is still written, so the trailing blanks belong to the
    // expected text.
    EXPECT_EQ(body,
        "\nCovered point types:\n"
        "<typ-id>  <count> <general name>                              <user defined name>\n"
        "0x2a00:         1 Food - Dining                              \n"
        "0x2a0e:         1 Food - Dining (cafe/diner)                 \n"
        "\nCovered polygon types:\n"
        "<typ-id>  <count> <general name>                              <user defined name>\n"
        "0x3c:           1 Large lake (250-600km2)                     Large lake\n"
        "0x4b:           3 Map background                              Map background\n"
        "\nCovered line types:\n"
        "<typ-id>  <count> <general name>                              <user defined name>\n"
        "0x02:           3 Roads - Principal highway (thick)           Principal highway\n"
        "0x06:           6 Roads - Road (thin)                         Residential street\n");
    // More than one call shows that progress is reported along the way. The last call has to be
    // the finished state, here 1 of 1.
    EXPECT_GT(host.progressCalls, 1);
    EXPECT_EQ(host.lastDone, 1u);
    EXPECT_EQ(host.lastAll, 1u);
}

TEST(GarminMapAnalysis, UndefinedListWithBuiltInStylesHasHeadingsOnly)
{
    TestHost host;
    const std::string report = Narrow(GarminMapAnalysis::ListElements(PathsFor(Data("town6.img")), true, host));
    const std::string tail = "\n\nUndefined point types:\n\nUndefined polygon types:\n\nUndefined line types:\n";
    // Without this check a short report would make the unsigned subtraction below wrap around, and
    // substr would throw instead of the test failing with a message.
    ASSERT_GE(report.size(), tail.size());
    EXPECT_EQ(report.substr(report.size() - tail.size()), tail) << report;
}

TEST(GarminMapAnalysis, ElementListRefusalsAndCancel)
{
    // One row per way to stop. Only the ending of the report is compared, since the path lines
    // before it depend on the machine.
    struct Case {
        const char* what;
        std::wstring map;
        AnalysisTypMode mode;
        std::wstring typ;
        bool cancel;
        const char* ending;
        bool mapFocus, typFocus;
    };
    // The focus flags name the field at fault: the map path for a map that does not open, the TYP
    // path for a TYP file that does not open. A map without a TYP and a cancel move the focus
    // nowhere.
    const Case cases[] = {
        {"no TYP in the map", Data("town6.img"), AnalysisTypMode::FromMap, L"", false,
         "typ mode: \"map-internal typ definitions\"\n\nNo typ file included in map.\n", false, false},
        {"no map", L"", AnalysisTypMode::BuiltIn, L"", false, "\n\nUnable to open map, check map path.\n", true, false},
        {"bad TYP file", Data("town6.img"), AnalysisTypMode::External, Data("typ/missing.typ"), false,
         "typ mode: \"typ definitions from typ file\"\n\nUnable to open typ-file, check typ file path.\n", false, true},
        {"cancelled", Data("town6.img"), AnalysisTypMode::BuiltIn, L"", true,
         "typ mode: \"default typ definitions\"\n\nProcessing aborted.", false, false},
    };
    for (const Case& c : cases) {
        // A new host for each case, because the focus flags are only ever set and would carry over
        // to the next row.
        TestHost host;
        host.cancel = c.cancel;
        GarminMapAnalysis::Paths paths = PathsFor(c.map, c.mode);
        paths.typField = c.typ;
        const std::string report = Narrow(GarminMapAnalysis::ListElements(paths, false, host));
        const std::string ending = c.ending;
        ASSERT_GE(report.size(), ending.size()) << c.what;
        EXPECT_EQ(report.substr(report.size() - ending.size()), ending) << c.what << "\n" << report;
        EXPECT_EQ(host.mapFocused, c.mapFocus) << c.what;
        EXPECT_EQ(host.typFocused, c.typFocus) << c.what;
    }
    // With a TYP file and its name as the user-defined name.
    TestHost host;
    GarminMapAnalysis::Paths paths = PathsFor(Data("town6.img"), AnalysisTypMode::External);
    // The built-in styles call type 0x3c "Large lake", this TYP file calls it "Lake". The changed
    // last column shows that the names come from the external file, while the general name stays
    // the same.
    paths.typField = Data("typ/styles.typ");
    const std::string report = Narrow(GarminMapAnalysis::ListElements(paths, false, host));
    EXPECT_NE(report.find("0x3c:           1 Large lake (250-600km2)                     Lake\n"), std::string::npos)
        << report;
}

TEST(GarminMapAnalysis, EmptyFieldsUseTheCurrentMapExceptForBoxAndSubdivisions)
{
    GarminMapAnalysis::Paths paths;
    // Only currentMap is set and mapField stays empty, so any report that opens a map here has
    // used the fallback.
    paths.currentMap = Data("gmapsupp.img");
    TestHost host;
    // The tile list takes the fallback and prints its path in the head, as if it had been typed
    // into the field.
    EXPECT_EQ(Narrow(GarminMapAnalysis::ListTiles(paths, host)),
        "Tile list\n---------\nmap path: \"" + Narrow(Data("gmapsupp.img")) + "\"\n\n00000002\n10000001\n");
    // The box is valid, so the failure that follows can only come from the empty map path. The box
    // line still appears in the report, ahead of the error.
    host.box = L"BOX: 47.605,9.401,47.604,9.402";
    EXPECT_EQ(Narrow(GarminMapAnalysis::ListBoundingBoxTiles(paths, host)),
        "List Boundary Box Tiles\n-----------------------\nmap path: \"\"\n\nBOX: 47.605,9.401,47.604,9.402\n"
        "Unable to open map, check map path.\n");
    EXPECT_EQ(Narrow(GarminMapAnalysis::ListSubdivBoundaries(paths, host)),
        "Subdiv boundaries\n-----------------\nmap path: \"\"\n\nUnable to open map, check map path.\n");
    // The host is shared by the three calls and the flag is never reset, so this shows that at
    // least one of them asked for the focus, not which one.
    EXPECT_TRUE(host.mapFocused);
}

TEST(GarminMapAnalysis, BoundingBoxListsTheTilesItCovers)
{
    struct Case {
        const char* box;
        const char* tiles;
    };
    // The numbers are north, west, south, east. Moving the east edge from 9.411 to 9.44 brings in
    // the second tile. The last box meets no tile, and then the report ends after the box line,
    // without the "Inline" part.
    const Case cases[] = {
        {"BOX: 47.62,9.39,47.59,9.411", "10000001\n\nInline (doublets removed):\n10000001.img \n"},
        {"BOX: 47.62,9.39,47.59,9.44",
         "00000002\n10000001\n\nInline (doublets removed):\n00000002.img 10000001.img \n"},
        {"BOX: 10,10,9,11", ""},
    };
    for (const Case& c : cases) {
        TestHost host;
        host.box = Wide(c.box);
        EXPECT_EQ(Narrow(GarminMapAnalysis::ListBoundingBoxTiles(PathsFor(Data("gmapsupp.img")), host)),
            "List Boundary Box Tiles\n-----------------------\nmap path: \"" + Narrow(Data("gmapsupp.img")) + "\"\n\n" +
                c.box + "\n" + c.tiles);
    }
    // Its box is empty, so AskBox returns false and the report holds the cancel line in place of a
    // box and tiles.
    TestHost cancelled;
    const std::string report = Narrow(GarminMapAnalysis::ListBoundingBoxTiles(PathsFor(Data("gmapsupp.img")), cancelled));
    EXPECT_EQ(report.substr(report.find("\n\n") + 2), "Command canceled by user request.\n");
    // The result is the error text itself, and an empty text means the box is valid. After ">>>"
    // comes the rest of the input from the point where reading stopped: "x,1,2" for a bad second
    // number, "unexpected end" when only two of the four numbers are there.
    EXPECT_EQ(GarminMapAnalysis::CheckBoxText(L"BOX: 47.6,9.4"), L"Syntax error in boundary box:\n>>>unexpected end");
    EXPECT_EQ(GarminMapAnalysis::CheckBoxText(L"BOX: 47.6,x,1,2"), L"Syntax error in boundary box:\n>>>x,1,2");
    EXPECT_EQ(GarminMapAnalysis::CheckBoxText(L"BOX: 47.6,9.4,47.5,9.5"), L"");
}

TEST(GarminMapAnalysis, SubdivisionReportComparesHeaderAndContent)
{
    TestHost host;
    const std::string report = Narrow(GarminMapAnalysis::ListSubdivBoundaries(PathsFor(Data("town6.img")), host));
    // The levels run from the highest number down. Ending the searched text with the Level1 line
    // proves that Level2 holds just this one subdivision.
    EXPECT_NE(report.find("12345678:\n  Level2(Subdivs:1)\n    Subdiv:  0, Boundaries[n,w,s,e], "
                          "Hdr:47.6113,009.3981,47.5990,009.4132, Content: -6%,-14%, -6%,-23%\n  Level1(Subdivs:1)\n"),
        std::string::npos)
        << report;
    // Stops at "Content:", so only the header rectangle of level 0 is fixed here, not its
    // percentages.
    EXPECT_NE(report.find("  Level0(Subdivs:1)\n    Subdiv:  0, Boundaries[n,w,s,e], Hdr:47.6100,009.4000,47.6000,009.4100, Content:"),
        std::string::npos);
}

TEST(GarminMapAnalysis, ExtractedTypIsTheMapsTypSubfile)
{
    kvtest::TempFolder folder;
    TestHost host;
    host.savePath = Wide(folder.Path("out.typ"));
    const std::string report = Narrow(GarminMapAnalysis::ExtractTyp(PathsFor(Data("gmapsupp.img")), host));
    // The suggestion is the whole map path with ".typ" added, not with ".img" replaced:
    // gmapsupp.img.typ.
    EXPECT_EQ(host.suggestedTyp, Data("gmapsupp.img") + L".typ");
    EXPECT_NE(report.find("Typ file has been extracted to\n" + folder.Path("out.typ") + "\n"), std::string::npos) << report;
    // The subfile as mkgmap put it into the image: 175 bytes from two before
    // the signature.
    const std::string image = ReadAll(Data("gmapsupp.img"));
    // The expected bytes are found by the signature, independently of the code that looks up the
    // subfile in the image.
    const std::size_t signature = image.find("GARMIN TYP");
    // Must stop here: with npos the start position below would lie far behind the end of the image
    // and substr would throw.
    ASSERT_NE(signature, std::string::npos);
    EXPECT_EQ(ReadAll(host.savePath), image.substr(signature - 2, 175));

    TestHost none;
    EXPECT_NE(Narrow(GarminMapAnalysis::ExtractTyp(PathsFor(Data("gmapsupp.img")), none)).find("Output file not selected.\n"),
        std::string::npos);
    // The host still refuses to name a file, yet the message is about the missing TYP.
    EXPECT_NE(Narrow(GarminMapAnalysis::ExtractTyp(PathsFor(Data("town6.img")), none)).find("No typ file included in map.\n"),
        std::string::npos);
    TestHost badFolder;
    // The parent folders do not exist, so opening the output file fails with ENOENT.
    badFolder.savePath = Wide(folder.Path("no/such/out.typ"));
    // The wording is taken from strerror because it belongs to the C library and may differ
    // between platforms.
    EXPECT_NE(Narrow(GarminMapAnalysis::ExtractTyp(PathsFor(Data("gmapsupp.img")), badFolder)).find(std::string(std::strerror(ENOENT)) + "\n"),
        std::string::npos);
}

TEST(GarminMapAnalysis, ImageExportNamesFilesAndKeepsTheColours)
{
    kvtest::TempFolder folder;
    TestHost host;
    host.folder = Wide(folder.Path());
    GarminMapAnalysis::Paths paths;
    // Only the TYP path is needed here: the false in the call below reads from typField, while
    // true takes the TYP inside the map.
    paths.typField = Data("typ/tools.typ");
    const std::string report = Narrow(GarminMapAnalysis::ExtractImages(paths, false, host));
    // The list also names elements without a bitmap, as "-/-". They produce no error, so the count
    // at the end stays 0.
    EXPECT_EQ(report,
        "Extract Images from Typ File\n--------------------------------\ntyp file path: \"" + Narrow(Data("typ/tools.typ")) +
            "\"\noutput path: \"" + folder.Path() +
            "\"\nD..day bitmap present\nN..night bitmap present\n\nPoints:\n0x2a00 D/-\n0x2f06 D/N\n\nPolylines:\n"
            "0x10 D/-\n0x16 -/-\n\nPolygons:\n0x01 D/-\n0x02 -/-\n0x03 -/-\n0x04 -/-\n0x10101 -/-\n\n0 errors.");
    // Labels "Bank?" and "Food/Drink".
    const std::string day = ReadAll(Wide(folder.Path("POIDAY_2f06_FLG00_BPP02_CLR02_Bank_.bmp")));
    // Day and night icons of one point go to separate files that differ only in the prefix. The
    // "?" of the label has become "_".
    const std::string night = ReadAll(Wide(folder.Path("POINGT_2f06_FLG00_BPP02_CLR02_Bank_.bmp")));
    // A BMP starts with a 14-byte file header and a 40-byte info header, so the palette begins at
    // 54. Two entries of 4 bytes end at 62, and the size check keeps the U32 reads at 54 and 58
    // inside the file.
    ASSERT_GT(day.size(), 14u + 40u + 8u);
    ASSERT_GT(night.size(), 14u + 40u + 8u);
    EXPECT_EQ(day.substr(0, 2), "BM");
    // The first two palette entries are the XPM's colours (0x00RRGGBB).
    const std::uint32_t d0 = U32(day, 54) & 0xFFFFFF, d1 = U32(day, 58) & 0xFFFFFF;
    // Either order is accepted: what counts is that both colours survive, not which palette index
    // they get.
    EXPECT_TRUE((d0 == 0xFF0000 && d1 == 0x0000FF) || (d0 == 0x0000FF && d1 == 0xFF0000)) << std::hex << d0 << " " << d1;
    // The mask drops the fourth byte of the palette entry, which carries no colour.
    const std::uint32_t n0 = U32(night, 54) & 0xFFFFFF, n1 = U32(night, 58) & 0xFFFFFF;
    EXPECT_TRUE((n0 == 0x00FF00 && n1 == 0x000000) || (n0 == 0x000000 && n1 == 0x00FF00)) << std::hex << n0 << " " << n1;
    EXPECT_FALSE(ReadAll(Wide(folder.Path("POIDAY_2a00_FLG00_BPP02_CLR02_Food_Drink.bmp"))).empty());
    EXPECT_FALSE(ReadAll(Wide(folder.Path("PLNDAY_10_CT02_T_Dash_Line.bmp"))).empty());
    EXPECT_FALSE(ReadAll(Wide(folder.Path("PGNDAY_0001_CT08_Town.bmp"))).empty());

    // No folder is set, so the folder question is refused and the export stops.
    TestHost cancelled;
    EXPECT_NE(Narrow(GarminMapAnalysis::ExtractImages(paths, false, cancelled)).find("Processing aborted.\n"), std::string::npos);
    GarminMapAnalysis::Paths empty;
    EXPECT_EQ(Narrow(GarminMapAnalysis::ExtractImages(empty, false, host)),
        "Extract Images from Typ File\n--------------------------------\nError: typ file path must not be empty.\n");
    paths.typField = Data("typ/missing.typ");
    const std::string missing = Narrow(GarminMapAnalysis::ExtractImages(paths, false, host));
    // The message is 24 characters long and has no line end after it, so it must be the very last
    // text of the report.
    EXPECT_EQ(missing.substr(missing.size() - 24), "Unable to open typ file.");
    // The map's embedded TYP (a polygon without bitmap).
    const std::string embedded = Narrow(GarminMapAnalysis::ExtractImages(PathsFor(Data("gmapsupp.img")), true, host));
    // The leading line end and the closing "0 errors." pin 0x3c as the only polygon in the list.
    EXPECT_NE(embedded.find("\nPolygons:\n0x3c -/-\n\n0 errors."), std::string::npos) << embedded;
    EXPECT_NE(Narrow(GarminMapAnalysis::ExtractImages(PathsFor(Data("town6.img")), true, host)).find("No typ file included in map.\n"),
        std::string::npos);
}

// Each replaced character gives exactly one underscore, so the length never changes. The last case
// passes the length 9 explicitly, as the embedded NUL would otherwise end the text after "a". Its
// literal is split after \x01 and \x9F because a hex escape would swallow the following "c" or "d"
// as another digit.
TEST(GarminMapAnalysis, CleanLabelReplacesTheNineCharacters)
{
    EXPECT_EQ(GarminMapAnalysis::CleanLabel(L"a<b>c:d\"e/f\\g|h?i*j"), L"a_b_c_d_e_f_g_h_i_j");
    EXPECT_EQ(GarminMapAnalysis::CleanLabel(L""), L"");
    // Control characters: NUL would end the file name there.
    EXPECT_EQ(GarminMapAnalysis::CleanLabel(std::wstring(L"a\0b\x01" L"c\x1F\x7F\x9F" L"d", 9)), L"a_b_c___d");
}

TEST(GarminMapAnalysis, ImagesWhoseNamesMeetAreAllWritten)
{
    using namespace kvtest::garmin;
    // Polygon 0x01 twice, with labels that clean to the same text, and a
    // label with a control character.
    const auto polygon = [](std::uint32_t colour, const std::string& label) {
        Bytes b{static_cast<std::uint8_t>(0x08 | 0x10)};
        // The first colour is the only difference between the two 0x01 bitmaps, so their files can
        // be told apart later.
        PutColor(b, colour);
        PutColor(b, 0xFFFFFF);
        // 32 values of 4 bytes are 128 bytes, enough for 32 by 32 pixels at one bit each. The
        // pattern has both set and clear bits, so both colours occur.
        for (int i = 0; i < 32; ++i)
            Put(b, 0x0F0F0F0F, 4);
        PutTexts(b, {{0, label}});
        return b;
    };
    TypBuilder builder;
    // Index 2 is the polygon section in recordSize as well as in sections.
    builder.recordSize[2] = 4;
    builder.sections[2].push_back({TypeWord(0x01), polygon(0xFF0000, "Wood?")});
    builder.sections[2].push_back({TypeWord(0x01), polygon(0x00FF00, "Wood*")});
    builder.sections[2].push_back({TypeWord(0x02), polygon(0x0000FF, "Park\x1F")});
    const Bytes bytes = builder.Build();
    TypFile typ;
    // The builder's bytes are declared before typ and so outlive it; the pointer handed over stays
    // valid during the export.
    ASSERT_TRUE(typ.Attach(bytes.data(), bytes.size()));
    kvtest::TempFolder folder;
    std::wstring report;
    // The return value is the number of errors, and the report is appended to the text passed in.
    EXPECT_EQ(GarminMapAnalysis::WriteTypImages(typ, Wide(folder.Path()), report), 0u) << Narrow(report);
    const std::string first = ReadAll(Wide(folder.Path("PGNDAY_0001_CT08_Wood_.bmp")));
    // Both labels clean to "Wood_". The second file gets "_2" before the extension, which gives
    // the double underscore.
    const std::string second = ReadAll(Wide(folder.Path("PGNDAY_0001_CT08_Wood__2.bmp")));
    ASSERT_GT(first.size(), 62u);
    ASSERT_GT(second.size(), 62u);
    // Different contents prove that both polygons were written, and not the same one twice.
    EXPECT_NE(first, second);
    EXPECT_FALSE(ReadAll(Wide(folder.Path("PGNDAY_0002_CT08_Park_.bmp"))).empty()) << Narrow(report);
}

} // namespace
