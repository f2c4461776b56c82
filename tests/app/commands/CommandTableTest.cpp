/*
 * Checks that the built-in command data agrees with itself: the menu resources loaded into Menu
 * trees, the command table with its prompts and images, and the toolbar table. RawPaths flattens a
 * loaded menu into a map from id to path, which one test compares with a sample of expected
 * entries; the others read the menus and tables directly. Menu texts are compared uncleaned, so a
 * moved access key fails a test just as a renamed item does.
 */
#include "app/commands/CommandIds.h"
#include "app/commands/CommandTable.h"
#include "app/commands/Menu.h"
#include "app/commands/MenuIterator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The raw menu path of every command of a menu: "&File/&Open...".
std::map<uint32_t, std::wstring> RawPaths(const Menu& menu)
{
    std::map<uint32_t, std::wstring> paths;
    // The struct allows the recursion, and its reference makes all levels fill the one map.
    struct Walker {
        std::map<uint32_t, std::wstring>& paths;
        void Walk(const Menu& m, const std::wstring& prefix)
        {
            for (int i = 0; i < m.GetItemCount(); ++i) {
                const MenuItem& item = m.GetItem(i);
                // The submenu is tested before the id, so a popup adds its text to the prefix and
                // gets no entry of its own. Items with id 0, such as separators, are left out.
                if (item.submenu)
                    Walk(*item.submenu, prefix + item.text + L"/");
                else if (item.id != 0)
                    paths.emplace(item.id, prefix + item.text);
            }
        }
    };
    Walker{paths}.Walk(menu, L"");
    return paths;
}

TEST(CommandTable, MenuBarHasItsPopupsInOrder)
{
    Menu menu;
    ASSERT_TRUE(LoadMenuResource(kMainMenuResource, menu));
    std::vector<std::wstring> bar;
    for (int i = 0; i < menu.GetItemCount(); ++i) {
        EXPECT_TRUE(menu.GetItem(i).submenu != nullptr);
        bar.push_back(menu.GetItem(i).text);
    }
    // Comparing the whole vector fixes the number of popups as well as their order. Positions
    // count from 0, so Edit is 1 and Map is 5; a popup inserted before them would shift these
    // indexes.
    EXPECT_EQ(bar, (std::vector<std::wstring>{L"&File", L"&Edit", L"&Project", L"&Tools", L"&Options", L"&Map",
                                              L"&Device", L"&View", L"&Help"}));
    // The map view's context menu takes popups 1, 2 and 5 (Edit, Project,
    // Map); the routing pane opens the third item of the fifth popup.
    EXPECT_EQ(menu.GetItem(4).submenu->GetItem(2).text, L"&Routing Profile");
}

TEST(CommandTable, CommandsSitAtTheirMenuPaths)
{
    Menu menu;
    ASSERT_TRUE(LoadMenuResource(kMainMenuResource, menu));
    const std::map<uint32_t, std::wstring> paths = RawPaths(menu);
    const std::pair<uint32_t, const wchar_t*> expected[] = {
        {CmdId::FileOpen, L"&File/&Open..."},
        {CmdId::FileReload, L"&File/Re&load"},
        {CmdId::FileClearRecent, L"&File/Recent &Documents/Clear"},
        {CmdId::FileMruFile1, L"&File/Recent &Documents/Recent File"},
        {CmdId::EditUndo, L"&Edit/&Undo"},
        {CmdId::EditCopyMapSnapshot, L"&Edit/Copy &Special/Copy &Map Snapshot"},
        {CmdId::BookmarkNextInMap, L"&Edit/&Bookmarks/N&ext Bookmark In Map"},
        {CmdId::ProjectCopyToTrack, L"&Project/Con&vert/&3 Copy to Track"},
        {CmdId::ProjectCourseWizard, L"&Project/Course &Wizard (FIT/GPX/TCX)..."},
        {CmdId::ToolsTypPolygonOrder, L"&Tools/&Garmin Map Tools/&2 Typ Polygon Order Editor..."},
        {CmdId::OptionsAvoidTollRoads, L"&Options/&Routing Profile/&8 No Toll Roads"},
        {CmdId::OptionsImperial, L"&Options/&System of Measurement/&1 Imperial"},
        {CmdId::MapModeMapSelect, L"&Map/&Draw/&C Map Select"},
        {CmdId::MapZoom100, L"&Map/&Zoom/&2 Zoom 100%"},
        {CmdId::MapLock, L"&Map/&Navigation/&9 Lock Map"},
        {CmdId::MapRasterExplorer, L"&Map/&Management/Raster Map E&xplorer..."},
        {CmdId::MapShadingReduce, L"&Map/Relief &Shading/&Reduce Quality"},
        {CmdId::DeviceCom, L"&Device/COM"},
        {CmdId::ViewStatusBar, L"&View/&Toolbars/&6 Main Status"},
        {CmdId::ViewToggleLayout, L"&View/Panes/&4 Toggle Layout"},
        {CmdId::ViewFitToPaperShrink, L"&View/Fit to Paper Si&ze/&1 Shrink"},
        {CmdId::ViewArrangeFields, L"&View/Arrange F&ields"},
        {CmdId::HelpContents, L"&Help/Korvalinde &Help..."},
        {CmdId::AppAbout, L"&Help/&About..."},
    };
    for (const auto& [id, path] : expected) {
        const auto it = paths.find(id);
        // A missing id must end the test here, because the next line reads through the iterator.
        ASSERT_NE(it, paths.end()) << id;
        EXPECT_EQ(it->second, path) << id;
    }
    // Commands without a menu entry, and ids between commands that name none.
    for (uint32_t id : {CmdId::EditCopyCoordinatesAtCursor, CmdId::Help})
        EXPECT_EQ(paths.count(id), 0u) << id;
    // These ids come directly after a command, so a lookup that settled for the nearest entry
    // instead of an exact match would fail here.
    for (uint32_t id : {CmdId::OptionsAvoidTracks + 1u, CmdId::OptionsAvoidTollRoads + 1u, CmdId::MapZoomOut + 1u}) {
        EXPECT_EQ(FindCommand(id), nullptr) << id;
        EXPECT_EQ(paths.count(id), 0u) << id;
    }
}

