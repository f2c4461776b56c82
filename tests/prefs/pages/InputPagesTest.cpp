// The Mouse Buttons, Mouse Gestures and Keyboard Shortcuts pages driven
// through the Preferences sheet as a user would, results read from the copy.
#include "app/commands/CommandIds.h"
#include "app/commands/ShortcutTable.h"
#include "app/commands/VirtualKeys.h"
#include "app/gestures/GestureSet.h"
#include "app/settings/AppSettings.h"
#include "prefs/input/InputFiles.h"
#include "prefs/input/MouseGestureCtrl.h"
#include "prefs/pages/PrefGestures.h"
#include "prefs/pages/PrefKeyboard.h"
#include "prefs/pages/PreferencesSheet.h"
#include "prefs/sheet/TreePropSheet.h"
#include "support/qt/FieldKeys.h"
#include "support/qt/MessageBoxCapture.h"
#include "support/qt/WhenModalShown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using qttest::Click;
using TreePropSheet::CTreePropSheet;

namespace {

// Each test fills a settings copy, opens the sheet on one page and plays the user from inside the
// modal loop, since exec() returns only once the sheet has closed. Run is the hub: it queues the
// answers for message boxes, starts the action, keeps the box texts in boxes and reports whether
// the sheet was accepted. Checks inside the action look at live controls, those after Run at the
// copy, so what a page shows is tested apart from what OK stores or Cancel leaves alone. Gesture
// and shortcut sets travel as byte blobs, compared whole or loaded back for a lookup.
constexpr int MousePage = 6;
constexpr int GesturesPage = 7;
constexpr int KeyboardPage = 8;

// The tests compare this blob byte for byte with what the page stores, so they also need a load
// followed by a save to give the same bytes again.
std::vector<uint8_t> BuiltInGestures()
{
    std::vector<uint8_t> blob;
    LoadDefaultGestureBlob(blob);
    return blob;
}

std::vector<uint8_t> EmptyGestures()
{
    std::vector<uint8_t> blob;
    // Saved from a fresh set and not left as a bare vector, so the setting holds a well-formed
    // blob that has no gestures in it.
    GestureSet(16).Save(blob);
    return blob;
}

// Left 100 pixels, then up 100: a shape the built-in set does not have.
void DrawLeftThenUp(CMouseGestureCtrl* ctrl)
{
    // Ten moves of 10 pixels go left and ten go up, so the control gets a path of points instead
    // of one jump. The release repeats the last point, (50, 20), and adds no segment of its own.
    QTest::mousePress(ctrl, Qt::RightButton, {}, QPoint(150, 120));
    for (int x = 140; x >= 50; x -= 10)
        QTest::mouseMove(ctrl, QPoint(x, 120));
    for (int y = 110; y >= 20; y -= 10)
        QTest::mouseMove(ctrl, QPoint(50, y));
    QTest::mouseRelease(ctrl, Qt::RightButton, {}, QPoint(50, 20));
}

// The stroke of DrawLeftThenUp as the recogniser takes it: eight angles of 270 for left, then
// eight of 0 for up, so degrees run clockwise from up. The halves are equal because both legs of
// the drawn stroke are 100 pixels long.
AngleVector LeftThenUp()
{
    AngleVector angles(8, 270);
    angles.insert(angles.end(), 8, 0);
    return angles;
}

// A second Run in one test builds a new sheet but keeps the copy, so it starts from whatever the
// first one stored.
class InputPagesTest : public ::testing::Test {
public:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without its
    // temporary directory.
    void SetUp() override { ASSERT_TRUE(files.isValid()); }
    // The prompter is set through a free function and outlives the fixture. Putting back an empty
    // one keeps the next test from being handed a path in a directory that is already deleted.
    void TearDown() override { SetInputFilePrompter({}); }

