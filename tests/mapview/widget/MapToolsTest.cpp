// The map view's tools, one by one: the command table answers each mode with
// its own tool, and every editing tool, driven with the mouse on real track
// items over a linear map, asks the recording document for its one command.

#include "support/mapview/draw/LinearMapServer.h"
#include "support/mapview/draw/RecordingDocCtrl.h"

#include "app/commands/CommandHandlers.h"
#include "app/commands/CommandIds.h"
#include "geo/model/Track.h"
#include "mapview/draw/MapTrackItem.h"
#include "mapview/widget/MapView.h"
#include "mapview/widget/tools/MapTool.h"
#include "mapview/widget/tools/MapToolSet.h"
#include "mapview/widget/tools/MapToolTable.h"
#include "mapview/widget/tools/ZoomTool.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each row of the table is checked twice: on the tool object that Find returns, and through the
// view, whose cursor must match once that mode is set. Of the listed modes, only ModeSelect and
// ModeRightButton expect IsRemembered to be false.
TEST(MapToolTable, EachModeHasItsToolWithItsCursorAndMemory)
{
    struct Case {
        int mode;
        int idleCursor;
        bool remembered;
    };
    const Case cases[] = {
        {CMapView::ModeSelect, CMapView::CursorDefault, false},
        {CMapView::ModeMove, CMapView::CursorMove, true},
        {CMapView::ModeZoom, CMapView::CursorZoom, true},
        {CMapView::ModeRectSelect, CMapView::CursorDefault, true},
        {CMapView::ModeDrag, CMapView::CursorDefault, true},
        {CMapView::ModeStencil, CMapView::CursorDefault, true},
        {CMapView::ModeErase, CMapView::CursorErase, true},
        {CMapView::ModeSplit, CMapView::CursorSplit, true},
        {CMapView::ModeLink, CMapView::CursorLink, true},
        {CMapView::ModeLinkDrag, CMapView::CursorDefault, true},
        {CMapView::ModeBranch, CMapView::CursorBranch, true},
        {CMapView::ModeBranchDrag, CMapView::CursorDefault, true},
        {CMapView::ModeInsert, CMapView::CursorInsert, true},
        {CMapView::ModeInsertDrag, CMapView::CursorDefault, true},
        {CMapView::ModeSync, CMapView::CursorSync, true},
        {CMapView::ModeMapSelect, CMapView::CursorMapSelect, true},
        {CMapView::ModeRightButton, CMapView::CursorDefault, false},
    };
    CMapView view;
    // This set is built apart from the view, so the checks on Find read the tools directly, while
    // SetToolMode and GetCursorId below go through the view's own state.
    CMapToolSet tools(view, MapToolRows());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CMapTool& tool = tools.Find(c.mode);
        EXPECT_EQ(tool.GetMode(), c.mode);
        EXPECT_EQ(tool.GetCursor(view), c.idleCursor);
        EXPECT_EQ(tool.IsRemembered(), c.remembered);
        // The view shows the tool's cursor once in the mode.
        view.SetToolMode(c.mode);
        view.UpdateCursor();
        EXPECT_EQ(view.GetCursorId(), c.idleCursor);
    }
    // An id no row names starts nothing with a click.
    EXPECT_EQ(tools.Find(99).GetMode(), -1);
}

// A tool's mode is the id of the row that made it: the zoom tool under a row
// of its own is another mode, entered by that row's command, and its drag
// runs (and keeps that command checked) in that mode.
TEST(MapToolTable, AToolTakesTheModeOfItsRow)
{
    // The id and the command must differ from those of the existing rows; otherwise the checks
    // below could not tell the added row from the zoom row.
    constexpr int kOtherZoom = 60;
    constexpr unsigned kCommand = 0xA060;
    // A copy of the standard rows, so that one can be appended for this test alone. Declared
    // before the view and the tool set, it outlives both.
    std::vector<MapToolRow> rows(MapToolRows().begin(), MapToolRows().end());
    rows.push_back({kOtherZoom, &MakeMapTool<CZoomTool>, kCommand});
    LinearMapServer server{Rect{0, 0, 400, 300}};
    CMapView view(nullptr, rows);
    view.SetMapServer(&server);
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    CMapToolSet tools(view, rows);
    // Both rows lead to a CZoomTool, so the mode has to come from the row: 60 for the added one,
    // ModeZoom for the standard one.
    EXPECT_EQ(tools.Find(kOtherZoom).GetMode(), kOtherZoom);
    EXPECT_EQ(tools.Find(CMapView::ModeZoom).GetMode(), CMapView::ModeZoom);

    ASSERT_TRUE(view.RunModeCommand(kCommand));
    EXPECT_EQ(view.GetToolMode(), kOtherZoom);
    EXPECT_EQ(view.GetCursorId(), CMapView::CursorZoom);
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseMove(&view, QPoint(200, 200));
    // The state is read between press and release, while the drag is still running; after the
    // release only the mode is left to check.
    ASSERT_TRUE(view.IsActionRunning());
    EXPECT_EQ(view.GetToolMode(), kOtherZoom);
    DocCommandState own;
    DocCommandState zoom;
    ASSERT_TRUE(view.UpdateModeCommand(kCommand, own));
    ASSERT_TRUE(view.UpdateModeCommand(CmdId::MapModeZoom, zoom));
    // Two commands share one tool class here, so a checked state derived from the class instead of
    // the mode would tick both.
    EXPECT_TRUE(own.checked);
    EXPECT_FALSE(zoom.checked);
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
    EXPECT_FALSE(view.IsActionRunning());
    EXPECT_EQ(view.GetToolMode(), kOtherZoom);
}

