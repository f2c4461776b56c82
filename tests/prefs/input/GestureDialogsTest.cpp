// The gesture line, the gesture control and the gesture, command-picker and
// key-capture dialogs, driven by mouse and keys as a user would.
#include "app/commands/CommandIds.h"
#include "app/commands/Menu.h"
#include "app/commands/MenuCommandCatalog.h"
#include "app/commands/VirtualKeys.h"
#include "app/gestures/GestureSet.h"
#include "prefs/input/DlgGesturesAdd.h"
#include "prefs/input/DlgGesturesTest.h"
#include "prefs/input/DlgMenuCmdSelect.h"
#include "prefs/input/DlgShortcut.h"
#include "prefs/input/CommandList.h"
#include "prefs/input/GestureLine.h"
#include "prefs/input/MouseGestureCtrl.h"
#include "support/qt/MessageBoxCapture.h"
#include "support/qt/WhenModalShown.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(GestureLine, ParsesBothFormsAndWritesSixDecimals)
{
    struct Case {
        std::wstring line;
        std::vector<double> angles;
        std::wstring name;
    };
    // Blanks before a number are skipped, and an empty field before a bar counts as 0. A field
    // that is no number ends the line: in 1|2|x|#n the x stops it at two angles and the name is
    // never reached. A field starting with # takes the rest as the name, further bars and #
    // included.
    const Case cases[] = {
        {L" 90| 90|#right", {90, 90}, L"right"},
        {L"1|2|x|#n", {1, 2}, L""},
        {L"|", {0}, L""},
        {L"1|2|3", {1, 2, 3}, L""},
        {L"", {}, L""},
        {L"12.5|-3|#a|b#c", {12.5, -3}, L"a|b#c"},
        {L"#only", {}, L"only"},
    };
    for (const Case& c : cases) {
        // Both outputs start with old content, so each case also shows that parsing replaces them,
        // even for an empty line.
        AngleVector angles{7};
        std::wstring name = L"old";
        EXPECT_EQ(ParseGestureLine(c.line, angles, name), c.angles.size()) << std::string(c.line.begin(), c.line.end());
        EXPECT_EQ(angles, c.angles);
        EXPECT_EQ(name, c.name);
    }
    std::wstring line;
    EXPECT_EQ(FormatGestureLine({90, 0.5, 359.25}, L"Zoom", line), 3u);
    EXPECT_EQ(line, L"90.000000|0.500000|359.250000|#Zoom");
    AngleVector back;
    std::wstring name;
    ParseGestureLine(line, back, name);
    // These angles are exact in binary and fit in six decimals, so comparing with == holds; a
    // value such as 1/3 would not survive the trip.
    EXPECT_EQ(back, (AngleVector{90, 0.5, 359.25}));
}

TEST(GestureDialogs, PredefinedLinesAreSixteenAnglesEach)
{
    const std::vector<std::wstring>& lines = CDlgGesturesAdd::PredefinedLines();
    ASSERT_EQ(lines.size(), 41u);
    // Entry 4 is the box that the add dialog's test picks by its index, so the order of the list
    // matters there too.
    EXPECT_EQ(lines[4].substr(0, 8), L" 90| 90|");
    for (const std::wstring& line : lines) {
        AngleVector angles;
        std::wstring name;
        EXPECT_EQ(ParseGestureLine(line, angles, name), 16u) << std::string(line.begin(), line.end());
        EXPECT_FALSE(name.empty());
    }
}

// Accepting without a gesture must show a message and leave the dialog open; only the second
// accept, with the box chosen, may end exec().
TEST(GestureDialogs, AddDialogRefusesAClickAndTakesTheBox)
{
    qttest::MessageBoxCapture capture;
    CDlgGesturesAdd dialog;
    std::wstring line;
    qttest::WhenModalShown watch(
        [&](QDialog*) {
            CMouseGestureCtrl* ctrl = dialog.GetGestureCtrl();
            EXPECT_TRUE(ctrl->IsRightButtonMode());
            // A right click without movement: no gesture.
            QTest::mouseClick(ctrl, Qt::RightButton, {}, QPoint(20, 20));
            EXPECT_TRUE(ctrl->GetAngles().empty());
            dialog.accept();
            // Counted here to tie the message to the first accept. The same count after exec()
            // shows that the second accept raised none.
            EXPECT_EQ(capture.shown.size(), 1u);
            // The left button focuses but never draws.
            QTest::mousePress(ctrl, Qt::LeftButton, {}, QPoint(10, 10));
            EXPECT_FALSE(ctrl->IsRecording());
            EXPECT_EQ(dialog.focusWidget(), ctrl);
            QTest::mouseRelease(ctrl, Qt::LeftButton, {}, QPoint(60, 10));
            // "box" from the list, by keys.
            QComboBox* combo = dialog.GetPredefined();
            combo->setFocus();
            combo->setCurrentIndex(4);
            // Qt emits activated only when a user picks an entry, not on setCurrentIndex, so the
            // test emits it itself.
            emit combo->activated(4);
            EXPECT_EQ(ctrl->GetAngles().size(), 16u);
            // Each angle is the direction of a step between two points, so 16 angles need 17
            // points.
            EXPECT_EQ(ctrl->GetPath().size(), 17u);
            dialog.accept();
        },
        qttest::WhenModalShown::Then::Reject);
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    ASSERT_EQ(capture.shown.size(), 1u);
    EXPECT_EQ(capture.shown[0].text, L"No gesture to add");
    const std::wstring& result = dialog.GetGestureLine();
    EXPECT_EQ(result.substr(0, 10), L"90.000000|");
    // Nothing follows the #, so the predefined entry's own name is not carried into the result.
    // The ten characters take in only the end of the last angle: 270.000000 would match as well as
    // 0.000000.
    EXPECT_EQ(result.substr(result.size() - 10), L"0.000000|#");
    AngleVector angles;
    std::wstring name;
    EXPECT_EQ(ParseGestureLine(result, angles, name), 16u);
}