    // True means the sheet was closed with OK. Answers are used in the order the boxes appear; the
    // single default OK also serves a run with several boxes, such as the gesture file test with
    // its three.
    bool Run(int startPage, const std::function<void()>& action, std::vector<MessageResult> answers = {MessageResult::Ok})
    {
        // Created before the sheet so that boxes are caught from the start. It ends with this
        // function, which is why the texts are copied to boxes before the return.
        qttest::MessageBoxCapture capture(std::move(answers));
        sheet = MakePreferencesSheet(nullptr, copy, startPage, context);
        // Has to be in place before exec(), which blocks. A failed ASSERT in the action leaves
        // only the lambda; Reject then closes the sheet that is still open, so the run ends with
        // false instead of hanging.
        qttest::WhenModalShown watch([&](QDialog*) { action(); }, qttest::WhenModalShown::Then::Reject);
        const bool ok = sheet->exec() == QDialog::Accepted;
        boxes.clear();
        for (const MessageBoxRequest& box : capture.shown)
            boxes.push_back(box.text);
        return ok;
    }

    // Looked up at each call, because Run replaces the sheet and destroys the old one with its
    // pages. A page reference must not be kept from one Run to the next.
    CPrefPage& Page() { return *sheet->GetPage(sheet->GetActiveIndex()); }

    // Controls are found by accessible name; nth, from 0, picks among those that share it. The
    // count goes down only on a name match, as && stops before nth-- otherwise: with nth = 1 the
    // first match is passed over and the second returned.
    template <class T>
    T* Find(const char* name, int nth = 0)
    {
        for (T* control : Page().findChildren<T*>()) {
            if (control->accessibleName() == QString::fromUtf8(name) && nth-- == 0)
                return control;
        }
        // ADD_FAILURE and not ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        ADD_FAILURE() << "no control " << name;
        return nullptr;
    }

    // Clicks the button; the dialog it opens is played by the action.
    void ClickInto(const char* button, const std::function<void(QDialog*)>& action)
    {
        // The watcher comes before the click, because the click does not return until the dialog
        // it opened has closed.
        qttest::WhenModalShown inner(action, qttest::WhenModalShown::Then::Reject);
        Click(Find<QPushButton>(button));
        // Without this check a button that opens no dialog would pass unnoticed, as the
        // expectations inside the action would simply not run.
        EXPECT_TRUE(inner.Done()) << button;
    }

    void SelectCommand(QComboBox* combo, const char* path)
    {
        const int index = combo->findText(QString::fromUtf8(path));
        ASSERT_GE(index, 0) << path;
        combo->setCurrentIndex(index);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is sent by hand to let the page react as to a real pick.
        emit combo->activated(index);
    }

    // The key goes to whichever control has the focus, so it passes through that control before
    // the sheet acts on it.
    void PressOk() { QTest::keyClick(sheet->focusWidget(), Qt::Key_Return); }
    void PressCancel() { QTest::keyClick(sheet->focusWidget(), Qt::Key_Escape); }

    std::wstring FilePath(const char* name) const { return files.filePath(QString::fromUtf8(name)).toStdWString(); }
    void ChooseFile(const std::wstring& path)
    {
        // Answers both load and save prompts until the next ChooseFile or TearDown. The path is
        // captured by value because the prompter runs long after this call has returned.
        SetInputFilePrompter([path](QWidget*, bool, unsigned, const wchar_t*) { return path; });
    }

