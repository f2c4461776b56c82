// The mouse actions of the tool modes, the right-button recall, the drawing
// protocol, map select and the keys that stand for mouse buttons. The linear
// server makes every pixel an exact position (1/128 degree).

#include "support/mapview/draw/LinearMapServer.h"
#include "support/mapview/widget/FakeSheetline.h"
#include "support/mapview/widget/FakeStencil.h"
#include "support/mapview/widget/RecordingItem.h"

#include "mapview/widget/MapView.h"
#include "mapview/widget/tools/MapTool.h"
#include "mapview/widget/tools/MapToolSet.h"
#include "mapview/widget/tools/RightButtonTool.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using kvtest::FakeSheetline;
using kvtest::FakeStencil;
using kvtest::RecordingItem;

namespace {

// Synthetic mouse and key events go to a shown CMapView, and the calls that result are compared,
// in order, with a string log. The host below writes into that log, and the items and the stencil
// are given its address too, so a test checks the order between host, item and stencil calls and
// not just that they happen. The fixture makes a new view with two overlapping items for each
// test. Tests clear the log just before the steps they check, so that earlier calls don't count.
// What calls don't show, such as the tool mode, the selection or a running action, is read from
// the view.
class HookHost : public IMapViewHost {
public:
    // Not owned. It points to the fixture's vector, and calls are dropped while it is null.
    std::vector<std::string>* log = nullptr;

    void OnContextMenu(const Point* point) override
    {
        // A null point is the request that has no position, so the coordinates are read only
        // behind this check.
        Log(point ? "menu " + std::to_string(point->x) + "," + std::to_string(point->y) : "menu keyboard");
    }
    void OnItemProperties(const std::vector<CMapItem*>& items) override
    {
        Log("properties " + std::to_string(items.size()));
    }
    void OnBeginDrawing() override { Log("onBeginDrawing"); }
    void OnOpenItemLink(const std::vector<CMapItem*>& items) override
    {
        // Only the first item's name is logged, so the list must not be empty. The cast holds
        // because the items these tests insert are RecordingItems.
        Log("link " + static_cast<RecordingItem*>(items.front())->Name());
    }
    void OnEndDrawing() override { Log("onEndDrawing"); }
    void ActivateSheetline(Sheetline* outline) override
    {
        // Null is logged as "none", so a request with no sheetline still leaves an entry.
        Log(std::string("activate ") + (outline ? static_cast<FakeSheetline*>(outline)->Name() : "none"));
    }

private:
    void Log(const std::string& what)
    {
        if (log)
            log->push_back(what);
    }
};

class ToolModes : public ::testing::Test {
protected:
    // The insertion order matters: b goes in after a and lies on top where they overlap, from 100
    // to 150 on both axes. The tests pick their points by this: (120,120) is on both items,
    // (60,60) on a only, (180,180) on b only, and (10,10) or (20,20) on neither.
    void SetUp() override
    {
        host.log = &log;
        view.SetHost(&host);
        view.SetMapServer(&server);
        view.resize(400, 300);
        view.show();
        // A failure here is fatal, and gtest then skips the test body, which would otherwise use a
        // and b while they are still null.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        a = Add("a", {50, 50, 150, 150});
        b = Add("b", {100, 100, 200, 200});
    }

    // The fixture keeps plain pointers and never deletes the items. After RemoveItem(item, true)
    // the item is destroyed, so its pointer must not be used again.
    RecordingItem* Add(const std::string& name, Rect rect)
    {
        auto* item = new RecordingItem(name, rect, &log);
        EXPECT_TRUE(view.InsertItem(item));
        return item;
    }

    // Joins the names without a separator, in the order of GetItems. An empty result means that no
    // item is selected.
    std::string Selected() const
    {
        std::string names;
        for (CMapItem* item : view.GetItems()) {
            if (item->IsSelected())
                names += static_cast<RecordingItem*>(item)->Name();
        }
        return names;
    }

