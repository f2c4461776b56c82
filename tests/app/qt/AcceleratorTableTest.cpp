/*
 * Drives the built-in shortcuts through their Qt forms: the table that pairs commands with key
 * sequences, the text beside menu items, and the lookup of a pressed key. The tests start from a
 * ShortcutTable, loaded from the default resource or filled by hand, since both
 * CreateAcceleratorTable and FindShortcutCommand take it as their source. The menu test compares
 * two results of one table, the sequences for actions and the text ApplyToMenu writes, so that
 * they cannot drift apart. Command 0 is the answer for keys bound to nothing.
 */
#include "app/qt/AcceleratorTable.h"
#include "app/commands/CommandIds.h"
#include "app/commands/CommandTable.h"
#include "app/commands/Menu.h"
#include "app/qt/QtKeyMap.h"
#include "app/commands/ShortcutTable.h"
#include "app/commands/VirtualKeys.h"

#include "geo/base/TextConvert.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(AcceleratorTable, BuiltInShortcutsBecomeKeySequences)
{
    ShortcutTable shortcuts;
    ASSERT_TRUE(shortcuts.LoadFromResource(ShortcutTable::kDefaultAcceleratorResource));
    const auto table = CreateAcceleratorTable(shortcuts);
    ASSERT_NE(table, nullptr);
    // Every built-in shortcut has a Qt form, so none is dropped and entry i of the new table
    // belongs to shortcut i.
    EXPECT_EQ(table->GetEntries().size(), shortcuts.GetCount());
    for (size_t i = 0; i < shortcuts.GetCount(); ++i)
        EXPECT_EQ(table->GetEntries()[i].command, shortcuts.GetAt(i).command);

    // The order of the list counts: its first sequence is the one a menu item shows, here Ctrl+C
    // before Ctrl+Insert.
    EXPECT_EQ(table->GetKeySequences(CmdId::EditCopy),
              (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)}));
    EXPECT_EQ(table->FindCommand(QKeySequence(Qt::CTRL | Qt::Key_O)), CmdId::FileOpen);
    EXPECT_EQ(table->FindCommand(QKeySequence(Qt::Key_F1)), CmdId::Help);
    EXPECT_EQ(table->FindCommand(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F12)), 0);
    EXPECT_TRUE(table->GetKeySequences(CmdId::FileSaveAs).isEmpty());
}

// The main menu's actions show their first key sequence; the context menus
// and the help's menu table are written from the shortcut table: every item
// shows the one shortcut its action shows, never a list ("Alt+Backspace;Ctrl+Z").
TEST(AcceleratorTable, AMenuItemShowsTheShortcutItsActionShows)
{
    ShortcutTable shortcuts;
    ASSERT_TRUE(shortcuts.LoadFromResource(ShortcutTable::kDefaultAcceleratorResource));
    const auto table = CreateAcceleratorTable(shortcuts);
    ASSERT_NE(table, nullptr);
    Menu menu;
    ASSERT_TRUE(LoadMenuResource(kMainMenuResource, menu));
    // Writes each shortcut's text into its item after a tab, which is where the walk below looks
    // for it.
    shortcuts.ApplyToMenu(menu);

    int checked = 0;
    int withSeveral = 0;
    // A std::function rather than auto, because the lambda calls itself for submenus and needs a
    // declared name to capture.
    const std::function<void(const Menu&)> walk = [&](const Menu& level) {
        for (int i = 0; i < level.GetItemCount(); ++i) {
            const MenuItem& item = level.GetItem(i);
            if (item.submenu) {
                walk(*item.submenu);
                continue;
            }
            const QList<QKeySequence> keys = table->GetKeySequences(item.id);
            const size_t tab = item.text.find(L'\t');
            // An item whose command has no sequence must not carry a tab either, or the menu would
            // show a shortcut that does nothing.
            if (keys.isEmpty()) {
                EXPECT_EQ(tab, std::wstring::npos) << WideToUtf8(item.text);
                continue;
            }
            withSeveral += keys.size() > 1 ? 1 : 0;
            std::wstring shown;
            // Finds the table entry behind the action's first sequence. Comparing converted
            // sequences, not texts, keeps this independent of ApplyToMenu; entries with no Qt form
            // are passed over.
            for (size_t e = 0; e < shortcuts.GetCount(); ++e) {
                const Shortcut& entry = shortcuts.GetAt(e);
                QKeySequence sequence;
                if (entry.command == item.id && ShortcutToKeySequence(entry.flags, entry.key, sequence) &&
                    sequence == keys.first()) {
                    shown = entry.text;
                    break;
                }
            }
            ASSERT_NE(tab, std::wstring::npos) << WideToUtf8(item.text);
            EXPECT_EQ(item.text.substr(tab + 1), shown) << WideToUtf8(item.text);
            ++checked;
        }
    };
    walk(menu);
    // Guards against an empty pass: with no menu items or no shortcuts the walk would check
    // nothing and still succeed.
    EXPECT_GT(checked, 20);
    EXPECT_GT(withSeveral, 3) << "Undo, Redo, Copy, Paste have more than one shortcut";
}