    QTemporaryDir files;
    // The copy and the context are declared before the sheet. Members are destroyed in reverse
    // order, so both still exist while the sheet is torn down.
    AppSettings copy;
    PrefSheetContext context;
    std::unique_ptr<CTreePropSheet> sheet;
    std::vector<std::wstring> boxes;
};

TEST_F(InputPagesTest, AddedGestureShowsInBothListsIsTestedAfterTrainingAndStored)
{
    copy.GesturesV2 = EmptyGestures();
    QString tested;
    ASSERT_TRUE(Run(GesturesPage, [&] {
        auto& page = static_cast<CPrefGestures&>(Page());
        SelectCommand(page.GetCommands(), "File - New");
        ClickInto("Add...", [&](QDialog* dialog) {
            DrawLeftThenUp(dialog->findChild<CMouseGestureCtrl*>());
            dialog->accept();
        });
        EXPECT_EQ(page.GetGestures()->count(), 1);
        ASSERT_EQ(page.GetOverview()->count(), 1);
        // The command path follows the "|#" in the row text; only the end is compared, so the part
        // before it may change freely.
        EXPECT_TRUE(page.GetOverview()->item(0)->text().endsWith(QStringLiteral("|#File - New")));
        EXPECT_TRUE(page.IsDirty());
        ClickInto("Test", [&](QDialog* dialog) {
            DrawLeftThenUp(dialog->findChild<CMouseGestureCtrl*>());
            // The result is read from the last label in the dialog. The search of direct children
            // only guards back() against a dialog without labels; the text then stays empty and
            // the comparison after the run fails.
            tested = dialog->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly) != nullptr
                         ? dialog->findChildren<QLabel*>().back()->text()
                         : QString();
            dialog->accept();
        });
        // The mark that Add... set is gone after the Test dialog, although OK has not been pressed
        // yet.
        EXPECT_FALSE(page.IsDirty());
        PressOk();
    }));
    EXPECT_EQ(tested, QStringLiteral("Gesture recognized:\nFile - New"));
    EXPECT_EQ(boxes, std::vector<std::wstring>{});
    GestureSet stored(16);
    // Loading into a separate set shows that the stored bytes alone are enough to recognise the
    // stroke, without any state left in the page.
    ASSERT_TRUE(stored.Load(copy.GesturesV2));
    EXPECT_EQ(stored.Recognise(LeftThenUp()), CmdId::FileNew);
    EXPECT_EQ(copy.GesturesSetupRecentCmd, CmdId::FileNew);
}

TEST_F(InputPagesTest, DeleteReassignAndCancel)
{
    const std::vector<uint8_t> builtIn = BuiltInGestures();
    copy.GesturesV2 = builtIn;
    ASSERT_FALSE(Run(GesturesPage, [&] {
        auto& page = static_cast<CPrefGestures&>(Page());
        const int rows = page.GetOverview()->count();
        // The count is fixed here because the later check works relative to it.
        ASSERT_EQ(rows, 16);
        SelectCommand(page.GetCommands(), "Edit - Undo");
        ASSERT_EQ(page.GetGestures()->count(), 1);
        // Re-assigning to the same command changes nothing.
        page.GetGestures()->item(0)->setSelected(true);
        // Accepted untouched, the dialog gives back the command it opened with, Edit - Undo.
        ClickInto("Re-assign...", [](QDialog* dialog) { dialog->accept(); });
        EXPECT_FALSE(page.IsDirty());
        EXPECT_EQ(page.GetGestures()->count(), 1);
        // Re-assigned to Redo, which has its own gesture: both go there.
        ClickInto("Re-assign...", [](QDialog* dialog) {
            auto* combo = dialog->findChild<QComboBox*>();
            combo->setCurrentIndex(combo->findText(QStringLiteral("Edit - Redo")));
            dialog->accept();
        });
        EXPECT_TRUE(page.IsDirty());
        // The page follows the gesture to its new command, so the gesture list now shows Redo: its
        // own gesture plus the one from Undo, two in all.
        EXPECT_EQ(page.GetCommands()->currentText(), QStringLiteral("Edit - Redo"));
        EXPECT_EQ(page.GetGestures()->count(), 2);
        // A command that has lost its last gesture is taken out of the set altogether; no empty
        // entry stays behind for Find to return.
        EXPECT_EQ(page.GetGestureSet().Find(CmdId::EditUndo), nullptr);
        // Deleting the last samples takes the command out of the overview.
        page.GetGestures()->selectAll();
        Click(Find<QPushButton>("Delete"));
        EXPECT_EQ(page.GetGestureSet().Find(CmdId::EditRedo), nullptr);
        // Undo lost its row at the re-assignment and Redo at the deletion, so 16 rows become 14.
        EXPECT_EQ(page.GetOverview()->count(), rows - 2);
        PressCancel();
    }));
    EXPECT_EQ(copy.GesturesV2, builtIn);
}