    // Members are destroyed in reverse order, so the view goes before the host, the server and the
    // log it works with. Keep the view declared after them.
    std::vector<std::string> log;
    LinearMapServer server{Rect{0, 0, 400, 300}};
    HookHost host;
    CMapView view;
    RecordingItem* a = nullptr;
    RecordingItem* b = nullptr;
};

// Enters the mode as the view's callers do.
std::function<void(CMapView&)> Enter(int mode)
{
    // The mode is captured by value, because the returned function is stored in the case table and
    // called long after Enter has returned.
    return [mode](CMapView& view) { view.EnterMode(mode); };
}

std::string Join(const std::vector<std::string>& parts)
{
    std::string text;
    // The space goes in front of a part, and only once there is text: {"x", "y"} gives "x y" and
    // an empty list gives "", which is what the cases without calls expect.
    for (const std::string& part : parts)
        text += (text.empty() ? "" : " ") + part;
    return text;
}

// Each case is one gesture with the left button: set the items up, enter the mode, press, move,
// release. The mode must be the same afterwards as before the press, which also covers gestures
// that switch to a mode of their own while they run, as a drag does with ModeDrag.
TEST_F(ToolModes, EachModeMakesItsCallsForAPressMovesAndARelease)
{
    struct Case {
        const char* name;
        std::function<void(CMapView&)> enter;
        std::function<void(RecordingItem& a, RecordingItem& b)> setUp;
        QPoint press;
        // May be empty, and the release then follows the press directly. The release point can
        // differ from the last move, so a case can travel on the release alone, as the split
        // released 3 px away does.
        std::vector<QPoint> moves;
        QPoint release;
        // The log from the press to the release, joined with spaces. An empty string demands that
        // no call is made at all.
        const char* calls;
        const char* selectedAfter;
    };
    auto none = [](RecordingItem&, RecordingItem&) {};
    // Only sets the flag on the item. The loop below turns it into a selection the view knows of
    // before the mode is entered.
    auto selectB = [](RecordingItem&, RecordingItem& b) { b.SetSelected(true); };
    // Several cases sit on either side of the drag threshold. A move from (120,120) to (122,118)
    // is 2 px on each axis and still counts as a click, while (123,120) is 3 px away and starts a
    // drag or a rectangle. Where both items lie under the press, b is asked before a, because it
    // is on top.
    const Case cases[] = {
        {"click picks the top item", Enter(CMapView::ModeSelect), none, {120, 120}, {{122, 118}}, {122, 118}, "", "b"},
        {"3 px starts a drag", Enter(CMapView::ModeSelect),
         [](RecordingItem&, RecordingItem& b) { b.draggable = true; }, {120, 120}, {{123, 120}}, {130, 120},
         "b:canDrag a:canDrag b:beginDrag b:dragTo b:endDrag", ""},
        {"an exclusive drag drops the others", Enter(CMapView::ModeSelect),
         [](RecordingItem& a, RecordingItem& b) {
             // Here a could be dragged as well, so the missing a:canDrag in the expected calls
             // comes from b being exclusive and not from a refusing.
             a.draggable = b.draggable = true;
             b.exclusive = true;
         },
         {120, 120}, {{120, 124}}, {120, 124}, "b:canDrag b:beginDrag b:dragTo b:endDrag", ""},
        {"3 px off any item is a rectangle", Enter(CMapView::ModeSelect),
         [](RecordingItem& a, RecordingItem&) { a.inside = true; }, {20, 20}, {{23, 20}, {170, 170}}, {170, 170},
         "b:inside a:inside", "a"},
        {"erase click selects an unselected item", Enter(CMapView::ModeErase), none, {120, 120}, {}, {120, 120}, "",
         "b"},
        {"erase click on the selected item erases", Enter(CMapView::ModeErase), selectB, {120, 120}, {}, {120, 120},
         "b:eraseAt", "b"},
        {"erase drag erases inside the rectangle", Enter(CMapView::ModeErase), selectB, {120, 120}, {{160, 160}},
         {160, 160}, "b:eraseInRect", "b"},
        {"split click", Enter(CMapView::ModeSplit), selectB, {120, 120}, {}, {121, 121}, "b:splitAt", "b"},
        {"split released 3 px away splits nothing", Enter(CMapView::ModeSplit), selectB, {120, 120}, {}, {123, 120},
         "", "b"},
        {"link from an end to an accepting item", Enter(CMapView::ModeLink),
         [](RecordingItem& a, RecordingItem& b) {
             // The press at (120,120) finds the end on b. The release at (70,70) is over a alone,
             // which accepts the link and is told the source, hence "a:linkFrom:b".
             b.hasEnd = true;
             a.acceptsLink = true;
         },
         {120, 120}, {{70, 70}}, {70, 70}, "b:hitEnd a:linkFrom:b", ""},
        {"link released before an end is a select click", Enter(CMapView::ModeLink), none, {120, 120}, {}, {120, 120},
         "", "b"},
        {"link over no accepting item links nothing", Enter(CMapView::ModeLink),
         [](RecordingItem&, RecordingItem& b) { b.hasEnd = true; }, {120, 120}, {{300, 250}}, {300, 250}, "b:hitEnd",
         ""},
        {"branch", Enter(CMapView::ModeBranch),
         [](RecordingItem& a, RecordingItem& b) {
             // The same setup as for a link, but this mode asks b for a branch point (hitBranch)
             // instead of an end.
             b.hasEnd = true;
             a.acceptsLink = true;
         },
         {120, 120}, {{60, 60}}, {60, 60}, "b:hitBranch a:branchFrom:b", ""},
        {"insert drags the new point", Enter(CMapView::ModeInsert),
         [](RecordingItem&, RecordingItem& b) { b.insertable = true; }, {120, 120}, {{125, 125}}, {126, 126},
         "b:beginInsert b:insertTo b:endInsert", ""},
        {"insert that no item begins cancels once moved", Enter(CMapView::ModeInsert), none, {120, 120},
         {{125, 125}}, {126, 126}, "b:beginInsert a:beginInsert", ""},
        {"sync on the selected item", Enter(CMapView::ModeSync), selectB, {120, 120}, {}, {120, 120}, "b:syncAt",
         "b"},
        {"sync on an unselected item selects it", Enter(CMapView::ModeSync), none, {120, 120}, {}, {120, 120}, "",
         "b"},
    };
    for (const Case& c : cases) {
        // The selection is emptied before the items are overwritten. The assignments that follow
        // replace the state of the objects the view already holds, so the pointers stay valid and
        // no case inherits flags such as draggable or hasEnd from the one before.
        a->SetSelected(false);
        b->SetSelected(false);
        view.ClearSelection();
        *a = RecordingItem("a", {50, 50, 150, 150}, &log);
        *b = RecordingItem("b", {100, 100, 200, 200}, &log);
        c.setUp(*a, *b);
        // The flag set by setUp is taken off again first, since toggling an item that is already
        // selected would deselect it.
        if (b->IsSelected()) {
            b->SetSelected(false);
            view.ToggleItemSelection(b);
        }
        c.enter(view);
        // Read before the press, so that the last check notices a gesture that leaves the view in
        // another mode.
        const int mode = view.GetToolMode();
        // Calls made by the setup or by entering the mode are not part of the gesture.
        log.clear();
        QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, c.press);
        for (const QPoint& p : c.moves)
            QTest::mouseMove(&view, p);
        QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, c.release);
        EXPECT_EQ(Join(log), c.calls) << c.name;
        EXPECT_EQ(Selected(), c.selectedAfter) << c.name;
        EXPECT_FALSE(view.IsActionRunning()) << c.name;
        EXPECT_EQ(view.GetToolMode(), mode) << c.name;
    }
}

