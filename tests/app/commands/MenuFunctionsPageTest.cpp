/*
 * Checks the Markdown page that MakeMenuFunctionsPage builds from a menu, a shortcut table and an
 * optional image callback. Small menus made in the tests are compared with the complete page, so
 * order, blanks and line ends all count; the page of the real main menu is only sampled and its
 * rows counted. The result goes into a string passed in by the caller, whose old content is
 * replaced.
 */
#include "app/commands/CommandIds.h"
#include "app/commands/CommandTable.h"
#include "app/commands/Menu.h"
#include "app/commands/MenuFunctionsPage.h"
#include "app/commands/ShortcutTable.h"
#include "app/commands/VirtualKeys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Ends directly after the alignment row, because a blank line there would end the Markdown table
// before its first item.
const std::wstring kHead = L"# Menu Functions\n\n"
                           L"<style>tbody tr:nth-child(odd){background-color:transparent;}</style>\n"
                           L"| | | | |\n"
                           L"|:--|:--:|:--|:--|\n";
const std::wstring kNbsp = L"\u00A0";
// The indent of items at depth 3. Ordinary blanks at the start of a Markdown table cell would be
// trimmed.
const std::wstring kIndent(6, L'\u00A0');

// Gives every command with an even id the image "IMG<id>".
bool FakeImages(unsigned command, std::wstring& base64)
{
    // Refusing odd ids makes both outcomes occur on one page: FileNew is 0xE100, or 57600, and
    // gets "IMG57600", while the cell for FileOpen stays empty.
    if (command % 2 != 0)
        return false;
    base64 = L"IMG" + std::to_wstring(command);
    return true;
}

TEST(MenuFunctionsPage, ListsEveryItemWithButtonShortcutsAndDescription)
{
    Menu menu;
    Menu& file = menu.AppendPopup(L"&File");
    file.AppendCommand(CmdId::FileNew, L"&New");                 // 0xE100, image
    file.AppendCommand(CmdId::FileOpen, L"&Open...\tCtrl+Old");  // shortcut text in the live menu
    file.AppendSeparator();
    Menu& recent = file.AppendPopup(L"Recent &Documents");
    recent.AppendCommand(CmdId::FileMruFile1, L"1 C:/my_*tours*/[alps]|<b>.gpx");
    Menu& deeper = recent.AppendPopup(L"Deeper");
    deeper.AppendCommand(4711, L"No Prompt");
    menu.AppendPopup(L"&Edit").AppendCommand(CmdId::EditCopy, L"&Copy");

    ShortcutTable shortcuts;
    shortcuts.Add(AccelFlag::VirtKey | AccelFlag::Control, 'C', CmdId::EditCopy);
    // A second combination for Copy; the expected page still shows Ctrl+C alone.
    shortcuts.Add(AccelFlag::VirtKey | AccelFlag::Control, VKey::Insert, CmdId::EditCopy);
    shortcuts.Add(AccelFlag::VirtKey | AccelFlag::Control, 'O', CmdId::FileOpen);

    std::wstring page;
    MakeMenuFunctionsPage(menu, shortcuts, FakeImages, page);

    // Image labels use the id in hexadecimal and the fake data uses it in decimal: 0xE110 is
    // 57616. The image definitions follow the table after a blank line, in the order of their
    // rows. The separator has no row, and command 4711 has neither prompt nor image, so its other
    // cells are empty.
    const std::wstring expected =
        kHead +
        L"|<br> __Menu" + kNbsp + L"File__|<br> __Button__|<br> __Shortcut__||\n"
        L"|New|![img_e100]||Start a new, empty project|\n"
        L"|Open...||Ctrl+O|Open a project file|\n"
        L"|Recent" + kNbsp + L"Documents|||Submenu|\n"
        // A file name shows as it stands, markup characters and all.
        L"|" + kIndent + L"1" + kNbsp + L"C:/my&#95;&#42;tours&#42;/&#91;alps&#93;&#124;&#60;b&#62;.gpx|![img_e110]||Open this document|\n"
        L"|" + kIndent + L"Deeper|||Submenu|\n"
        L"|No" + kNbsp + L"Prompt||||\n"  // depth 4 has no indent again
        L"|<br> __Menu" + kNbsp + L"Edit__|<br> __Button__|<br> __Shortcut__||\n"
        L"|Copy|![img_e122]|Ctrl+C|Copy the selection to the clipboard|\n"
        L"\n"
        L"[img_e100]: data:image/png;base64,IMG57600\n"
        L"[img_e110]: data:image/png;base64,IMG57616\n"
        L"[img_e122]: data:image/png;base64,IMG57634\n";
    EXPECT_EQ(page, expected);
}

TEST(MenuFunctionsPage, WithoutMenuOrImagesOnlyTheHeadRemains)
{
    // The old text must be gone afterwards. Without a callback there are no image definitions, so
    // the page ends with the blank line after the table.
    std::wstring page = L"old";
    MakeMenuFunctionsPage(Menu(), ShortcutTable(), nullptr, page);
    EXPECT_EQ(page, kHead + L"\n");

    Menu menu;
    menu.AppendPopup(L"&File").AppendCommand(CmdId::FileNew, L"&New");
    MakeMenuFunctionsPage(menu, ShortcutTable(), nullptr, page);
    EXPECT_EQ(page, kHead + L"|<br> __Menu" + kNbsp + L"File__|<br> __Button__|<br> __Shortcut__||\n" +
                        L"|New|||Start a new, empty project|\n\n");
}

TEST(MenuFunctionsPage, MainMenuPageHasARowPerItem)
{
    Menu menu;
    ASSERT_TRUE(LoadMenuResource(kMainMenuResource, menu));
    ShortcutTable shortcuts;
    shortcuts.LoadFromResource(ShortcutTable::kDefaultAcceleratorResource);
    shortcuts.ApplyToMenu(menu);
    std::wstring page;
    MakeMenuFunctionsPage(menu, shortcuts, nullptr, page);

    size_t rows = 0;
    // Table rows are the lines that begin with a bar. Each match takes only the line break before
    // its row, so the search resumed at pos + 1 also finds the row directly below.
    for (size_t pos = page.find(L"\n|"); pos != std::wstring::npos; pos = page.find(L"\n|", pos + 1))
        ++rows;
    size_t items = 0;
    // Rows with id 0 are not commands. Popups are added below as fixed numbers, so a new submenu
    // in the main menu means changing the 15.
    for (const CommandInfo& row : GetCommandTable())
        items += row.menu == kMainMenuResource && row.id != 0 ? 1 : 0;
    // Header and alignment rows, one row per command, one per popup (9 menus, 15 submenus).
    EXPECT_EQ(rows, 2 + items + 9 + 15);
    EXPECT_NE(page.find(L"|Open...||Ctrl+O|Open a project file|\n"), std::wstring::npos);
    EXPECT_NE(page.find(L"|" + kIndent + L"0" + kNbsp + L"Waypoint||"), std::wstring::npos);
}

} // namespace
