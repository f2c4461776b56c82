/*
 * Checks how CMenuIterator walks a menu tree depth first and how it reads or changes the item it
 * stands on. An iterator starts before the first item, so Next must be called once before there is
 * anything to read; a popup is visited before its items, and after the last item the iterator is
 * outside the walk again. Walk records a complete pass as Visit values, which lets tests compare
 * whole runs of items at once.
 */
#include "app/commands/CommandIds.h"
#include "app/commands/CommandTable.h"
#include "app/commands/Menu.h"
#include "app/commands/MenuIterator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One visited item: depth, id and cleaned text.
struct Visit {
    int depth;
    uint32_t id;
    std::wstring text;

    // Lets EXPECT_EQ compare whole vectors of visits.
    friend bool operator==(const Visit&, const Visit&) = default;
};

// GoogleTest uses this to print visits when a comparison fails. Each wide character is simply
// narrowed, so only ASCII texts print faithfully.
std::ostream& operator<<(std::ostream& out, const Visit& v)
{
    return out << v.depth << " " << v.id << " " << std::string(v.text.begin(), v.text.end());
}

std::vector<Visit> Walk(const Menu& menu)
{
    std::vector<Visit> visits;
    CMenuIterator it(menu);
    while (it.Next()) {
        std::wstring text;
        // Holds for separators too, which give an empty text; false is for an iterator that stands
        // on no item.
        EXPECT_TRUE(it.GetItemText(text));
        visits.push_back({it.GetDepth(), it.GetItemId(), text});
    }
    return visits;
}

constexpr uint32_t kPopup = kMenuPopupId;

TEST(CMenuIterator, WalksTheMainMenuDepthFirstInMenuOrder)
{
    Menu menu;
    ASSERT_TRUE(LoadMenuResource(kMainMenuResource, menu));
    const std::vector<Visit> visits = Walk(menu);
    // Ends the test before begin() + 7 below could run past the end.
    ASSERT_GT(visits.size(), 12u);

    const std::vector<Visit> start(visits.begin(), visits.begin() + 7);
    EXPECT_EQ(start, (std::vector<Visit>{
                         {1, kPopup, L"File"},
                         {2, CmdId::FileNew, L"New"},
                         {2, CmdId::FileOpen, L"Open..."},
                         {2, CmdId::FileSave, L"Save"},
                         {2, CmdId::FileSaveAs, L"Save As..."},
                         {2, 0, L""},
                         {2, CmdId::FileImport, L"Import..."},
                     }));

    // Finding the popup by its text keeps this independent of how many items File has before it.
    // If it is missing, recent ends up equal to the size and the assertion stops the test;
    // otherwise recent + 6 is the last of the seven items copied.
    size_t recent = 0;
    while (recent < visits.size() && visits[recent].text != L"Recent Documents")
        ++recent;
    ASSERT_LT(recent + 6, visits.size());
    const std::vector<Visit> tail(visits.begin() + static_cast<long>(recent), visits.begin() + static_cast<long>(recent) + 7);
    // The run covers the way down into a submenu at depth 3 and back up through depth 2 to the
    // next popup of the bar at depth 1.
    EXPECT_EQ(tail, (std::vector<Visit>{
                        {2, kPopup, L"Recent Documents"},
                        {3, CmdId::FileMruFile1, L"Recent File"},
                        {3, 0, L""},
                        {3, CmdId::FileClearRecent, L"Clear"},
                        {2, CmdId::AppExit, L"Exit"},
                        {1, kPopup, L"Edit"},
                        {2, CmdId::EditUndo, L"Undo"},
                    }));
}

TEST(CMenuIterator, CommandItemsArePlainCommandsOnly)
{
    Menu menu;
    Menu& file = menu.AppendPopup(L"&File");
    file.AppendCommand(7, L"&Seven");
    file.AppendSeparator();
    file.AppendPopup(L"Empty");  // a submenu without items is walked as a plain item
    file.AppendCommand(8, L"&Eight");

    std::vector<bool> command;
    CMenuIterator it(menu);
    while (it.Next())
        command.push_back(it.IsCommandItem());
    // In walking order: the File popup, Seven, the separator, the empty popup and Eight.
    EXPECT_EQ(command, (std::vector<bool>{false, true, false, false, true}));
    // Eight is still reached at depth 2, so a popup with nothing to enter does not end the walk or
    // change its level.
    EXPECT_EQ(Walk(menu).back(), (Visit{2, 8, L"Eight"}));
}