TEST_F(ToolModes, CtrlRectangleTogglesAndCtrlClickTogglesTheTopItem)
{
    a->inside = true;
    b->inside = true;
    // With a selected beforehand, a rectangle round both items must turn a off and b on. A
    // rectangle that replaced the selection would give both items, so "b" tells the two apart.
    view.ToggleItemSelection(a);
    QTest::mousePress(&view, Qt::LeftButton, Qt::ControlModifier, QPoint(10, 10));
    QTest::mouseMove(&view, QPoint(250, 250));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::ControlModifier, QPoint(250, 250));
    EXPECT_EQ(Selected(), "b");

    // b is selected and on top at this point, so the toggle takes it off and nothing is left.
    QTest::mouseClick(&view, Qt::LeftButton, Qt::ControlModifier, QPoint(120, 120));
    EXPECT_EQ(Selected(), "");
    // Both selected, a plain click on the common spot: the top one alone.
    view.ToggleItemSelection(a);
    view.ToggleItemSelection(b);
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(120, 120));
    EXPECT_EQ(Selected(), "b");
}

TEST_F(ToolModes, RemovingTheDraggedItemCancelsTheDragFirst)
{
    b->draggable = true;
    bool destroyed = false;
    // b can't be read once it is removed, so its destruction is seen through a flag that outlives
    // it.
    b->destroyed = &destroyed;
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(120, 120));
    // 10 px is well over the drag threshold, so the view is now in the drag's own mode.
    QTest::mouseMove(&view, QPoint(130, 130));
    ASSERT_EQ(view.GetToolMode(), CMapView::ModeDrag);
    log.clear();
    EXPECT_TRUE(view.RemoveItem(b, true)); // an undo while the mouse is held
    // Exactly one call: the drag is cancelled and b:endDrag must not appear.
    EXPECT_EQ(Join(log), "b:cancelDrag");
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(view.IsActionRunning());
    // The button comes up after its action is gone. This late release must do nothing, and the
    // view is back in the mode it had before the drag.
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(130, 130));
    EXPECT_EQ(view.GetToolMode(), CMapView::ModeSelect);

    // A link whose source goes: the end point of its object must not stay.
    RecordingItem* c = Add("c", {100, 100, 200, 200});
    c->hasEnd = true;
    view.EnterMode(CMapView::ModeLink);
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(120, 120));
    QTest::mouseMove(&view, QPoint(60, 60));
    ASSERT_EQ(view.GetTools().Current().GetLinkSource(), c);
    // The link end is an address inside c, so it would dangle if the view kept it after c is
    // destroyed. That is why it must be null after the removal.
    ASSERT_EQ(view.GetTools().Current().GetLinkEnd(), &c->end);
    EXPECT_TRUE(view.RemoveItem(c, true));
    EXPECT_FALSE(view.IsActionRunning());
    EXPECT_EQ(view.GetTools().Current().GetLinkEnd(), nullptr);
    // Unlike ModeDrag, ModeLink was entered by the caller, so cancelling the link does not leave
    // it.
    EXPECT_EQ(view.GetToolMode(), CMapView::ModeLink);
}

