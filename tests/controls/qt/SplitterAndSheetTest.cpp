/*
 * Tests a two-pane splitter and a tabbed property sheet. For the splitter, bar rectangles are
 * first classified as plain numbers; then pane sizes are checked after direct StopTracking calls
 * and after a simulated mouse drag. The end of a drag is announced by a queued signal, so the
 * event loop has to run before a test can see it. For the sheet, one test reopens it on the same
 * profile to find the active page again, and another checks where F1 and Esc go.
 */
#include "DialogTestKit.h"
#include "controls/qt/ResizablePage.h"
#include "controls/qt/SplitterWndEx2.h"
#include "controls/qt/TabPropertySheet.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// One table row: the input rectangle and border flag, then the expected drawn flag, edge and
// rectangle after the call.
struct ClassifyCase {
    const char* what;
    Rect element;
    bool isBorder;
    bool drawn;
    SplitterEdge edge;
    Rect widened;
};

TEST(SplitterWndEx2, ClassifiesBarsAgainstTheBorder)
{
    const Rect client{0, 0, 400, 300};
    // Rectangles are left, top, right, bottom. A bar near the top or left is stretched out to the
    // border: 3 to 10 becomes 0 to 10, and 4 to 11 becomes 0 to 11. Bars in the middle keep their
    // rectangle.
    const ClassifyCase cases[] = {
        {"row bar at the top", {0, 3, 400, 10}, false, true, SplitterEdge::Top, {0, 0, 400, 10}},
        {"row bar at the very top", {0, 0, 400, 7}, false, true, SplitterEdge::Top, {0, 0, 400, 7}},
        {"row bar in the middle", {0, 100, 400, 107}, false, true, SplitterEdge::None, {0, 100, 400, 107}},
        {"row bar at the bottom", {0, 293, 400, 300}, false, true, SplitterEdge::Bottom, {0, 293, 400, 300}},
        {"column bar at the left", {4, 0, 11, 300}, false, true, SplitterEdge::Left, {0, 0, 11, 300}},
        {"column bar at the right", {393, 0, 400, 300}, false, true, SplitterEdge::Right, {393, 0, 400, 300}},
        {"column bar in the middle", {100, 0, 107, 300}, false, true, SplitterEdge::None, {100, 0, 107, 300}},
        {"border is never widened", {0, 0, 400, 7}, true, true, SplitterEdge::None, {0, 0, 400, 7}},
        {"too thin to draw", {0, 0, 400, 4}, false, false, SplitterEdge::None, {0, 0, 400, 4}},
    };
    for (const ClassifyCase& c : cases) {
        // The call changes the rectangle in place, so it gets a copy and the table stays as it is.
        Rect element = c.element;
        // Starts with the opposite of the expected value, so a call that never sets it fails the
        // check.
        bool drawn = !c.drawn;
        const SplitterEdge edge = ClassifySplitterElement(element, client, 7, 7, 2, 2, c.isBorder, drawn);
        EXPECT_EQ(edge, c.edge) << c.what;
        EXPECT_EQ(drawn, c.drawn) << c.what;
        EXPECT_EQ(element, c.widened) << c.what;
    }
}

struct SplitterFixture {
    SplitterFixture() : splitter(Qt::Vertical)
    {
        top = new QWidget;
        bottom = new QWidget;
        // The tests move the bar down to 0, so neither pane may ask for a minimum height.
        top->setMinimumSize(0, 0);
        bottom->setMinimumSize(0, 0);
        splitter.addWidget(top);
        splitter.addWidget(bottom);
        splitter.resize(300, 400);
        splitter.show();
        splitter.SetFirstPaneSize(120);
    }
    CSplitterWndEx2 splitter;
    // Both panes belong to the splitter, which becomes their parent in addWidget and deletes them.
    QWidget* top;
    QWidget* bottom;
};

