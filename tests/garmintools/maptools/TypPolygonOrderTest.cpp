/*
 * Checks the polygon draw order editor: reading the levels from a compiled TYP, moving rows up and
 * down, and writing the levels back into a MapTk text project. The rows are a plain vector that
 * the static functions change in place, so the tests compare it as a short "type:level" text.
 * Writing goes through SetSectionKey, which edits one section of the text, and WriteProject, which
 * applies the rows to a file and collects the types it did not find.
 */
#include "garmintools/maptools/TypPolygonOrder.h"

#include "support/FileBytes.h"
#include "support/TestSupport.h"
#include "support/platform/WithoutPermissionOverride.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

using Rows = TypPolygonOrder::Rows;

// The folder already includes typ/, so the names passed in are bare file names.
std::wstring Data(const char* name) { return kvtest::TestDataPath(std::string("data/garmin/typ/") + name).wstring(); }

std::wstring Wide(const std::string& path) { return std::wstring(path.begin(), path.end()); }

// Rows from "type:level" pairs; the types count from 1.
Rows MakeRows(std::initializer_list<int> levels)
{
    Rows rows;
    // Numbering the types from 1 gives every row a fixed identity, so a swap stays visible even
    // between rows of the same level.
    int type = 1;
    for (int level : levels)
        rows.push_back({level, type++, {}});
    return rows;
}

std::string Describe(const Rows& rows)
{
    // Prints the type before the level, the reverse of the field order in the initialisers: {0, 2,
    // {}} becomes "2:0 ". The trailing blank is part of the expected texts.
    std::string text;
    for (const PolygonOrderItem& row : rows)
        text += std::to_string(row.type) + ":" + std::to_string(row.order) + " ";
    return text;
}

TEST(TypPolygonOrder, DrawOrderOfCompiledTypHasLevelsAndLeavesOutExtendedTypes)
{
    // tools.txt: 0x01, 0x02 at level 1, 0x03 and the extended 0x10101 at
    // 2, 0x04 at 3; mkgmap writes a separator between the levels.
    Rows rows;
    ASSERT_TRUE(TypPolygonOrder::ReadTypFile(Data("tools.typ"), rows));
    // Must hold before rows[3] is read below.
    ASSERT_EQ(rows.size(), 4u);
    // The levels are counted from 0, so level 1 of the source becomes 0. The extended type shares
    // a level with 0x03 and leaves no gap when it is dropped.
    EXPECT_EQ(Describe(rows), "1:0 2:0 3:1 4:2 ");
    EXPECT_EQ(rows[0].name, L"Town");
    EXPECT_EQ(rows[1].name, L"Lake");
    EXPECT_EQ(rows[3].name, L"Field");

    // A failed read returns false and must not empty the rows that were already loaded.
    Rows kept = rows;
    EXPECT_FALSE(TypPolygonOrder::ReadTypFile(Data("missing.typ"), kept));
    EXPECT_FALSE(TypPolygonOrder::ReadTypFile(L"", kept));
    EXPECT_EQ(kept.size(), 4u);
}

TEST(TypPolygonOrder, MovesFollowEveryCase)
{
    // levels holds the level of each row, selected is the chosen row, and selection is the row
    // that must be selected afterwards.
    struct Case {
        const char* what;
        std::initializer_list<int> levels;
        bool up;
        int selected;
        const char* after;
        int selection;
    };
    // In every expected result the levels start at 0, never fall and have no gaps. For example,
    // {0, 1, 1, 2} with row 1 moved up: the row keeps level 1 and the rows after it go up by one,
    // giving 0, 1, 2, 3. A row alone in its level merges instead, and the levels after it close up
    // by one.
    const Case cases[] = {
        {"up: first row shares its level", {0, 0, 1}, true, 0, "1:0 2:1 3:2 ", 0},
        {"up: first row alone", {0, 1, 1}, true, 0, "1:0 2:1 3:1 ", 0},
        {"up: swap within a level", {0, 0, 1}, true, 1, "2:0 1:0 3:1 ", 0},
        {"up: last row alone joins the level above", {0, 1}, true, 1, "1:0 2:0 ", 1},
        {"up: first of a shared level leaves it", {0, 1, 1, 2}, true, 1, "1:0 2:1 3:2 4:3 ", 1},
        {"up: alone in its level merges upwards", {0, 1, 2, 3}, true, 1, "1:0 2:0 3:1 4:2 ", 1},
        {"down: first row swaps with its companion", {0, 0, 1}, false, 0, "2:0 1:0 3:1 ", 1},
        {"down: first row alone takes the next level", {0, 1, 1, 2}, false, 0, "1:0 2:0 3:0 4:1 ", 0},
        {"down: last row sharing becomes its own level", {0, 1, 1}, false, 2, "1:0 2:1 3:2 ", 2},
        {"down: last row alone does nothing", {0, 0, 1}, false, 2, "1:0 2:0 3:1 ", 2},
        {"down: swap within a level", {0, 1, 1, 2}, false, 1, "1:0 3:1 2:1 4:2 ", 2},
        {"down: last of a shared level starts a new one", {0, 1, 1, 2}, false, 2, "1:0 2:1 3:2 4:3 ", 2},
        {"down: alone in its level takes the next", {0, 1, 2, 2, 3}, false, 1, "1:0 2:1 3:1 4:1 5:2 ", 1},
        {"no selection", {0, 1}, true, -1, "1:0 2:1 ", -1},
        {"one row", {0}, false, 0, "1:0 ", 0},
    };
    for (const Case& c : cases) {
        Rows rows = MakeRows(c.levels);
        // The return value follows the moved row: it changes only when two rows swap places, as
        // from 1 to 0 on the way up. When only levels change, the index stays, and -1 stays -1.
        const int selection = c.up ? TypPolygonOrder::MoveUp(rows, c.selected) : TypPolygonOrder::MoveDown(rows, c.selected);
        EXPECT_EQ(Describe(rows), c.after) << c.what;
        EXPECT_EQ(selection, c.selection) << c.what;
    }
    // Up twice on the first row of a shared level: out, then merged back.
    Rows rows = MakeRows({0, 1, 1, 2});
    // The first call turns 0, 1, 1, 2 into 0, 1, 2, 3. Row 1 is then alone in its level, so the
    // second call merges it with row 0 and gives 0, 0, 1, 2. The index stays 1 in between, so both
    // calls can use it.
    TypPolygonOrder::MoveUp(rows, 1);
    TypPolygonOrder::MoveUp(rows, 1);
    EXPECT_EQ(Describe(rows), "1:0 2:0 3:1 4:2 ");
}