TEST_F(ToolModes, LosingTheFocusOrEscapeCancelsTheAction)
{
    b->draggable = true;
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(120, 120));
    QTest::mouseMove(&view, QPoint(130, 130));
    ASSERT_TRUE(view.IsActionRunning());
    log.clear();
    // The event is sent straight to the view, so the test doesn't depend on the window system
    // really moving the focus.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(&view, &out);
    EXPECT_EQ(Join(log), "b:cancelDrag");
    EXPECT_FALSE(view.IsActionRunning());
    // Brings the held button up again, so that the zoom below starts from a fresh press.
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(130, 130));

    view.EnterMode(CMapView::ModeZoom);
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QTest::mouseMove(&view, QPoint(80, 80));
    ASSERT_TRUE(view.IsActionRunning());
    // Escape works in two steps: while an action runs it ends only that action and keeps the mode.
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(view.IsActionRunning());
    EXPECT_EQ(view.GetToolMode(), CMapView::ModeZoom);
    QTest::keyClick(&view, Qt::Key_Escape); // no action: back to Select
    EXPECT_EQ(view.GetToolMode(), CMapView::ModeSelect);
}

TEST_F(ToolModes, RightButtonHeldStillRecallsTheLastTool)
{
    view.EnterMode(CMapView::ModeMove);
    view.EnterMode(CMapView::ModeSelect);
    // Going back to Select keeps the mode that was left as the remembered one, and this is what
    // the held right button brings back.
    ASSERT_EQ(view.GetRememberedMode(), CMapView::ModeMove);
    QTest::mousePress(&view, Qt::RightButton, Qt::NoModifier, QPoint(300, 50));
    EXPECT_EQ(view.GetTools().RightButton().GetState(), CMapView::RightWaitRecall);
    EXPECT_TRUE(view.GetTools().RightButton().GetTimer().isActive());
    EXPECT_EQ(view.GetTools().RightButton().GetTimer().interval(), 1000);
    // Runs the event loop until the recall timer has fired. The 10 s limit is far above the 1000
    // ms interval, so a slow machine doesn't fail the test.
    QTRY_COMPARE_WITH_TIMEOUT(view.GetToolMode(), int(CMapView::ModeMove), 10000);
    EXPECT_FALSE(view.IsActionRunning());
    log.clear();
    // The release that ends a recall is used up: it neither asks for the menu nor returns to
    // Select, as a short right click would.
    QTest::mouseRelease(&view, Qt::RightButton, Qt::NoModifier, QPoint(300, 50));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(view.GetToolMode(), CMapView::ModeMove);

    // Moving more than 2 pixels first: no recall, and (gestures off) nothing.
    view.EnterMode(CMapView::ModeSelect);
    QTest::mousePress(&view, Qt::RightButton, Qt::NoModifier, QPoint(300, 50));
    QTest::mouseMove(&view, QPoint(303, 50));
    EXPECT_FALSE(view.GetTools().RightButton().GetTimer().isActive());
    EXPECT_EQ(view.GetTools().RightButton().GetState(), CMapView::RightIdle);
    QTest::mouseRelease(&view, Qt::RightButton, Qt::NoModifier, QPoint(303, 50));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(view.GetToolMode(), CMapView::ModeSelect);
}

