/*
 * Checks how MenuCommandCatalog names commands by id, either from the main menu or from a Menu put
 * together in the test. The number given to the constructor chooses the item text alone (0) or the
 * path from the menu bar down (1), and the separator joins the levels of such a path. GetText
 * gives the cleaned menu text, while GetCommandName strips it further into a name for an action.
 */
#include "app/commands/CommandIds.h"
#include "app/commands/CommandTable.h"
#include "app/commands/Menu.h"
#include "app/commands/MenuCommandCatalog.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

namespace {

TEST(MenuCommandCatalog, NamesCommandsByItemTextOrFullPath)
{
    const MenuCommandCatalog texts(0, L" - ");
    EXPECT_EQ(texts.GetText(CmdId::FileOpen), L"Open...");
    EXPECT_EQ(texts.GetText(CmdId::MapDrawWaypoint), L"0 Waypoint");
    EXPECT_EQ(texts.GetText(CmdId::ProjectCourseWizard), L"Course Wizard (FIT/GPX/TCX)...");

    const MenuCommandCatalog paths(1, L" - ");
    EXPECT_EQ(paths.GetText(CmdId::FileOpen), L"File - Open...");
    EXPECT_EQ(paths.GetText(CmdId::FileMruFile1), L"File - Recent Documents - Recent File");
    EXPECT_EQ(paths.GetText(CmdId::OptionsRoutingCityBike), L"Options - Routing Profile - 4 City Bike");

    // Every command of the main menu is named, and nothing else is.
    Menu menu;
    ASSERT_TRUE(LoadMenuResource(kMainMenuResource, menu));
    size_t commands = 0;
    for (const CommandInfo& row : GetCommandTable()) {
        if (row.menu != kMainMenuResource || row.id == 0)
            continue;
        ++commands;
        EXPECT_FALSE(texts.GetText(row.id).empty()) << row.id;
    }
    // All commands counted above were found, so an equal size leaves no room for an extra entry.
    EXPECT_EQ(texts.GetTexts().size(), commands);
    EXPECT_TRUE(texts.GetText(CmdId::Help).empty());
    EXPECT_TRUE(texts.GetText(CmdId::AnalysisListTiles).empty());
}

TEST(MenuCommandCatalog, UnknownIdsGiveNothing)
{
    const MenuCommandCatalog catalog(0, L" - ");
    // The preset text shows that a failed Lookup leaves its output alone, whereas GetText and
    // GetCommandName report the same miss as an empty string.
    std::wstring text = L"unchanged";
    EXPECT_FALSE(catalog.Lookup(12345, text));
    EXPECT_EQ(text, L"unchanged");
    EXPECT_EQ(catalog.GetText(12345), L"");
    EXPECT_EQ(catalog.GetCommandName(12345), L"");
    EXPECT_TRUE(catalog.Lookup(CmdId::EditUndo, text));
    EXPECT_EQ(text, L"Undo");
}

TEST(MenuCommandCatalog, GetCommandNameMakesActionNames)
{
    // Two cases traced: "&0 Waypoint" loses its ampersand, then the digit with the blank after it;
    // "List &Tiles ..." loses the dots and then also the blank that stood before them. "7" stays
    // because no blank follows the digit.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"Save &As...", L"Save As"},
        {L"&Open...", L"Open"},
        {L"Smooth E&levation Data...", L"Smooth Elevation Data"},
        {L"&0 Waypoint", L"Waypoint"},
        {L"1 C:/tours/alps.gpx", L"C:/tours/alps.gpx"},
        {L"&A Sync", L"A Sync"},          // only a digit is dropped
        {L"12 Items", L"12 Items"},       // the second character is no blank
        {L"7", L"7"},
        {L"Trailing blanks \t ", L"Trailing blanks"},
        {L"List &Tiles ...", L"List Tiles"},
        {L"&&Rock", L"&&Rock"},
        {L"Zoom 100%", L"Zoom 100%"},
        {L"Course &Wizard (FIT/GPX/TCX)...", L"Course Wizard (FIT/GPX/TCX)"},
        {L"Dots......", L"Dots"},
    };
    Menu menu;
    int id = 100;
    for (const auto& [text, name] : cases)
        menu.AppendCommand(static_cast<uint32_t>(id++), text);
    const MenuCommandCatalog catalog(menu, 0, nullptr);
    // Ids were given out from 100 in table order, so counting must start again at 100 to pair each
    // name with its text.
    id = 100;
    for (const auto& [text, name] : cases)
        EXPECT_EQ(catalog.GetCommandName(id++), name) << std::string(text, text + std::wcslen(text));
}

TEST(MenuCommandCatalog, ACommandInTwoPlacesIsNamedAfterTheLaterOne)
{
    Menu menu;
    Menu& edit = menu.AppendPopup(L"&Edit");
    edit.AppendCommand(5, L"&Copy");
    Menu& special = edit.AppendPopup(L"Copy &Special");
    special.AppendCommand(5, L"Copy &Again");
    edit.AppendCommand(6, L"&Paste");

    // Id 5 is met first as "Copy" and then inside the submenu, and the second text replaces the
    // first. The path below follows the same item.
    EXPECT_EQ(MenuCommandCatalog(menu, 0, L" - ").GetText(5), L"Copy Again");
    EXPECT_EQ(MenuCommandCatalog(menu, 1, L" / ").GetText(5), L"Edit / Copy Special / Copy Again");
    // A null separator joins the levels with nothing between them: "Edit" and "Paste" give
    // "EditPaste".
    EXPECT_EQ(MenuCommandCatalog(menu, 1, nullptr).GetText(6), L"EditPaste");
}

TEST(MenuCommandCatalog, MainMenuGivesTheUndoNames)
{
    // The names come from the real menu texts, so rewording one of these items fails this test as
    // surely as a change to the stripping.
    const MenuCommandCatalog catalog(0, L" - ");
    EXPECT_EQ(catalog.GetCommandName(CmdId::FileSaveAs), L"Save As");
    EXPECT_EQ(catalog.GetCommandName(CmdId::ProjectSmoothElevation), L"Smooth Elevation Data");
    EXPECT_EQ(catalog.GetCommandName(CmdId::ProjectConvertToRoute), L"Convert to Route");
    EXPECT_EQ(catalog.GetCommandName(CmdId::ProjectInvert), L"Invert");
    EXPECT_EQ(catalog.GetCommandName(CmdId::HelpUpdates), L"Updates");
}

} // namespace