TEST(GestureDialogs, ControlEncodesADrawnStroke)
{
    CMouseGestureCtrl ctrl;
    ctrl.resize(200, 120);
    ctrl.SetRightButtonMode(true);
    int finished = 0;
    QObject::connect(&ctrl, &CMouseGestureCtrl::StrokeFinished, [&] { ++finished; });
    QTest::mousePress(&ctrl, Qt::RightButton, {}, QPoint(20, 60));
    EXPECT_TRUE(ctrl.IsRecording());
    // A level stroke from x 20 to 180 with y fixed at 60. Rightwards is 90 degrees in this
    // encoding, so each angle must come out as 90.
    for (int x = 30; x <= 180; x += 10)
        QTest::mouseMove(&ctrl, QPoint(x, 60));
    QTest::mouseRelease(&ctrl, Qt::RightButton, {}, QPoint(180, 60));
    EXPECT_FALSE(ctrl.IsRecording());
    EXPECT_EQ(finished, 1);
    ASSERT_EQ(ctrl.GetAngles().size(), 16u);
    for (double a : ctrl.GetAngles())
        EXPECT_NEAR(a, 90, 1e-9);
    EXPECT_EQ(ctrl.GetPath().size(), 17u);
}

TEST(GestureDialogs, TestDialogNamesTheCommandOrWhyNot)
{
    qttest::MessageBoxCapture capture;
    MenuCommandCatalog catalog(1, L" - ");
    GestureSet set(16);
    CDlgGesturesTest dialog(set, catalog);
    std::vector<QString> shown;
    // Draws one stroke with a single move at its midpoint and records the text the dialog then
    // shows. The text is read right after the release, so the result has to be there by then.
    auto draw = [&](QPoint from, QPoint to) {
        CMouseGestureCtrl* ctrl = dialog.GetGestureCtrl();
        QTest::mousePress(ctrl, Qt::RightButton, {}, from);
        QTest::mouseMove(ctrl, (from + to) / 2);
        QTest::mouseRelease(ctrl, Qt::RightButton, {}, to);
        shown.push_back(dialog.GetResult()->text());
    };
    qttest::WhenModalShown watch(
        [&](QDialog*) {
            draw({50, 100}, {50, 10}); // no gestures yet
            // The set is filled and trained while the dialog is already open, so the dialog must
            // consult the caller's set at each stroke; a copy taken at construction would keep
            // reporting that no gestures are loaded.
            set.Seed(5);
            // Angle 0 points up, and the strokes here run from y 100 to y 10, which is upwards
            // since Qt's y grows downwards. The drawn stroke therefore equals the sample.
            set.AddSample(CmdId::EditUndo, AngleVector(16, 0));
            draw({50, 100}, {50, 10}); // not trained
            set.Train(100);
            draw({50, 100}, {50, 10});
            // A click without movement is reported by message box and not by the result label. It
            // bypasses draw(), so the list of shown texts stays at three.
            QTest::mouseClick(dialog.GetGestureCtrl(), Qt::RightButton, {}, QPoint(5, 5));
            dialog.accept();
        },
        qttest::WhenModalShown::Then::Reject);
    dialog.exec();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], QStringLiteral("No gestures loaded"));
    EXPECT_EQ(shown[1], QStringLiteral("Recognizer not trained."));
    EXPECT_EQ(shown[2], QStringLiteral("Gesture recognized:\nEdit - Undo"));
    ASSERT_EQ(capture.shown.size(), 1u);
    EXPECT_EQ(capture.shown[0].text, L"No gesture to analyze");
}

