// The map view's mode commands read the tool table: each row's command enters
// its mode and shows as a radio entry checked in it, and a mode added with
// one tool and one row is driven by the view like the others.

#include "mapview/widget/TraceTool.h"

#include "support/mapview/draw/LinearMapServer.h"
#include "support/mapview/widget/RecordingItem.h"

#include "app/commands/CommandHandlers.h"
#include "app/commands/CommandIds.h"
#include "mapview/widget/MapView.h"
#include "mapview/widget/tools/MapToolSet.h"
#include "mapview/widget/tools/MapToolTable.h"

#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kvtest::CTraceTool;
using kvtest::RecordingItem;

namespace {

// The mode commands in menu order.
constexpr unsigned kModeCommands[] = {
    CmdId::MapModeSelect, CmdId::MapModeMove,   CmdId::MapModeZoom, CmdId::MapModeMapSelect, CmdId::MapModeErase,
    CmdId::MapModeInsert, CmdId::MapModeSplit, CmdId::MapModeLink, CmdId::MapModeSync,      CmdId::MapModeBranch,
};

// The one mode command checked in a mode (0: none), as the menu has always
// shown them: the drag of a link, a branch or an insertion keeps its
// command checked, the rectangle of a select or an erase drag checks
// Select, a select drag and the modes without a command check none.
TEST(MapModeCommands, EachModeChecksItsCommandAlone)
{
    struct Case {
        int mode;
        unsigned checked;
    };
    const Case cases[] = {
        {CMapView::ModeSelect, CmdId::MapModeSelect},
        {CMapView::ModeMove, CmdId::MapModeMove},
        {CMapView::ModeZoom, CmdId::MapModeZoom},
        {CMapView::ModeRectSelect, CmdId::MapModeSelect},
        {CMapView::ModeDrag, 0},
        {CMapView::ModeStencil, 0},
        {CMapView::ModeErase, CmdId::MapModeErase},
        {CMapView::ModeSplit, CmdId::MapModeSplit},
        {CMapView::ModeLink, CmdId::MapModeLink},
        {CMapView::ModeLinkDrag, CmdId::MapModeLink},
        {CMapView::ModeBranch, CmdId::MapModeBranch},
        {CMapView::ModeBranchDrag, CmdId::MapModeBranch},
        {CMapView::ModeInsert, CmdId::MapModeInsert},
        {CMapView::ModeInsertDrag, CmdId::MapModeInsert},
        {CMapView::ModeSync, CmdId::MapModeSync},
        {CMapView::ModeMapSelect, CmdId::MapModeMapSelect},
        {CMapView::ModeRightButton, 0},
    };
    CMapView view;
    // One view goes through all the modes without a reset, so a command left checked by the
    // previous mode is noticed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        view.SetToolMode(c.mode);
        for (const unsigned id : kModeCommands) {
            SCOPED_TRACE(id);
            DocCommandState state;
            // Starts as false so that the true expected below must have been written by
            // UpdateModeCommand.
            state.enabled = false;
            ASSERT_TRUE(view.UpdateModeCommand(id, state));
            EXPECT_TRUE(state.enabled);
            EXPECT_TRUE(state.radio);
            // Where the case has 0, no id equals it and all ten commands must be unchecked. In
            // ModeRectSelect just MapModeSelect may be checked.
            EXPECT_EQ(state.checked, id == c.checked);
        }
    }
    // Other commands are not the mode table's.
    DocCommandState state;
    EXPECT_FALSE(view.UpdateModeCommand(CmdId::MapDrawTrack, state));
    // 0 marks a mode without a command in the cases above, so it must not be accepted as a command
    // itself.
    EXPECT_FALSE(view.UpdateModeCommand(0, state));
    EXPECT_FALSE(view.RunModeCommand(CmdId::MapZoomIn));
}

// A host that lets a drawing end only when it says so.
class AskingHost : public IMapViewHost {
public:
    bool mayEnd = true;
    // One entry for each question, telling whether Escape or a command raised it.
    std::vector<std::string> asked;

    bool QueryEndDrawing(bool fromEscape) override
    {
        asked.push_back(fromEscape ? "escape" : "command");
        return mayEnd;
    }
};