TEST(TypPolygonOrder, SetSectionKeyEditsOnlyTheMatchingSection)
{
    struct Case {
        const char* what;
        const char* text;
        const char* type;
        bool found;
        const char* after;
    };
    // A section counts only with the right name, an end marker and a type line that matches as
    // text. The value is replaced in place, or the key is inserted right after the section head if
    // no line starts with it.
    const Case cases[] = {
        {"value replaced", "[Polygon]\nType=0x03\nDrawOrder=7\n[END]\n", "0x03", true,
         "[Polygon]\nType=0x03\nDrawOrder=2\n[END]\n"},
        {"blanks before = stay, after it go", "[Polygon]\nType = 0x03 \nDrawOrder  =  7 \n[END]\n", "0x03", true,
         "[Polygon]\nType = 0x03 \nDrawOrder  =2\n[END]\n"},
        {"key inserted after the head", "[Polygon]\nType=0x03\n[END]\n", "0x03", true,
         "[Polygon]\nDrawOrder=2\nType=0x03\n[END]\n"},
        {"CR in the text: CR LF inserted", "[Polygon]\r\nType=0x03\r\n[END]\r\n", "0x03", true,
         "[Polygon]\r\nDrawOrder=2\r\nType=0x03\r\n[END]\r\n"},
        {"second section", "[Polygon]\nType=0x01\nDrawOrder=1\n[END]\n[Polygon]\nType=0x03\nDrawOrder=1\n[END]\n",
         "0x03", true, "[Polygon]\nType=0x01\nDrawOrder=1\n[END]\n[Polygon]\nType=0x03\nDrawOrder=2\n[END]\n"},
        {"upper-case hex is another type", "[Polygon]\nType=0x0A\nDrawOrder=1\n[END]\n", "0x0a", false,
         "[Polygon]\nType=0x0A\nDrawOrder=1\n[END]\n"},
        {"other section names do not count", "[Line]\nType=0x03\nDrawOrder=1\n[END]\n", "0x03", false,
         "[Line]\nType=0x03\nDrawOrder=1\n[END]\n"},
        {"no end marker", "[Polygon]\nType=0x03\nDrawOrder=1\n", "0x03", false, "[Polygon]\nType=0x03\nDrawOrder=1\n"},
        {"the type line must stand alone", "[Polygon]\nType=0x031\n[END]\n", "0x03", false, "[Polygon]\nType=0x031\n[END]\n"},
        {"only a line that starts with the key",
         "[Polygon]\nString1=0x04,Old DrawOrder = 5\n;DrawOrder=6\nType=0x03\nDrawOrder=7\n[END]\n", "0x03", true,
         "[Polygon]\nString1=0x04,Old DrawOrder = 5\n;DrawOrder=6\nType=0x03\nDrawOrder=2\n[END]\n"},
        {"a key only inside another line is none", "[Polygon]\nString1=0x04,DrawOrder=5\nType=0x03\n[END]\n", "0x03",
         true, "[Polygon]\nDrawOrder=2\nString1=0x04,DrawOrder=5\nType=0x03\n[END]\n"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        // The text is edited in place, and the result says whether a matching section was found,
        // not whether the key was there before.
        EXPECT_EQ(TypPolygonOrder::SetSectionKey(text, "Polygon", "END", "Type", c.type, "DrawOrder", "2"), c.found)
            << c.what;
        // Compared for the misses too: without a matching section the text has to stay as it was.
        EXPECT_EQ(text, c.after) << c.what;
    }
}

TEST(TypPolygonOrder, WriteProjectKeepsLineEndsAndReportsMissingTypes)
{
    kvtest::TempFolder folder;
    // The fields are level, type and name. Type 0x0a is looked up in lower case, so neither file
    // has a section for it, although the second one contains 0x0A.
    const Rows rows = {{3, 0x0a, {}}, {1, 0x03, {}}};
    const std::string lf = folder.Write("lf.txt", "[Polygon]\nType=0x03\nDrawOrder=7\n[END]\n");
    const std::string crlf = folder.Write("crlf.txt", "; head\r\n[Polygon]\r\nType=0x03\r\n[END]\r\n[Polygon]\r\nType=0x0A\r\n[END]\r\n");
    std::vector<std::int64_t> missing;
    EXPECT_EQ(TypPolygonOrder::WriteProject(Wide(lf), rows, missing), TypPolygonOrder::WriteResult::Written);
    EXPECT_EQ(kvtest::ReadFileBytes(lf), "[Polygon]\nType=0x03\nDrawOrder=1\n[END]\n");
    // A missing type does not stop the write: the result is still Written, and the type is only
    // listed.
    EXPECT_EQ(missing, (std::vector<std::int64_t>{0x0a}));
    EXPECT_EQ(TypPolygonOrder::WriteProject(Wide(crlf), rows, missing), TypPolygonOrder::WriteResult::Written);
    EXPECT_EQ(kvtest::ReadFileBytes(crlf), "; head\r\n[Polygon]\r\nDrawOrder=1\r\nType=0x03\r\n[END]\r\n[Polygon]\r\nType=0x0A\r\n[END]\r\n");
    // The same vector was passed to both calls and still has one entry, so each call starts the
    // list afresh.
    EXPECT_EQ(missing, (std::vector<std::int64_t>{0x0a}));

    // An empty row list, an empty path and an unreadable file each have their own result, so the
    // caller can show a fitting text from ResultText.
    EXPECT_EQ(TypPolygonOrder::WriteProject(Wide(lf), {}, missing), TypPolygonOrder::WriteResult::NoItems);
    EXPECT_EQ(TypPolygonOrder::WriteProject(L"", rows, missing), TypPolygonOrder::WriteResult::EmptyPath);
    EXPECT_EQ(TypPolygonOrder::WriteProject(Wide(folder.Path("none.txt")), rows, missing),
        TypPolygonOrder::WriteResult::CannotRead);
    EXPECT_STREQ(TypPolygonOrder::ResultText(TypPolygonOrder::WriteResult::CannotWrite), L"Unable to write MapTk project file.");
}

TEST(TypPolygonOrder, ReadOnlyFolderLeavesTheProjectAsItWas)
{
    // Root ignores permission bits and would write into the read-only folder all the same, so the
    // guard has to be in place for the whole test.
    kvtest::WithoutPermissionOverride guard;
    kvtest::TempFolder folder;
    const std::string text = "[Polygon]\nType=0x03\nDrawOrder=7\n[END]\n";
    const std::string path = folder.Write("prj.txt", text);
    // Only the folder is locked; the mode of the file itself is not touched. The write is
    // therefore refused because it needs to create or replace an entry in the folder.
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0555), 0);
    std::vector<std::int64_t> missing;
    // The result is kept and checked only after the rights are restored, so the folder can be
    // cleaned up even if an expectation fails.
    const auto result = TypPolygonOrder::WriteProject(Wide(path), {{1, 3, {}}}, missing);
    ::chmod(folder.Path().c_str(), 0755);
    EXPECT_EQ(result, TypPolygonOrder::WriteResult::CannotWrite);
    // The old content must survive a failed write in full, not cut short or half changed.
    EXPECT_EQ(kvtest::ReadFileBytes(path), text);
}

TEST(TypPolygonOrder, MissingTypesBreakTheLineBeforeEveryTenth)
{
    std::vector<std::int64_t> types;
    // Twelve types are enough to pass one line break and leave two entries on the second line.
    for (int t = 1; t <= 12; ++t)
        types.push_back(t);
    // The break follows the tenth entry, and the comma and blank before it stay at the end of the
    // line. There is no separator after the last entry, and values below 0x10 are padded to two
    // digits.
    EXPECT_EQ(TypPolygonOrder::MissingTypesText(types),
        L"0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, \n0x0b, 0x0c");
    EXPECT_EQ(TypPolygonOrder::MissingTypesText({0xff}), L"0xff");
    EXPECT_EQ(TypPolygonOrder::MissingTypesText({}), L"");
}

} // namespace
