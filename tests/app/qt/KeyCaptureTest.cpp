// The Keyboard Shortcuts page with the program's key mapping: a key of the
// numeric keypad is captured as the keypad key, not as its character.
#include "app/commands/CommandIds.h"
#include "app/commands/ShortcutTable.h"
#include "app/commands/VirtualKeys.h"
#include "app/qt/QtKeyMap.h"
#include "app/settings/AppSettings.h"
#include "prefs/pages/PrefKeyboard.h"
#include "prefs/pages/PreferencesSheet.h"
#include "support/qt/MessageBoxCapture.h"
#include "support/qt/WhenModalShown.h"

#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(KeyCapture, KeypadPlusWithCtrlIsTheKeypadKey)
{
    AppSettings copy;
    // Stores an empty table, so the single entry found at the end can only be the captured key.
    ShortcutTable().Save(copy.ShortcutsV2);
    PrefSheetContext context;
    // The page gets its key mapping through the context; this is the mapping under test.
    context.keyToShortcut = QtKeyToShortcut;
    qttest::MessageBoxCapture capture;
    qttest::WhenModalShown watch(
        [&](QDialog* sheet) {
            auto* page = sheet->findChild<CPrefKeyboard*>();
            ASSERT_NE(page, nullptr);
            QComboBox* commands = page->GetCommands();
            const int index = commands->findData(static_cast<int>(CmdId::MapZoomIn));
            ASSERT_GE(index, 0);
            commands->setCurrentIndex(index);
            // setCurrentIndex does not emit activated, which Qt reserves for a user's choice, so
            // the signal is sent by hand.
            emit commands->activated(index);
            for (QPushButton* button : page->findChildren<QPushButton*>()) {
                if (button->accessibleName() != QStringLiteral("Add..."))
                    continue;
                // Must exist before the click: click() opens the capture dialog and returns only
                // after that dialog has closed.
                qttest::WhenModalShown key(
                    [](QDialog* dialog) {
                        QTest::keyClick(dialog, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
                    },
                    qttest::WhenModalShown::Then::Reject);
                button->click();
            }
            // Return goes to the focused widget to accept the sheet, as a user would; without
            // acceptance RunPreferencesSheet would not report success.
            QTest::keyClick(sheet->focusWidget(), Qt::Key_Return);
        },
        qttest::WhenModalShown::Then::Reject);
    int active = 0;
    ASSERT_TRUE(RunPreferencesSheet(nullptr, copy, 8, active, context));
    EXPECT_TRUE(capture.shown.empty());
    ShortcutTable stored;
    ASSERT_TRUE(stored.Load(copy.ShortcutsV2));
    ASSERT_EQ(stored.GetCount(), 1u);
    EXPECT_EQ(stored.GetAt(0).key, VKey::Add);
    // Pins the number as well as the name, since the number is what the stored shortcuts hold.
    EXPECT_EQ(stored.GetAt(0).key, 0x6B);
    EXPECT_EQ(stored.GetAt(0).flags, AccelFlag::VirtKey | AccelFlag::NoInvert | AccelFlag::Control);
    EXPECT_EQ(stored.GetAt(0).command, CmdId::MapZoomIn);
}

} // namespace