TEST_F(InputPagesTest, ANoSelectionDeleteSaysWhy)
{
    copy.GesturesV2 = BuiltInGestures();
    ASSERT_FALSE(Run(GesturesPage, [&] {
        auto& page = static_cast<CPrefGestures&>(Page());
        SelectCommand(page.GetCommands(), "Edit - Undo");
        Click(Find<QPushButton>("Delete"));
        SelectCommand(page.GetCommands(), "File - New"); // no gestures: nothing to say
        Click(Find<QPushButton>("Delete"));
        PressCancel();
    }));
    // Just one box for two clicks: Undo has a gesture that could have been selected, while File -
    // New has an empty list and Delete stays silent.
    EXPECT_EQ(boxes, std::vector<std::wstring>{L"Please select at least one gesture."});
}

TEST_F(InputPagesTest, UnchangedSetIsWrittenBackAndDefaultRestoresTheBuiltInSet)
{
    const std::vector<uint8_t> builtIn = BuiltInGestures();
    copy.GesturesV2 = builtIn;
    ASSERT_TRUE(Run(GesturesPage, [&] { PressOk(); }));
    EXPECT_EQ(copy.GesturesV2, builtIn);

    // The second half starts with no gestures and with the feature off, so Default has to change
    // both for the checks to hold.
    copy.GesturesV2 = EmptyGestures();
    copy.GesturesEnable = false;
    ASSERT_TRUE(Run(GesturesPage, [&] {
        auto& page = static_cast<CPrefGestures&>(Page());
        EXPECT_EQ(page.GetOverview()->count(), 0);
        Click(Find<QPushButton>("Default"));
        EXPECT_EQ(page.GetOverview()->count(), 16);
        EXPECT_TRUE(Find<QCheckBox>("Enable Mouse Gestures (draw gesture with right button pressed)")->isChecked());
        PressOk();
    }));
    EXPECT_EQ(copy.GesturesV2, builtIn);
    EXPECT_TRUE(copy.GesturesEnable);
}

TEST_F(InputPagesTest, GestureFilesSaveLoadAndADamagedOneKeepsTheSet)
{
    const std::vector<uint8_t> builtIn = BuiltInGestures();
    copy.GesturesV2 = builtIn;
    const std::wstring saved = FilePath("set.kvg");
    const std::wstring damaged = FilePath("damaged.kvg");
    // The stream is a temporary and is destroyed at the end of the statement, so the text is
    // written and the file closed before the page opens it.
    std::ofstream(files.filePath(QStringLiteral("damaged.kvg")).toStdString()) << "not a gesture set";
    ASSERT_TRUE(Run(GesturesPage, [&] {
        auto& page = static_cast<CPrefGestures&>(Page());
        ChooseFile(saved);
        Click(Find<QPushButton>("Save..."));
        Click(Find<QPushButton>("Delete All")); // answered OK: not Yes, nothing deleted
        EXPECT_EQ(page.GetOverview()->count(), 16);
        ChooseFile(damaged);
        Click(Find<QPushButton>("Load..."));
        EXPECT_EQ(page.GetOverview()->count(), 16);
        ChooseFile(FilePath("missing.kvg"));
        Click(Find<QPushButton>("Load..."));
        ChooseFile(saved);
        Click(Find<QPushButton>("Load..."));
        EXPECT_EQ(page.GetOverview()->count(), 16);
        PressOk();
    }));
    // The boxes come in the order of the steps: Delete All, the damaged file, the missing file.
    // Saving and the last, good load show none.
    EXPECT_EQ(boxes, (std::vector<std::wstring>{L"Want to delete all gestures?", L"Failed to import data.",
                                                L"Failed to open file."}));
    EXPECT_EQ(copy.GesturesV2, builtIn);
    std::vector<uint8_t> file;
    ASSERT_EQ(ReadInputFile(saved, file), InputFileRead::Ok);
    // The file holds the same bytes as the setting, with no header or wrapping of its own.
    EXPECT_EQ(file, builtIn);
}