TEST_F(ToolModes, ShortRightClickSelectsThenAsksForTheMenuOrReturnsToSelect)
{
    // The click is released at once, long before the recall timer could fire. It selects the top
    // item first, so the menu applies to what lies under the pointer.
    QTest::mouseClick(&view, Qt::RightButton, Qt::NoModifier, QPoint(120, 120));
    EXPECT_EQ(Selected(), "b");
    EXPECT_EQ(Join(log), "menu 120,120");

    // In another mode a short right click returns to Select, with no menu.
    log.clear();
    view.EnterMode(CMapView::ModeErase);
    QTest::mouseClick(&view, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(view.GetToolMode(), CMapView::ModeSelect);
    EXPECT_TRUE(log.empty());

    // Remembered Erase now, but released before the second: the menu.
    ASSERT_EQ(view.GetRememberedMode(), CMapView::ModeErase);
    QTest::mouseClick(&view, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(Join(log), "menu 10,10");
    EXPECT_EQ(view.GetToolMode(), CMapView::ModeSelect);
}

TEST_F(ToolModes, StencilIsDrivenInProtocolOrder)
{
    auto stencil = std::make_unique<FakeStencil>(&log);
    // The view takes the stencil over, so this pointer is valid only as long as the view keeps it.
    FakeStencil* s = stencil.get();
    view.SetStencil(std::move(stencil));
    EXPECT_EQ(view.GetToolMode(), CMapView::ModeStencil);
    EXPECT_EQ(view.GetCursorId(), 148);
    log.clear();
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));
    QTest::mouseMove(&view, QPoint(30, 40));
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(30, 40)); // ignored while drawing
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    QTest::keyClick(&view, Qt::Key_Backspace);
    QTest::mouseClick(&view, Qt::RightButton, Qt::NoModifier, QPoint(30, 40));
    // Drawing starts with the first press, and the host's two calls enclose the stencil's. The
    // second press leaves no entry, but its release does, as "up 30,40". The right click gives
    // finish before stop, and no menu is asked for.
    EXPECT_EQ(Join(log), "onBeginDrawing begin 10,20 up 10,20 move 30,40 up 30,40 removeLast finish stop "
                         "onEndDrawing");
    EXPECT_FALSE(view.IsDrawingRunning());
    EXPECT_TRUE(s->IsIdle());
    EXPECT_EQ(view.GetToolMode(), CMapView::ModeStencil);

    // A stencil that refuses to begin is finished at once; Escape stops one.
    log.clear();
    s->beginResult = false;
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    // There is no "up 50,50": the drawing is already over when the button comes up, so the release
    // doesn't reach the stencil.
    EXPECT_EQ(Join(log), "onBeginDrawing begin 50,50 finish stop onEndDrawing");
    s->beginResult = true;
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    log.clear();
    QTest::keyClick(&view, Qt::Key_Escape);
    // Escape stops without finish, unlike the right click above, but the host is still told that
    // drawing has ended.
    EXPECT_EQ(Join(log), "stop onEndDrawing");

    // The middle button pans while drawing.
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    view.EnterMode(CMapView::ModeSelect);
    EXPECT_EQ(view.GetRememberedMode(), CMapView::ModeStencil);
}