TEST(AcceleratorTable, NoTableWithoutUsableEntries)
{
    // An empty table and one holding just a mouse button both give null. Once Alt+Return joins
    // them a table comes back with one entry, so the unusable shortcut is left out without
    // spoiling the rest.
    ShortcutTable shortcuts;
    EXPECT_EQ(CreateAcceleratorTable(shortcuts), nullptr);
    shortcuts.Add(AccelFlag::VirtKey, VKey::MButton, CmdId::FileOpen);
    EXPECT_EQ(CreateAcceleratorTable(shortcuts), nullptr);
    shortcuts.Add(AccelFlag::VirtKey | AccelFlag::Alt, VKey::Return, CmdId::EditProperties);
    const auto table = CreateAcceleratorTable(shortcuts);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->GetEntries().size(), 1u);
    EXPECT_EQ(table->GetEntries()[0].keys, QKeySequence(Qt::ALT | Qt::Key_Return));
}

TEST(AcceleratorTable, PressedKeysFindTheirCommandByKeyCode)
{
    ShortcutTable shortcuts;
    ASSERT_TRUE(shortcuts.LoadFromResource(ShortcutTable::kDefaultAcceleratorResource));
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    struct Case {
        const char* what;
        QKeyCombination pressed;
        unsigned command;
    };
    // Modifiers decide as much as the key: Ctrl with keypad plus zooms in, while keypad plus alone
    // gives 0. A shifted character still finds its key, so Ctrl+Shift with "+" matches like Ctrl
    // with "=".
    const Case cases[] = {
        {"Ctrl+keypad plus", QKeyCombination(ctrl | keypad, Qt::Key_Plus), CmdId::MapZoomIn},
        {"Ctrl+keypad minus", QKeyCombination(ctrl | keypad, Qt::Key_Minus), CmdId::MapZoomOut},
        {"Ctrl and the = key", QKeyCombination(ctrl, Qt::Key_Equal), CmdId::MapZoomIn},
        {"Ctrl and + typed on its own key", QKeyCombination(ctrl, Qt::Key_Plus), CmdId::MapZoomIn},
        {"Ctrl+Shift and the = key giving +", QKeyCombination(ctrl | shift, Qt::Key_Plus), CmdId::MapZoomIn},
        {"Ctrl and the - key", QKeyCombination(ctrl, Qt::Key_Minus), CmdId::MapZoomOut},
        {"Ctrl+Shift+Z is Redo, not Undo", QKeyCombination(ctrl | shift, Qt::Key_Z), CmdId::EditRedo},
        {"Ctrl+Z", QKeyCombination(ctrl, Qt::Key_Z), CmdId::EditUndo},
        {"Delete", QKeyCombination(Qt::Key_Delete), CmdId::EditDelete},
        {"Shift+Delete", QKeyCombination(shift, Qt::Key_Delete), CmdId::EditCut},
        {"F2 with Ctrl+Shift", QKeyCombination(ctrl | shift, Qt::Key_F2), CmdId::BookmarkClear},
        {"keypad plus alone is bound to nothing", QKeyCombination(keypad, Qt::Key_Plus), 0},
        {"Ctrl+Left is bound to nothing", QKeyCombination(ctrl, Qt::Key_Left), 0},
        {"Shift+Tab does not fall back to Tab", QKeyCombination(shift, Qt::Key_Backtab), 0},
        {"a key without a code", QKeyCombination(ctrl, Qt::Key_unknown), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindShortcutCommand(shortcuts, c.pressed), c.command) << c.what;

    // A character entry of the same code is not a virtual key: "k" (0x6B) is not keypad plus.
    ShortcutTable own;
    // Without AccelFlag::VirtKey the 0x6B is a character, although VKey::Add has the same number.
    own.Add(AccelFlag::Control, 0x6B, CmdId::FileOpen);
    EXPECT_EQ(FindShortcutCommand(own, QKeyCombination(ctrl | keypad, Qt::Key_Plus)), 0);
}

} // namespace