std::vector<uint8_t> EmptyShortcuts()
{
    std::vector<uint8_t> blob;
    ShortcutTable().Save(blob);
    return blob;
}

TEST_F(InputPagesTest, CapturedShortcutIsStoredAndATakenKeyAsksFirst)
{
    copy.ShortcutsV2 = EmptyShortcuts();
    // Builds the action for a key dialog. Key and modifiers are captured by value, since the
    // action runs after this call has ended.
    auto capture = [](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        return [key, modifiers](QDialog* dialog) {
            QTest::keyClick(dialog, Qt::Key_Control, Qt::ControlModifier); // not taken
            EXPECT_TRUE(dialog->isVisible());
            // The first complete key closes the dialog by itself, so no accept() is needed here.
            QTest::keyClick(dialog, key, modifiers);
        };
    };
    ASSERT_TRUE(Run(
        KeyboardPage,
        [&] {
            auto& page = static_cast<CPrefKeyboard&>(Page());
            SelectCommand(page.GetCommands(), "File - Save");
            ClickInto("Add...", capture(Qt::Key_S, Qt::ControlModifier));
            ASSERT_EQ(page.GetTable().GetCount(), 1u);
            EXPECT_EQ(page.GetShortcuts()->count(), 1);
            EXPECT_EQ(page.GetOverview()->topLevelItemCount(), 1);
            // Ctrl+S for Open: No keeps everything, Yes moves the key.
            SelectCommand(page.GetCommands(), "File - Open...");
            // Uses up the first queued answer, No.
            ClickInto("Add...", capture(Qt::Key_S, Qt::ControlModifier));
            EXPECT_EQ(page.GetTable().GetCount(), 1u);
            EXPECT_EQ(page.GetTable().GetAt(0).command, CmdId::FileSave);
            // Uses up the second answer, Yes. The count stays at 1 because the key moves to the
            // new command and is not entered twice.
            ClickInto("Add...", capture(Qt::Key_S, Qt::ControlModifier));
            ASSERT_EQ(page.GetTable().GetCount(), 1u);
            EXPECT_EQ(page.GetTable().GetAt(0).command, CmdId::FileOpen);
            // Deleting with nothing selected does nothing.
            Click(Find<QPushButton>("Delete"));
            EXPECT_EQ(page.GetTable().GetCount(), 1u);
            PressOk();
        },
        {MessageResult::No, MessageResult::Yes}));
    // Only the two clashes asked. The first Add... met an empty table, and Delete without a
    // selection stays silent.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], L"Shortcut \"Ctrl+S\" is already assigned to \"File - Save\"\n\nWould you like to re-assign the "
                        L"shortcut?");
    ShortcutTable stored;
    ASSERT_TRUE(stored.Load(copy.ShortcutsV2));
    ASSERT_EQ(stored.GetCount(), 1u);
    // A letter's virtual key code equals its capital in ASCII, so S is 83.
    EXPECT_EQ(stored.GetAt(0).key, 83);
    EXPECT_EQ(stored.GetAt(0).flags, AccelFlag::VirtKey | AccelFlag::Control | AccelFlag::NoInvert);
    EXPECT_EQ(stored.GetAt(0).command, CmdId::FileOpen);
    EXPECT_EQ(copy.ShortcutsSetupRecentCmd, CmdId::FileOpen);
}