// Two tracks of six points 50 pixels apart from x = 100: the selected one on
// row 150, the other on row 250, in the project of a recording document.
class EditTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tracks come first because the items made below hold pointers to them.
        first = AddTrack(L"A", 150);
        second = AddTrack(L"B", 250);
        view.SetMapServer(&server);
        view.resize(800, 500);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        // Inserted in reverse, so that the item of the first track ends up last in the list. Both
        // the selection below and the reset after each case reach it with back().
        for (Track* t : {second, first}) {
            auto* item = new CMapTrackItem(&doc, t);
            // An empty reporter swallows the router's failure messages, so they cannot disturb a
            // test.
            item->GetLegRouter().SetFailureReporter([](const std::wstring&) {});
            ASSERT_TRUE(view.InsertItem(item));
        }
        view.GetItems().back()->SetSelected(true);
    }

    Track* AddTrack(const wchar_t* name, int y)
    {
        auto t = std::make_unique<Track>();
        t->name = name;
        auto segment = std::make_unique<TrkSeg>();
        // Positions are derived from pixels through the server, giving x = 100, 150, 200, 250, 300
        // and 350. The mouse positions in the cases rely on these: x = 200 is the third point, 225
        // the middle of a leg and 350 the end.
        for (int i = 0; i < 6; ++i) {
            auto p = std::make_unique<Waypoint>();
            p->lon = server.LongitudeAt(100 + 50 * i);
            p->lat = server.LatitudeAt(y);
            segment->Append(std::move(p));
        }
        t->Append(std::move(segment));
        // The pointer is taken before the move, which leaves t empty. It stays usable because the
        // project then owns the track.
        Track* raw = t.get();
        doc.project.tracks.Append(std::move(t));
        return raw;
    }

    // Joins the recorded names in call order with single spaces, as in "SplitItem SelectItem";
    // with no calls the result is empty.
    std::string Calls() const
    {
        std::string names;
        for (const RecordingDocCtrl::Call& call : doc.calls)
            names += (names.empty() ? "" : " ") + call.name;
        return names;
    }

    // Members are destroyed in reverse order, so the view goes before the server and the document
    // that it and its items point to.
    LinearMapServer server{Rect{0, 0, 800, 500}};
    RecordingDocCtrl doc;
    Track* first = nullptr;
    Track* second = nullptr;
    CMapView view;
};

TEST_F(EditTools, EachToolAsksTheDocumentForItsCommand)
{
    struct Case {
        const char* what;
        int mode;
        QPoint press;
        std::vector<QPoint> moves;
        QPoint release;
        std::string calls;
    };
    // The erase rectangle runs from (180, 130) to (270, 170) and so encloses the points at x = 200
    // and 250 of the upper track, hence the plural DeleteItems. Cases with an empty string expect
    // the gesture to reach the document with no command at all.
    const Case cases[] = {
        {"select drags a point", CMapView::ModeSelect, {200, 150}, {{205, 140}, {210, 120}}, {210, 120}, "ReplaceRange"},
        {"erase clicks a point", CMapView::ModeErase, {200, 150}, {}, {200, 150}, "DeleteItem"},
        {"erase drags a rectangle", CMapView::ModeErase, {180, 130}, {{190, 140}, {270, 170}}, {270, 170}, "DeleteItems"},
        {"split clicks a point", CMapView::ModeSplit, {200, 150}, {}, {200, 150}, "SplitItem SelectItem"},
        {"split refuses a click that moved", CMapView::ModeSplit, {200, 150}, {{220, 150}}, {220, 150}, ""},
        {"insert drags from a leg", CMapView::ModeInsert, {225, 150}, {{225, 140}, {225, 120}}, {225, 120},
         "InsertItems"},
        {"sync clicks a point", CMapView::ModeSync, {200, 150}, {}, {200, 150}, "SelectPoint"},
        {"link drags the end onto the other track", CMapView::ModeLink, {350, 150}, {{340, 170}, {100, 250}},
         {100, 250}, "LinkPoints SelectItem"},
        {"branch drags the end onto a leg of the other track", CMapView::ModeBranch, {350, 150},
         {{340, 170}, {225, 250}}, {225, 250}, "BranchPoints SelectItem"},
        {"move changes nothing", CMapView::ModeMove, {200, 150}, {{250, 200}}, {250, 200}, ""},
        {"zoom changes nothing", CMapView::ModeZoom, {200, 150}, {{250, 200}}, {250, 200}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, the commands of earlier cases would be counted again.
        doc.calls.clear();
        server.SetCenter(server.LongitudeAt(400), server.LatitudeAt(250));
        view.SetToolMode(c.mode);
        QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, c.press);
        for (const QPoint& p : c.moves)
            QTest::mouseMove(&view, p);
        QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, c.release);
        // The whole string is compared, so an extra, missing or reordered command fails the case
        // as well.
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_FALSE(view.IsActionRunning());
        EXPECT_EQ(view.GetToolMode(), c.mode);
        // Puts the view back to select mode with only the upper track's item selected, so that a
        // case does not depend on the selection the previous one left behind.
        view.EnterMode(CMapView::ModeSelect);
        view.ClearSelection();
        view.GetItems().back()->SetSelected(true);
    }
}

} // namespace