TEST_F(ToolModes, MapSelectCyclesThroughOverlappingSheets)
{
    // Three outlines whose left edges run through x = 100 (longitude 100/128 - 200/128).
    auto square = [&](const std::string& name, int left, int top) {
        // Pixels become degrees through the server's present position, so 100 px are 100/128 =
        // 0.78125 degrees. The corners are listed as latitude, then longitude, and run round the
        // square from the north-west.
        const double w = server.LongitudeAt(left);
        const double e = server.LongitudeAt(left + 100);
        const double n = server.LatitudeAt(top);
        const double s = server.LatitudeAt(top + 100);
        return std::make_unique<FakeSheetline>(name, std::vector<std::pair<double, double>>{{n, w}, {n, e}, {s, e}, {s, w}});
    };
    view.AddSheetline(square("one", 100, 20));
    view.AddSheetline(square("two", 100, 40));
    view.AddSheetline(square("three", 100, 60));
    view.AddSheetline(square("far", 300, 200));
    view.ShowSheetlines(true);
    view.EnterMode(CMapView::ModeMapSelect);
    auto highlighted = [&] {
        Sheetline* s = view.GetHighlightedSheetline();
        return s ? static_cast<FakeSheetline*>(s)->Name() : std::string("none");
    };
    std::string order;
    // The click at (101,100) is 1 px from the left edges at x = 100, which cover y from 20 to 120,
    // 40 to 140 and 60 to 160, so it meets three sheets. The last one added comes first, and the
    // fourth click shows that the cycle starts over.
    for (int i = 0; i < 4; ++i) {
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(101, 100));
        order += highlighted() + " ";
    }
    EXPECT_EQ(order, "three two one three ");
    // No outline runs near this point, so the highlight is cleared. Tab then has nothing to go on
    // from and starts at the first sheet.
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(250, 150));
    EXPECT_EQ(highlighted(), "none");

    // Tab steps through all outlines, Enter and a double click open the highlighted one.
    QTest::keyClick(&view, Qt::Key_Tab);
    EXPECT_EQ(highlighted(), "one");
    // Stepping back from the first sheet wraps round to the last one added.
    QTest::keyClick(&view, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(highlighted(), "far");
    log.clear();
    QTest::keyClick(&view, Qt::Key_Return);
    // This point is on no outline at all: a double click opens the highlighted sheet wherever it
    // falls.
    QTest::mouseDClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(Join(log), "activate far activate far");
}

