/*
 * Exercises window helpers against live Qt widgets: centring in a monitor's work area, bringing
 * back a stray dialog, the closing keys of a dialog, and status bar tips. Expected rectangles are
 * computed from the primary screen's available geometry, so no screen size is written down. The
 * key and hover tests show the main window and wait until it is exposed, since visibility and pane
 * geometry settle only then. Events are built by hand and passed straight in, so no real keyboard
 * or mouse takes part.
 */
#include "controls/core/MonitorMath.h"
#include "controls/qt/TooltipStatusBar.h"
#include "controls/qt/WindowServices.h"
#include "platform/qt/QtBridge.h"

#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

Rect WorkArea()
{
    return FromQRect(QGuiApplication::primaryScreen()->availableGeometry());
}

} // namespace

TEST(Monitor, WorkAreaAndCentringOnTheScreen)
{
    // The point lies far outside the screen, yet the lookup must still give a valid monitor, here
    // one with the primary screen's work area.
    const CMonitor monitor = CMonitor::FromPoint({-5000, -5000});
    ASSERT_TRUE(monitor.IsValid());
    Rect area;
    monitor.GetWorkAreaRect(area);
    EXPECT_EQ(area, WorkArea());
    Rect r{0, 0, 200, 100};
    monitor.CenterRect(r);
    Rect expected{0, 0, 200, 100};
    CenterRectInArea(expected, area);
    EXPECT_EQ(r, expected);

    // Without a monitor nothing moves.
    Rect untouched{1, 2, 3, 4};
    CMonitor().CenterRect(untouched);
    CMonitor().ClipRect(untouched);
    EXPECT_EQ(untouched, (Rect{1, 2, 3, 4}));
}

TEST(Monitor, DialogOffAllMonitorsComesBackCentred)
{
    QMainWindow main;
    main.setGeometry(20, 30, 400, 300);
    QDialog dlg(&main);
    dlg.setGeometry(5000, 5000, 200, 100);
    ASSERT_FALSE(IsWindowOnAnyMonitor(&dlg));
    EnsureDialogOnScreen(&dlg);
    Rect expected{0, 0, 200, 100};
    CenterRectInArea(expected, WorkArea());
    EXPECT_EQ(FromQRect(dlg.frameGeometry()), expected);
    EXPECT_TRUE(IsWindowOnAnyMonitor(&dlg));

    // Mostly off-screen, but touching: left where it is.
    const Rect area = WorkArea();
    // The top-left corner lies 5 units inside the work area's right and bottom edges, so a small
    // overlap is enough to leave the dialog alone.
    dlg.setGeometry(area.right - 5, area.bottom - 5, 200, 100);
    EnsureDialogOnScreen(&dlg);
    EXPECT_EQ(dlg.pos(), QPoint(area.right - 5, area.bottom - 5));

    EnsureDialogOnScreen(nullptr); // nothing happens
}

namespace {

// The event is returned as a temporary and built directly in the caller's variable. Callers name
// it because the handler takes a pointer.
QKeyEvent Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QEvent::Type type = QEvent::KeyPress)
{
    return QKeyEvent(type, key, modifiers);
}

} // namespace