TEST(SplitterWndEx2, DragEndSnapsToTheTopAndTellsTheParent)
{
    SplitterFixture f;
    EXPECT_EQ(f.splitter.GetFirstPaneSize(), 120);
    QSignalSpy ended(&f.splitter, &CSplitterWndEx2::DragEnded);

    // Ending within 2 x border of the top collapses the upper pane.
    f.splitter.StopTracking(1, 3);
    // 3 snaps to 0 while the 5 used below is kept, so the limit lies between them.
    EXPECT_EQ(f.splitter.GetFirstPaneSize(), 0);
    EXPECT_EQ(ended.count(), 0) << "the end is announced queued";
    ASSERT_TRUE(ended.wait(2000));
    // Taking the entry out empties the spy, so the count at the end covers only the two later
    // calls.
    EXPECT_EQ(ended.takeFirst().at(0).value<CSplitterWndEx2*>(), &f.splitter);

    // Further away, the position is taken as it is; near the bottom nothing snaps.
    f.splitter.StopTracking(1, 5);
    EXPECT_EQ(f.splitter.GetFirstPaneSize(), 5);
    // The lowest position tested leaves 2 pixels below the bar for the lower pane.
    const int lowest = 400 - CSplitterWndEx2::kBarSize - 2;
    f.splitter.StopTracking(1, lowest);
    EXPECT_EQ(f.splitter.GetFirstPaneSize(), lowest);
    ASSERT_TRUE(ended.wait(2000) || ended.count() == 2);
}

TEST(SplitterWndEx2, MouseDragOfTheBarEndsInStopTracking)
{
    SplitterFixture f;
    QSignalSpy ended(&f.splitter, &CSplitterWndEx2::DragEnded);
    QSplitterHandle* handle = f.splitter.handle(1);
    ASSERT_NE(handle, nullptr);
    const QPoint grab = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, grab);
    // A move names no button as changed but lists the left one as held, which makes it part of a
    // drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(grab.x(), grab.y() + 60), handle->mapToGlobal(QPointF(grab)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    // The pane follows the mouse: 120 + 60 = 180.
    EXPECT_EQ(f.splitter.GetFirstPaneSize(), 180);
    // Released 1 pixel below the top of the splitter: snaps to 0.
    const QPoint nearTop = handle->mapFromParent(QPoint(grab.x(), 1 + grab.y()));
    // The grab offset is added so that the bar's top, not the mouse, ends at 1. The point is
    // mapped again because the bar has moved since the press.
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, nearTop);
    EXPECT_EQ(f.splitter.GetFirstPaneSize(), 0);
    EXPECT_TRUE(ended.wait(2000));
}

CResizablePage* MakePage(const wchar_t* caption)
{
    auto* page = new CResizablePage(QSize(200, 120), caption);
    new QLineEdit(page);
    return page;
}

TEST(TabPropertySheet, RemembersTheActivePage)
{
    dialogtest::TempProfile temp;
    ASSERT_TRUE(temp.ok);
    {
        // The inner block destroys the sheet before the profile is read, so the index must have
        // been stored by then.
        CTabPropertySheet sheet(temp.profile);
        sheet.AddPage(MakePage(L"One"));
        sheet.AddPage(MakePage(L"Two"));
        sheet.show();
        EXPECT_EQ(sheet.GetActiveIndex(), 0) << "no stored index opens on page 0";
        sheet.SetActivePage(1);
    }
    // The default of -1 can't be mistaken for a stored page.
    EXPECT_EQ(ProfileGetInt(temp.profile, CTabPropertySheet::ProfileSection, CTabPropertySheet::ActivePageKey, -1),
              1);
    CTabPropertySheet again(temp.profile);
    again.AddPage(MakePage(L"One"));
    again.AddPage(MakePage(L"Two"));
    again.show();
    EXPECT_EQ(again.GetActiveIndex(), 1);
}

// A parent that records help requests.
class HelpParent : public QWidget {
public:
    // The accepted flag carries the answer back to the sender, and returning true ends the
    // handling here.
    bool event(QEvent* event) override
    {
        if (event->type() == HelpRequestEventType()) {
            ++requests;
            event->setAccepted(answer);
            return true;
        }
        return QWidget::event(event);
    }
    int requests = 0;
    bool answer = true;
};

TEST(TabPropertySheet, PassesF1ToItsParentAndKeepsEscInThePane)
{
    dialogtest::TempProfile temp;
    QMainWindow main;
    main.show();
    HelpParent parent;
    auto* sheet = new CTabPropertySheet(temp.profile, &parent);
    // Makes the sheet a pane inside its parent instead of a window of its own. This comes before
    // show, because changing the flags hides a widget.
    sheet->setWindowFlags(Qt::Widget);
    CResizablePage* page = MakePage(L"One");
    sheet->AddPage(page);
    parent.show();
    sheet->show();
    auto* edit = page->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);

    QTest::keyClick(edit, Qt::Key_F1);
    EXPECT_EQ(parent.requests, 1);

    // Esc gives the focus away instead of closing the sheet.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_TRUE(sheet->isVisible());
}

} // namespace