TEST_F(ToolModes, CtrlShiftOverALinkOpensItWithAClick)
{
    a->hasLink = true;
    // Key events carry no position, so the pointer has to be over the item before the keys go
    // down.
    QTest::mouseMove(&view, QPoint(60, 60)); // over a only
    QTest::keyPress(&view, Qt::Key_Control);
    EXPECT_EQ(view.GetKeyHoverState(), 0);
    QTest::keyPress(&view, Qt::Key_Shift, Qt::ControlModifier);
    // The states seen in this test are 0 while the two keys are not both down, 1 with both down
    // and no link under the pointer, and 2 with both down over a link.
    EXPECT_EQ(view.GetKeyHoverState(), 2);
    EXPECT_EQ(view.GetCursorId(), CMapView::CursorKeyHoverLink);
    // Over b, which has no link (QTest moves carry no modifiers: send one that does).
    QMouseEvent move(QEvent::MouseMove, QPointF(180, 180), QPointF(view.mapToGlobal(QPoint(180, 180))), Qt::NoButton,
                     Qt::NoButton, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::sendEvent(&view, &move);
    EXPECT_EQ(view.GetKeyHoverState(), 1);
    EXPECT_EQ(view.GetCursorId(), CMapView::CursorKeyHover);

    log.clear();
    // At (120,120) b is on top but has no link, so the search must go on to a below it. The click
    // opens the link and neither selects an item nor starts an action.
    QTest::mouseClick(&view, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, QPoint(120, 120));
    EXPECT_EQ(Join(log), "link a");
    EXPECT_FALSE(view.IsActionRunning());
    EXPECT_EQ(Selected(), "");
    // The right release after a press in key hover is swallowed.
    QTest::mouseClick(&view, Qt::RightButton, Qt::ControlModifier | Qt::ShiftModifier, QPoint(120, 120));
    // The log was not cleared, so the unchanged text shows that the right click added no menu
    // request.
    EXPECT_EQ(Join(log), "link a");

    // Ctrl is still down here. Letting go of one of the two keys is enough to end the hover state.
    QTest::keyRelease(&view, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(view.GetKeyHoverState(), 0);
    EXPECT_EQ(view.GetCursorId(), CMapView::CursorDefault);
    QTest::keyRelease(&view, Qt::Key_Control, Qt::ControlModifier);
}

TEST_F(ToolModes, KeysStandForMouseButtons)
{
    // Ctrl+Q is the left button; Q pressed while Ctrl is held presses it.
    view.SetMouseButtonKey(CMapView::LeftButton, (std::uint32_t{0x08} << 16) | 'Q');
    // The key is in the low 16 bits and the modifier bits lie above them: Ctrl+Q is 0x080000 |
    // 0x51 = 0x080051. A plain 'M' has no modifier bits.
    view.SetMouseButtonKey(CMapView::MiddleButton, 'M');
    // The key press takes the place of a button press at the pointer, so the pointer is put on b
    // first.
    QTest::mouseMove(&view, QPoint(120, 120));
    QTest::keyPress(&view, Qt::Key_Q);
    EXPECT_FALSE(view.IsActionRunning());
    QTest::keyRelease(&view, Qt::Key_Q);
    QTest::keyPress(&view, Qt::Key_Control);
    QTest::keyPress(&view, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(view.IsActionRunning());
    // Held down, the key repeats; the press does not.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier, QString(), true);
    QApplication::sendEvent(&view, &repeat);
    EXPECT_TRUE(view.IsActionRunning());
    QTest::keyRelease(&view, Qt::Key_Q, Qt::ControlModifier);
    QTest::keyRelease(&view, Qt::Key_Control);
    // With the keys up again the press has become a whole click at (120,120), which selects the
    // top item.
    EXPECT_FALSE(view.IsActionRunning());
    EXPECT_EQ(Selected(), "b");

    // M pans like the middle button.
    const double before = server.LongitudeAt(200);
    QTest::keyPress(&view, Qt::Key_M);
    EXPECT_EQ(view.GetToolMode(), CMapView::ModeMove);
    QTest::mouseMove(&view, QPoint(100, 120));
    QTest::keyRelease(&view, Qt::Key_M);
    EXPECT_EQ(view.GetToolMode(), CMapView::ModeSelect);
    // The pointer went from x = 120 to 100, so the map moved 20 px to the left. Pixel 200 now
    // shows what was at 220, which is 20/128 = 0.15625 degrees further east.
    EXPECT_DOUBLE_EQ(server.LongitudeAt(200), before + 20.0 / 128.0);
}

} // namespace