TEST(GestureDialogs, CommandPickerListsEveryMenuPath)
{
    CDlgMenuCmdSelect dialog(nullptr, L"Re-assign Gestures", CmdId::FileMruFile1);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Re-assign Gestures"));
    QComboBox* combo = dialog.GetCommands();
    EXPECT_EQ(combo->currentText(), QStringLiteral("File - Recent Documents - Recent File"));
    EXPECT_GE(combo->findText(QStringLiteral("Edit - Undo")), 0);
    EXPECT_GE(combo->findText(QStringLiteral("Options - System of Measurement - 1 Imperial")), 0);
    // Menu captions mark their access keys with &, which must not show up in the list.
    for (int i = 0; i < combo->count(); ++i)
        EXPECT_FALSE(combo->itemText(i).contains(QLatin1Char('&'))) << combo->itemText(i).toStdString();
    // A command in two menus is listed once per menu; the last one is chosen.
    Menu menu;
    Menu& file = menu.AppendPopup(L"&File");
    // The list entry is expected as "File - Save": the & goes, and so does the tab with the
    // shortcut text after it. The separator below gets no entry.
    file.AppendCommand(CmdId::FileSave, L"&Save\tCtrl+S");
    file.AppendSeparator();
    menu.AppendPopup(L"&Tools").AppendPopup(L"&More").AppendCommand(CmdId::FileSave, L"Save &all");
    QComboBox twice;
    // The result is the index of the chosen entry: with two matches at 0 and 1 the last wins,
    // giving 1.
    EXPECT_EQ(FillCommandList(twice, CmdId::FileSave, menu), 1);
    ASSERT_EQ(twice.count(), 2);
    EXPECT_EQ(twice.itemText(0), QStringLiteral("File - Save"));
    EXPECT_EQ(twice.itemText(1), QStringLiteral("Tools - More - Save all"));
    EXPECT_EQ(FindCommandEntries(twice, CmdId::FileSave), (QList<int>{0, 1}));

    qttest::WhenModalShown watch(
        [&](QDialog*) {
            combo->setCurrentIndex(combo->findText(QStringLiteral("Edit - Undo")));
            dialog.accept();
        },
        qttest::WhenModalShown::Then::Reject);
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetCommand(), CmdId::EditUndo);
}

struct Press {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// Runs the capture and presses the keys; returns whether it ended with OK.
bool Capture(const std::vector<Press>& presses, uint16_t& key, uint8_t& flags, KeyToShortcut mapping = {})
{
    CDlgShortcut dialog(nullptr, std::move(mapping));
    qttest::WhenModalShown watch(
        [&](QDialog* shown) {
            for (const Press& p : presses) {
                // A key that is taken closes the dialog, so the presses left over are not sent to
                // it.
                if (!shown->isVisible())
                    break;
                QTest::keyClick(shown, p.key, p.modifiers);
            }
        },
        qttest::WhenModalShown::Then::Reject);
    const bool ok = dialog.exec() == QDialog::Accepted;
    // Read whether or not the dialog was accepted; the cases that end without a key expect 0 for
    // both values.
    key = dialog.GetKey();
    flags = dialog.GetFlags();
    return ok;
}

TEST(GestureDialogs, KeyCaptureTakesOneNamedKey)
{
    struct Case {
        const char* what;
        std::vector<Press> presses;
        bool ok;
        uint16_t key;
        uint8_t flags;
    };
    // A modifier pressed alone does not end the capture; it goes on to the next key, so Ctrl and
    // then Ctrl+S gives 83, the code of S, with the Control flag. Super has no flag here, so
    // Super+K comes out as plain K. The Menu key is not taken at all.
    const Case cases[] = {
        {"Ctrl alone", {{Qt::Key_Control, Qt::ControlModifier}}, false, 0, 0},
        {"Ctrl, then Ctrl+S",
         {{Qt::Key_Control, Qt::ControlModifier}, {Qt::Key_S, Qt::ControlModifier}},
         true, 83, AccelFlag::VirtKey | AccelFlag::Control},
        {"Super+K", {{Qt::Key_Super_L, Qt::MetaModifier}, {Qt::Key_K, Qt::MetaModifier}}, true, 'K', AccelFlag::VirtKey},
        {"Shift+Alt+F5", {{Qt::Key_F5, Qt::ShiftModifier | Qt::AltModifier}}, true, VKey::F(5),
         AccelFlag::VirtKey | AccelFlag::Shift | AccelFlag::Alt},
        {"Menu key", {{Qt::Key_Menu, {}}}, false, 0, 0},
    };
    for (const Case& c : cases) {
        uint16_t key = 0;
        uint8_t flags = 0;
        EXPECT_EQ(Capture(c.presses, key, flags), c.ok) << c.what;
        EXPECT_EQ(key, c.key) << c.what;
        EXPECT_EQ(flags, c.flags) << c.what;
    }

    // With the program's mapping Escape, Enter and Tab are keys like any other.
    const KeyToShortcut mapping = [](QKeyCombination pressed, uint8_t& flags, uint16_t& key) {
        switch (pressed.key()) {
        case Qt::Key_Escape: key = VKey::Escape; break;
        case Qt::Key_Return: key = VKey::Return; break;
        case Qt::Key_Tab: key = VKey::Tab; break;
        // Returning false refuses the key and leaves both outputs as they were.
        default: return false;
        }
        flags = AccelFlag::VirtKey;
        return true;
    };
    // A QDialog normally uses these itself: Escape rejects, Enter presses the default button and
    // Tab moves the focus. The capture has to get them first, or it would end without a key.
    for (Qt::Key k : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Tab}) {
        uint16_t key = 0;
        uint8_t flags = 0;
        EXPECT_TRUE(Capture({{k, {}}}, key, flags, mapping)) << k;
        EXPECT_NE(key, 0) << k;
    }
}

} // namespace