TEST(MapModeCommands, EachCommandEntersItsModeWhenTheDrawingMayEnd)
{
    struct Case {
        unsigned id;
        int mode;
    };
    // Neighbouring rows name different modes, so a command that ran despite a refusal would change
    // the mode. With Select last, it too is entered from another mode, Branch.
    const Case cases[] = {
        {CmdId::MapModeMove, CMapView::ModeMove},     {CmdId::MapModeZoom, CMapView::ModeZoom},
        {CmdId::MapModeMapSelect, CMapView::ModeMapSelect}, {CmdId::MapModeErase, CMapView::ModeErase},
        {CmdId::MapModeInsert, CMapView::ModeInsert}, {CmdId::MapModeSplit, CMapView::ModeSplit},
        {CmdId::MapModeLink, CMapView::ModeLink},     {CmdId::MapModeSync, CMapView::ModeSync},
        {CmdId::MapModeBranch, CMapView::ModeBranch}, {CmdId::MapModeSelect, CMapView::ModeSelect},
    };
    // Declared before the view, so it is destroyed after the view that points to it.
    AskingHost host;
    CMapView view;
    view.SetHost(&host);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        host.mayEnd = false;
        const int before = view.GetToolMode();
        // True although the host refuses: the result says that the id is a mode command, not that
        // the mode has changed.
        EXPECT_TRUE(view.RunModeCommand(c.id));
        EXPECT_EQ(view.GetToolMode(), before);
        host.mayEnd = true;
        EXPECT_TRUE(view.RunModeCommand(c.id));
        EXPECT_EQ(view.GetToolMode(), c.mode);
        // One question for the refused run and one for the allowed run, both asked as a command
        // and not as Escape.
        EXPECT_EQ(host.asked, (std::vector<std::string>{"command", "command"}));
        host.asked.clear();
    }
}

// The standard rows and one more: the trace tool's.
std::vector<MapToolRow> RowsWithTrace()
{
    // A copy of the standard rows is extended, so the shared table stays as it is for views built
    // without rows of their own.
    std::vector<MapToolRow> rows(MapToolRows().begin(), MapToolRows().end());
    rows.push_back({CTraceTool::kMode, &MakeMapTool<CTraceTool>, CTraceTool::kCommand});
    return rows;
}

// A view built with the extra row, showing one item from 50,50 to 150,150. The members' order
// matters: the view is destroyed first, then the server and the log it may still use.
class AddedMode : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The view makes its tools through the row's function, so a test cannot hand them a log;
        // the tool class holds one pointer for all of them.
        CTraceTool::log = &log;
        view.SetMapServer(&server);
        view.resize(400, 300);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        ASSERT_TRUE(view.InsertItem(new RecordingItem("a", {50, 50, 150, 150}, nullptr)));
    }
    // Cleared before the fixture's members go, so no tool can write to a log that no longer
    // exists.
    void TearDown() override { CTraceTool::log = nullptr; }

    std::string Log() const { return CTraceTool::Joined(log); }

    std::vector<std::string> log;
    LinearMapServer server{Rect{0, 0, 400, 300}};
    CMapView view{nullptr, RowsWithTrace()};
};