TEST(CommandTable, EveryCommandOccursOnceWithAPrompt)
{
    std::set<unsigned> ids;
    for (const CommandInfo& row : GetCommandTable()) {
        // Rows with id 0 name no command. They must have no text, and they are skipped because
        // several of them would fail the uniqueness check below.
        if (row.id == 0) {
            EXPECT_EQ(row.text, nullptr);
            continue;
        }
        EXPECT_TRUE(ids.insert(row.id).second) << "twice: " << row.id;
        ASSERT_NE(row.prompt, nullptr) << row.id;
        EXPECT_GT(std::wcslen(row.prompt), 5u) << row.id;
        // Text and menu go together: a row has both or neither. A command outside the menus
        // therefore still needs a prompt, but has no item text.
        EXPECT_EQ(row.text == nullptr, row.menu == 0) << row.id;
        // The addresses are compared, which works only because the loop binds to the table's own
        // row by reference; a copy in the loop would make this fail.
        EXPECT_EQ(FindCommand(row.id), &row);
    }
    // Rows with id 0 are allowed in the table, yet looking up 0 must not return one of them.
    EXPECT_EQ(FindCommand(0), nullptr);
    EXPECT_EQ(FindCommand(4711), nullptr);
    EXPECT_EQ(GetCommandPrompt(4711), L"");
    // A prompt can have two parts: the description before the line break and a short name after
    // it.
    EXPECT_EQ(GetCommandPrompt(CmdId::HelpUpdates),
              L"Check if there is a newer version available for this application.\nUpdates");
}

TEST(CommandTable, ToolbarButtonsAreTheCommandsWithImages)
{
    // The match is checked in both directions. First, each button id occurs once across all
    // toolbars and has an image; then each table row with an image must be one of those buttons,
    // with an image name of its own. Equal counts at the end rule out a button whose image belongs
    // to no row.
    std::set<unsigned> buttons;
    std::vector<uint16_t> toolbarIds;
    for (const ToolbarInfo& toolbar : GetToolbarTable()) {
        toolbarIds.push_back(toolbar.id);
        for (uint16_t id : toolbar.buttons) {
            // An entry of 0 is no command and may occur repeatedly, so it must not reach the
            // uniqueness check.
            if (id == 0)
                continue;
            EXPECT_TRUE(buttons.insert(id).second) << id;
            EXPECT_NE(GetCommandImage(id), nullptr) << id;
        }
    }
    EXPECT_EQ(toolbarIds, (std::vector<uint16_t>{ToolbarId::Main, ToolbarId::Draw, ToolbarId::Zoom,
                                                 ToolbarId::Navigation, ToolbarId::Management,
                                                 ToolbarId::ReliefShading}));
    std::set<std::string> images;
    for (const CommandInfo& row : GetCommandTable()) {
        if (row.image == nullptr)
            continue;
        EXPECT_EQ(buttons.count(row.id), 1u) << row.id;
        EXPECT_TRUE(images.insert(row.image).second) << row.image;
    }
    EXPECT_EQ(images.size(), buttons.size());
    // Index 0 is the Main toolbar by the order checked above.
    EXPECT_EQ(GetToolbarTable()[0].buttons.front(), CmdId::FileNew);
}

TEST(CommandTable, MapAnalysisWindowHasItsOwnMenu)
{
    Menu menu;
    ASSERT_TRUE(LoadMenuResource(kMapAnalysisMenuResource, menu));
    // A wrong count ends the test, since the lines below index both items. Unlike the main menu
    // bar, this one has a plain command beside its popup.
    ASSERT_EQ(menu.GetItemCount(), 2);
    EXPECT_EQ(menu.GetItem(0).id, CmdId::FileClose);
    EXPECT_EQ(menu.GetItem(0).text, L"&Quit");
    ASSERT_TRUE(menu.GetItem(1).submenu != nullptr);
    EXPECT_EQ(menu.GetItem(1).text, L"&Commands");
    EXPECT_EQ(menu.GetItem(1).submenu->GetItemCount(), 9);

    // The menu still holds the two items loaded above, so a count of 0 shows that a failed load
    // empties its target.
    EXPECT_FALSE(LoadMenuResource(4711, menu));
    EXPECT_EQ(menu.GetItemCount(), 0);
    // The list starts with one entry for the same reason: only then is clearing it on failure
    // visible.
    std::vector<AccelEntry> entries{{1, 2, 3}};
    EXPECT_FALSE(LoadAcceleratorResource(4711, entries));
    EXPECT_TRUE(entries.empty());
}

} // namespace