TEST(DialogCloseKeys, EscapeAndCtrlF4InAPaneDialog)
{
    QMainWindow main;
    auto* dock = new QDockWidget(QStringLiteral("Elevation"), &main);
    auto* pane = new QWidget;
    auto* field = new QLineEdit(pane);
    dock->setWidget(pane);
    main.addDockWidget(Qt::BottomDockWidgetArea, dock);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    ASSERT_EQ(GetMainWindow(), &main);

    // Near misses: an extra modifier, a key release, a missing Ctrl, Ctrl with Shift, then a null
    // dialog and a null event. None may be reported as handled.
    QKeyEvent shiftEscape = Key(Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_FALSE(HandleDialogCloseKeys(pane, &shiftEscape));
    QKeyEvent escapeUp = Key(Qt::Key_Escape, Qt::NoModifier, QEvent::KeyRelease);
    EXPECT_FALSE(HandleDialogCloseKeys(pane, &escapeUp));
    QKeyEvent plainF4 = Key(Qt::Key_F4);
    EXPECT_FALSE(HandleDialogCloseKeys(pane, &plainF4));
    QKeyEvent ctrlShiftF4 = Key(Qt::Key_F4, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(HandleDialogCloseKeys(pane, &ctrlShiftF4));
    QKeyEvent escape = Key(Qt::Key_Escape);
    EXPECT_FALSE(HandleDialogCloseKeys(nullptr, &escape));
    EXPECT_FALSE(HandleDialogCloseKeys(pane, nullptr));

    // Esc keeps the pane open.
    EXPECT_TRUE(HandleDialogCloseKeys(field, &escape));
    EXPECT_TRUE(dock->isVisible());

    // Ctrl+F4 hides the pane that holds the dialog.
    QKeyEvent ctrlF4 = Key(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(HandleDialogCloseKeys(field, &ctrlF4));
    EXPECT_FALSE(dock->isVisible());
    // isVisible() is also false when an ancestor is hidden; isHidden() shows that the dock itself
    // was hidden.
    EXPECT_TRUE(dock->isHidden());

    // Outside any pane Ctrl+F4 is not handled.
    QDialog loose(&main);
    EXPECT_FALSE(HandleDialogCloseKeys(&loose, &ctrlF4));
}

TEST(TooltipStatusBar, PaneIndexBecomesTheCommandId)
{
    QMainWindow main;
    auto* bar = new CTooltipStatusBar(&main);
    main.setStatusBar(bar);
    bar->SetIndicators({0, 35000, 35001});
    ASSERT_EQ(bar->GetPaneCount(), 3);

    struct Case {
        unsigned toolId;
        unsigned expected;
    };
    // The tool id arrives as a zero-based pane index: 1 selects 35000 and 2 selects 35001. Indices
    // 3 and 1000 lie past the three panes and stay as they are.
    for (const Case c : {Case{1, 35000}, Case{2, 35001}, Case{0, 0}, Case{3, 3}, Case{1000, 1000}}) {
        ToolTipTextRequest request;
        request.toolId = c.toolId;
        EXPECT_FALSE(bar->OnToolTipText(&request)); // always goes on to the frame
        EXPECT_EQ(request.toolId, c.expected) << c.toolId;
    }
    EXPECT_FALSE(bar->OnToolTipText(nullptr));

    // Without a parent there is no frame to supply the text: unchanged.
    CTooltipStatusBar orphan;
    orphan.SetIndicators({35000});
    ToolTipTextRequest request;
    EXPECT_FALSE(orphan.OnToolTipText(&request));
    // Index 0 would have become 35000 had the bar had a parent.
    EXPECT_EQ(request.toolId, 0u);
}

TEST(TooltipStatusBar, HoveringAPaneAsksTheFrameForItsCommandsTip)
{
    QMainWindow main;
    auto* bar = new CTooltipStatusBar(&main);
    main.setStatusBar(bar);
    bar->SetIndicators({35000, 35001});
    bar->SetPaneText(0, L"N 47.5 E 8.5");
    bar->SetPaneText(1, L"1:25000");
    std::vector<unsigned> asked;
    bar->SetFrameToolTipHandler([&asked](ToolTipTextRequest& request) {
        asked.push_back(request.toolId);
        request.text = L"Scale of the map";
    });
    main.resize(600, 400);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));

    QLabel* pane = bar->GetPane(1);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->text(), QStringLiteral("1:25000"));
    // The pane's centre is used in the bar's coordinates, because the help event goes to the bar
    // and not to the label.
    const QPoint inPane = pane->geometry().center();
    QHelpEvent help(QEvent::ToolTip, inPane, bar->mapToGlobal(inPane));
    QApplication::sendEvent(bar, &help);
    // Comparing the whole vector also proves that the frame was asked exactly once.
    EXPECT_EQ(asked, std::vector<unsigned>{35001});
}