TEST_F(AddedMode, ItsCommandEntersItAndTheMouseDrivesItsTool)
{
    DocCommandState state;
    ASSERT_TRUE(view.UpdateModeCommand(CTraceTool::kCommand, state));
    EXPECT_TRUE(state.enabled && state.radio);
    EXPECT_FALSE(state.checked);

    // No host is set in this fixture, and the command goes through without anyone being asked
    // whether a drawing may end.
    ASSERT_TRUE(view.RunModeCommand(CTraceTool::kCommand));
    EXPECT_EQ(view.GetToolMode(), CTraceTool::kMode);
    EXPECT_EQ(view.GetCursorId(), CMapView::CursorZoom);
    ASSERT_TRUE(view.UpdateModeCommand(CTraceTool::kCommand, state));
    EXPECT_TRUE(state.checked);
    ASSERT_TRUE(view.UpdateModeCommand(CmdId::MapModeSelect, state));
    EXPECT_FALSE(state.checked);

    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    EXPECT_TRUE(view.IsActionRunning());
    EXPECT_EQ(view.GetTools().Current().GetPicks().size(), 1u);
    // One pixel from the press does not yet count as a move, so the log shows no "moved" here. The
    // next position, 60 pixels across and 20 down from the press, does.
    QTest::mouseMove(&view, QPoint(101, 100));
    QTest::mouseMove(&view, QPoint(160, 120));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(160, 120));
    // The cancel after the release shows that a tool gets it at a normal end too, not just when an
    // action is dropped.
    EXPECT_EQ(Log(), "press 100,100 picks 1 | move 101,100 | move 160,120 moved | release 160,120 | cancel");
    EXPECT_FALSE(view.IsActionRunning());
    EXPECT_EQ(view.GetToolMode(), CTraceTool::kMode);

    // Escape drops a running action of the mode, then the mode itself.
    log.clear();
    // This point is outside the item, so there are no picks, yet an action runs that Escape can
    // drop.
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_EQ(Log(), "press 200,200 picks 0 | cancel");
    EXPECT_EQ(view.GetToolMode(), CTraceTool::kMode);
    // The button is let go first, so that the second Escape meets no running action and leaves the
    // mode.
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_EQ(view.GetToolMode(), CMapView::ModeSelect);
}

TEST_F(AddedMode, ADisabledViewTakesNoInput)
{
    ASSERT_TRUE(view.RunModeCommand(CTraceTool::kCommand));
    view.setEnabled(false);
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(view.IsActionRunning());
    EXPECT_EQ(Log(), "");
    // Had the Escape been taken with no action running, the view would be back in ModeSelect.
    EXPECT_EQ(view.GetToolMode(), CTraceTool::kMode);

    view.setEnabled(true);
    // The same press now starts an action, so it was the disabled state that stopped it before,
    // not the place or the mode.
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    EXPECT_TRUE(view.IsActionRunning());
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
}

TEST_F(AddedMode, TheRightButtonHeldStillRecallsIt)
{
    view.RunModeCommand(CTraceTool::kCommand);
    // Going back to Select leaves the mode just left as the remembered one, which the right button
    // recalls.
    view.EnterMode(CMapView::ModeSelect);
    ASSERT_EQ(view.GetRememberedMode(), CTraceTool::kMode);
    QTest::mousePress(&view, Qt::RightButton, Qt::NoModifier, QPoint(300, 50));
    // The mode has to come back while the button is still down. Polling lets the view's events run
    // and ends as soon as it does; ten seconds is the limit, not the wait.
    QTRY_COMPARE_WITH_TIMEOUT(view.GetToolMode(), CTraceTool::kMode, 10000);
    QTest::mouseRelease(&view, Qt::RightButton, Qt::NoModifier, QPoint(300, 50));
    EXPECT_EQ(view.GetToolMode(), CTraceTool::kMode);
    // Recalling the mode must not start an action: neither the held press nor the release reaches
    // the trace tool.
    EXPECT_TRUE(log.empty());
}

// Two views: each has tools of its own, so an action in one leaves the
// other's tools as they were.
TEST(MapToolsPerView, AnActionInOneViewLeavesTheOthersToolsAlone)
{
    LinearMapServer server{Rect{0, 0, 400, 300}};
    CMapView first;
    CMapView second;
    for (CMapView* view : {&first, &second}) {
        view->SetMapServer(&server);
        view->resize(400, 300);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
        ASSERT_TRUE(view->InsertItem(new RecordingItem("a", {50, 50, 150, 150}, nullptr)));
    }
    // Not released yet, so the first view's action and its one pick are still held when the second
    // view is pressed.
    QTest::mousePress(&first, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    ASSERT_EQ(first.GetTools().Current().GetPicks().size(), 1u);
    // Empty ground in the second view. If the views shared their tools, this press would replace
    // the first view's pick with none.
    QTest::mousePress(&second, Qt::LeftButton, Qt::NoModifier, QPoint(300, 250));
    EXPECT_TRUE(second.GetTools().Current().GetPicks().empty());
    EXPECT_EQ(first.GetTools().Current().GetPicks().size(), 1u);
    QTest::mouseRelease(&first, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseRelease(&second, Qt::LeftButton, Qt::NoModifier, QPoint(300, 250));
}

} // namespace