TEST(CMenuIterator, OutsideTheWalkThereIsNoItem)
{
    Menu empty;
    CMenuIterator none(empty);
    EXPECT_FALSE(none.Next());

    Menu menu;
    menu.AppendCommand(1, L"&One");
    CMenuIterator it(menu);
    std::wstring text = L"unchanged";
    // Before the first Next the id is the one popups have, so the id alone does not tell a popup
    // from no item; the depth of 0 does.
    EXPECT_EQ(it.GetItemId(), kPopup);
    EXPECT_FALSE(it.GetItemText(text));
    EXPECT_FALSE(it.GetItemPath(text, L" - "));
    EXPECT_FALSE(it.SetItemShortcutText(L"X"));
    EXPECT_EQ(text, L"unchanged");
    EXPECT_EQ(it.GetDepth(), 0);

    ASSERT_TRUE(it.Next());
    EXPECT_EQ(it.GetItemId(), 1u);
    // Running off the end brings back the same state as before the first step.
    EXPECT_FALSE(it.Next());
    EXPECT_EQ(it.GetItemId(), kPopup);
    EXPECT_EQ(it.GetDepth(), 0);
}

TEST(CMenuIterator, PathsJoinTheCleanedTextsOfAllLevels)
{
    Menu menu;
    ASSERT_TRUE(LoadMenuResource(kMainMenuResource, menu));
    std::vector<std::wstring> paths;
    std::wstring unseparated;
    CMenuIterator it(menu);
    while (it.Next()) {
        std::wstring path;
        if (it.GetItemId() == CmdId::EditUndo || it.GetItemId() == CmdId::FileMruFile1) {
            ASSERT_TRUE(it.GetItemPath(path, L" - "));
            paths.push_back(path);
        }
        // With a null separator, "Map", "Draw" and "0 Waypoint" run together.
        if (it.GetItemId() == CmdId::MapDrawWaypoint)
            it.GetItemPath(unseparated, nullptr);
    }
    EXPECT_EQ(paths, (std::vector<std::wstring>{L"File - Recent Documents - Recent File", L"Edit - Undo"}));
    EXPECT_EQ(unseparated, L"MapDraw0 Waypoint");
}

TEST(CMenuIterator, CleaningRemovesTheFirstSingleAmpersandAndTheShortcutPart)
{
    // Three cases traced: "a&b&c" loses its first ampersand and keeps the second; "A&&B&C" keeps
    // all, since its first ampersand is doubled and the search stops there; "Trailing&" keeps its
    // ampersand because no character follows it.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"&Open...", L"Open..."},
        {L"Save &As...", L"Save As..."},
        {L"&Open...\tCtrl+O", L"Open..."},
        {L"a&b&c", L"ab&c"},
        {L"&&Rock && Roll", L"&&Rock && Roll"},
        {L"A&&B&C", L"A&&B&C"},  // only the first "&" is looked at
        {L"Trailing&", L"Trailing&"},
        {L"No access key", L"No access key"},
        {L"\tCtrl+X", L""},
        {L"", L""},
    };
    for (const auto& [text, clean] : cases)
        EXPECT_EQ(CMenuIterator::CleanItemText(text), clean);
}

TEST(CMenuIterator, SetItemShortcutTextReplacesOnlyTheShortcutPart)
{
    Menu menu;
    menu.AppendCommand(1, L"&Open...\tCtrl+Old");
    // The reference is used again after menu has got another item, so the test relies on a popup
    // staying in place while its parent grows.
    Menu& sub = menu.AppendPopup(L"&Sub");
    sub.AppendCommand(2, L"&Two");
    menu.AppendSeparator();

    CMenuIterator it(menu);
    ASSERT_TRUE(it.Next());
    EXPECT_TRUE(it.SetItemShortcutText(L"Ctrl+O"));
    EXPECT_EQ(menu.GetItem(0).text, L"&Open...\tCtrl+O");
    // An empty shortcut removes the tab as well, leaving the bare item text.
    EXPECT_TRUE(it.SetItemShortcutText(L""));
    EXPECT_EQ(menu.GetItem(0).text, L"&Open...");
    ASSERT_TRUE(it.Next());
    EXPECT_FALSE(it.SetItemShortcutText(L"Ctrl+S"));  // the popup
    ASSERT_TRUE(it.Next());
    EXPECT_TRUE(it.SetItemShortcutText(L"F2"));
    EXPECT_EQ(sub.GetItem(0).text, L"&Two\tF2");
    ASSERT_TRUE(it.Next());
    EXPECT_FALSE(it.SetItemShortcutText(L"F3"));  // the separator
    EXPECT_EQ(menu.GetItem(2).text, L"");

    // A const menu gives an iterator that can read but not write. The same item took a shortcut
    // above, so only the constness can be the cause of the refusal.
    const Menu& readOnly = menu;
    CMenuIterator reader(readOnly);
    ASSERT_TRUE(reader.Next());
    EXPECT_FALSE(reader.SetItemShortcutText(L"Ctrl+O"));
    EXPECT_EQ(menu.GetItem(0).text, L"&Open...");
}

} // namespace