TEST_F(InputPagesTest, ShortcutFilesLoadBackAndADamagedOneKeepsTheTable)
{
    std::vector<uint8_t> builtIn;
    MakeDefaultShortcutBlob(builtIn);
    copy.ShortcutsV2 = EmptyShortcuts();
    const std::wstring saved = FilePath("keys.kvk");
    std::ofstream(files.filePath(QStringLiteral("damaged.kvk")).toStdString()) << "\x01\0\0\0\x09";
    ASSERT_TRUE(Run(KeyboardPage, [&] {
        auto& page = static_cast<CPrefKeyboard&>(Page());
        Click(Find<QPushButton>("Default"));
        EXPECT_GT(page.GetOverview()->topLevelItemCount(), 10);
        ChooseFile(saved);
        Click(Find<QPushButton>("Save..."));
        ChooseFile(FilePath("damaged.kvk"));
        Click(Find<QPushButton>("Load..."));
        EXPECT_GT(page.GetTable().GetCount(), 10u);
        PressOk();
    }));
    EXPECT_EQ(boxes, std::vector<std::wstring>{L"Failed to import data."});
    EXPECT_EQ(copy.ShortcutsV2, builtIn);
    std::vector<uint8_t> file;
    ASSERT_EQ(ReadInputFile(saved, file), InputFileRead::Ok);
    EXPECT_EQ(file, builtIn);

    // Starting from an empty table again means the built-in blob can only have come from the saved
    // file.
    copy.ShortcutsV2 = EmptyShortcuts();
    ASSERT_TRUE(Run(KeyboardPage, [&] {
        ChooseFile(saved);
        Click(Find<QPushButton>("Load..."));
        PressOk();
    }));
    EXPECT_EQ(copy.ShortcutsV2, builtIn);
}

TEST_F(InputPagesTest, MouseButtonKeys)
{
    // Set to true so that Default has something to clear: the box is expected to be unticked
    // afterwards.
    copy.MapMouseLButtonKeyEnabled = true;
    // 70 is the code of F with no modifier flags, which the field shows as a plain "F".
    copy.MapMouseRButtonKeyCode = 70;
    copy.MouseMoveZoomMode = 1;
    const AppSettings before = copy;
    ASSERT_FALSE(Run(MousePage, [&] {
        EXPECT_EQ(Find<QLineEdit>("Right button key")->text(), QStringLiteral("F"));
        EXPECT_EQ(Find<QComboBox>("Move and pan")->currentText(), QStringLiteral("Optimized for touch pad"));
        Click(Find<QPushButton>("Default"));
        EXPECT_EQ(Find<QLineEdit>("Left button key")->text(), QStringLiteral("L"));
        EXPECT_EQ(Find<QLineEdit>("Middle button key")->text(), QStringLiteral("M"));
        EXPECT_EQ(Find<QLineEdit>("Right button key")->text(), QStringLiteral("R"));
        EXPECT_FALSE(Find<QCheckBox>("Map key to left button")->isChecked());
        PressCancel();
    }));
    EXPECT_EQ(copy, before);

    ASSERT_TRUE(Run(MousePage, [&] {
        qttest::WhenModalShown inner(
            [](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Q, Qt::ControlModifier); },
            qttest::WhenModalShown::Then::Reject);
        Click(Find<QPushButton>("Set right button key"));
        EXPECT_EQ(Find<QLineEdit>("Right button key")->text(), QStringLiteral("Ctrl+Q"));
        Click(Find<QCheckBox>("Map key to right button"));
        PressOk();
    }));
    // The low 16 bits hold the key, 81 for Q, and the flags for Ctrl+Q sit above them: 9 * 65536 +
    // 81 = 589905.
    EXPECT_EQ(copy.MapMouseRButtonKeyCode, (0x09 << 16) | 81);
    EXPECT_TRUE(copy.MapMouseRButtonKeyEnabled);
    // Only the right button was changed, so the other values must come through OK as they were.
    EXPECT_TRUE(copy.MapMouseLButtonKeyEnabled);
    EXPECT_EQ(copy.MouseMoveZoomMode, 1);
}

} // namespace
