// Editing a route on the map with the mouse: each change is one document
// command that one Undo takes back. The plain world view at 1:50,000,000 and
// zoom factor 3 (about 50 km a pixel) in 1000 x 500 pixels.
#include "app/commands/CommandIds.h"
#include "app/doc/AppDoc.h"
#include "mapview/draw/MapItem.h"
#include "ui/frame/RouteMapView.h"
#include "ProgramRun.h"

#include "app/core/Cmd.h"
#include "filters/gpx/FilterGPX.h"
#include "geo/model/Route.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// Three points 20 degrees apart on the equator (about 44 pixels), the middle
// one with a name, an elevation and a time that a drag must keep; the fourth
// lies exactly on the third.
const char* const kRouteGpx = R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">
<rte><name>R</name>
<rtept lat="0" lon="0"><name>A</name></rtept>
<rtept lat="0" lon="20"><ele>123.5</ele><time>2020-05-01T10:00:00Z</time><name>B</name></rtept>
<rtept lat="0" lon="40"><name>C</name></rtept>
<rtept lat="0" lon="40"><name>D</name></rtept>
</rte>
</gpx>
)";

// Drives a real map view with simulated mouse events and checks what the gestures do to the route
// in the document. Start builds the document, then the view, then loads the four-point route and
// selects it, because the tools act on a selected route. The tests turn positions into pixels with
// PixelOf, press, move and release there, and read the result straight from the route pointer kept
// by Start. In the table tests an undo puts the route back and the selection is restored before
// the next case, so the cases do not build on one another.
class MapEdit : public uitest::ProgramRun<> {
protected:
    void Start() override
    {
        // ASSERT macros return just from the function they stand in. The wrapper notices a fatal
        // failure inside StartDocument and ends Start too, before doc and profile are
        // dereferenced.
        ASSERT_NO_FATAL_FAILURE(StartDocument());
        view = std::make_unique<CRouteMapView>(*doc, *profile);
        doc->OnNewDocument();
        // Projection, scale and centre are fixed here so that pixel distances in the tests hold.
        // With longitude 20 in the middle of 1000 pixels, point B lies near x 500, A about 44
        // pixels to its left, C and D about 44 to its right.
        ASSERT_TRUE(view->GetWorldServer().SetProjection(nullptr, -180.0, 180.0, -90.0, 90.0));
        ASSERT_TRUE(view->GetWorldServer().SetScale(50000000, 3.0));
        ASSERT_TRUE(view->GetWorldServer().SetCenter(20.0, 0.0));
        view->resize(1000, 500);
        view->show();
        // Mouse events need a laid out and exposed window, so the test waits for it before it
        // loads anything.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        ASSERT_NO_FATAL_FAILURE(OpenGpx(kRouteGpx));
        ASSERT_EQ(doc->GetProject().routes.size(), 1u);
        // Kept for the whole test. The edits and undos change the points inside this route, and
        // even erasing its last point leaves the route in the project.
        route = doc->GetProject().routes[0];
        CMapItem* item = view->FindMapItem(MetaItem::OfRoute(route));
        ASSERT_NE(item, nullptr);
        Map().ToggleItemSelection(item);
        ASSERT_TRUE(item->IsSelected());
    }
    void Stop() override
    {
        // The view was built on *doc and *profile, so it goes before the base class takes its turn
        // at cleaning up.
        view.reset();
        ProgramRun::Stop();
    }

    CRouteMapCanvas& Map() { return view->GetMap(); }
    // Asks the map for its current server at each call. There is no null check, so it must not be
    // called before Start has set up the view.
    IMapServer& Server() { return *Map().GetMapServer(); }

    // Gives the widget pixel of a position. It returns a value, and gtest allows fatal assertions
    // just in functions returning void, hence EXPECT_TRUE: after a failed conversion the test goes
    // on with a meaningless pixel but is already marked as failed.
    QPoint PixelOf(double longitude, double latitude)
    {
        Point p;
        EXPECT_TRUE(Server().GeoToPixelPt(longitude, latitude, &p, false));
        return QPoint(p.x, p.y);
    }


    // Joins the point names in route order. As the loaded names are single letters, one string
    // shows both which points are left and their order: "ACD" means that B is gone.
    std::wstring Names() const
    {
        std::wstring names;
        for (const Waypoint* p : *route)
            names += p->name;
        return names;
    }

    std::unique_ptr<CRouteMapView> view;
    Route* route = nullptr;
};

TEST_F(MapEdit, DraggingARoutePointMovesOnlyItsPositionAsOneUndoableStep)
{
    struct Case {
        const char* what;
        double longitude; // of the pressed point
        std::size_t moved;
    };
    const Case cases[] = {
        {"a lone point", 20.0, 1},
        {"two points under the cursor: the higher index", 40.0, 3},
    };
    ASSERT_EQ((*route)[1]->elevation, 123.5);
    ASSERT_TRUE((*route)[1]->HasTime());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken before the press, as the reference for what the drag must leave alone: the name,
        // elevation and time of each point and the position of the points that were not dragged.
        const Route before(*route);
        const QPoint from = PixelOf(c.longitude, 0.0);
        // 30 pixels right and 40 up, so longitude and latitude both change and a drag that handles
        // one axis alone is caught.
        const QPoint to = from + QPoint(30, -40);
        QTest::mousePress(&Map(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(&Map(), from + QPoint(15, -20));
        QTest::mouseMove(&Map(), to);
        // Nothing changes in the project during the drag.
        EXPECT_EQ((*route)[c.moved]->lon, c.longitude);
        QTest::mouseRelease(&Map(), Qt::LeftButton, Qt::NoModifier, to);

        // The point count is checked first because the loop below uses the same index for the
        // route and for its earlier copy.
        ASSERT_EQ(route->size(), before.size());
        double longitude = 0.0;
        double latitude = 0.0;
        // The expected position is computed back from the release pixel. PixelOf yields whole
        // pixels, so adding degrees to the start longitude would not give the exact result.
        ASSERT_TRUE(Server().PixelToGeo(to.x(), to.y(), &longitude, &latitude, true));
        for (std::size_t i = 0; i < route->size(); ++i) {
            const Waypoint& now = *(*route)[i];
            const Waypoint& was = *before[i];
            EXPECT_EQ(now.name, was.name) << i;
            EXPECT_EQ(now.elevation, was.elevation) << i;
            EXPECT_EQ(now.time, was.time) << i;
            if (i == c.moved) {
                EXPECT_NEAR(now.lon, longitude, 1e-9);
                EXPECT_NEAR(now.lat, latitude, 1e-9);
                // Guards against a drag that did nothing: the points start at latitude 0, and 40
                // pixels up is far more than one degree at this scale.
                EXPECT_GT(now.lat, 1.0);
            } else {
                EXPECT_EQ(now.lon, was.lon) << i;
                EXPECT_EQ(now.lat, was.lat) << i;
            }
        }
        EXPECT_EQ(UndoNames(), std::vector<std::wstring>{L"Change Routepoint"});
        doc->OnEditUndo();
        // Undo must restore the position exactly, so these are comparisons without a tolerance.
        // The empty undo list after it shows that the drag left a single step.
        EXPECT_EQ((*route)[c.moved]->lon, c.longitude);
        EXPECT_EQ((*route)[c.moved]->lat, 0.0);
        EXPECT_TRUE(UndoNames().empty());
        CMapItem* item = view->FindMapItem(MetaItem::OfRoute(route));
        ASSERT_NE(item, nullptr);
        // The next case needs a selected route. The call toggles, so without this check it would
        // deselect a route that is still selected.
        if (!item->IsSelected())
            Map().ToggleItemSelection(item);
    }
}

TEST_F(MapEdit, ErasingRoutePointsIsOneUndoableStep)
{
    struct Case {
        const char* what;
        double fromLongitude, toLongitude; // equal: a click
        const wchar_t* left;
    };
    const Case cases[] = {
        {"a click on a lone point", 20.0, 20.0, L"ACD"},
        {"a click on two points: the higher index", 40.0, 40.0, L"ABC"},
        {"a rectangle over three points", 10.0, 45.0, L"A"},
        {"a rectangle over every point: the route stays, empty", -10.0, 50.0, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(view->OnCmdMsg(CmdId::MapModeErase));
        DocCommandState state;
        ASSERT_TRUE(view->OnUpdateCmdUI(CmdId::MapModeErase, state));
        EXPECT_TRUE(state.radio && state.checked);
        // Exact comparison of doubles is fine here, since a click case has the same literal in
        // both columns.
        const bool click = c.fromLongitude == c.toLongitude;
        if (click) {
            QTest::mouseClick(&Map(), Qt::LeftButton, Qt::NoModifier, PixelOf(c.fromLongitude, 0.0));
        } else {
            // The corners lie 30 pixels above and below the equator, so the points fall well
            // inside the rectangle and not on its edge. From longitude 10 to 45 it holds B, C and
            // D; A at 0 is about 22 pixels outside.
            const QPoint from = PixelOf(c.fromLongitude, 0.0) + QPoint(0, -30);
            const QPoint to = PixelOf(c.toLongitude, 0.0) + QPoint(0, 30);
            QTest::mousePress(&Map(), Qt::LeftButton, Qt::NoModifier, from);
            QTest::mouseMove(&Map(), (from + to) / 2);
            QTest::mouseMove(&Map(), to);
            QTest::mouseRelease(&Map(), Qt::LeftButton, Qt::NoModifier, to);
        }
        ASSERT_EQ(doc->GetProject().routes.size(), 1u);
        EXPECT_EQ(Names(), c.left);
        const std::vector<std::wstring> undo = UndoNames();
        // Three or four points erased by one rectangle still make one step, and the single undo
        // below must bring them back in their old order.
        ASSERT_EQ(undo.size(), 1u);
        doc->OnEditUndo();
        EXPECT_EQ(Names(), L"ABCD");
        CMapItem* item = view->FindMapItem(MetaItem::OfRoute(route));
        ASSERT_NE(item, nullptr);
        if (!item->IsSelected())
            Map().ToggleItemSelection(item);
    }
}

TEST_F(MapEdit, InsertingOnALegAddsOneNamedPointWhereTheMouseIsReleased)
{
    struct Case {
        const char* what;
        const wchar_t* firstName; // given to the first point beforehand
        const wchar_t* inserted;
    };
    const Case cases[] = {
        {"named after the point count", L"A", L"W004"},
        {"counted up past a taken name", L"W004", L"W005"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        (*route)[0]->name = c.firstName;
        ASSERT_TRUE(view->OnCmdMsg(CmdId::MapModeInsert));
        DocCommandState state;
        ASSERT_TRUE(view->OnUpdateCmdUI(CmdId::MapModeInsert, state));
        EXPECT_TRUE(state.radio && state.checked);
        // Halfway between A and B, about 22 pixels from either, so the press meets the leg and not
        // a point.
        const QPoint from = PixelOf(10.0, 0.0); // on the leg A-B
        const QPoint to = from + QPoint(0, -40);
        QTest::mousePress(&Map(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(&Map(), from + QPoint(0, -20));
        QTest::mouseMove(&Map(), to);
        EXPECT_EQ(route->size(), 4u); // nothing changes during the drag
        QTest::mouseRelease(&Map(), Qt::LeftButton, Qt::NoModifier, to);

        ASSERT_EQ(route->size(), 5u);
        // The new point goes between A at index 0 and B, which moves on to index 2. The reference
        // is read before the undo below, which takes this point out of the route again.
        const Waypoint& point = *(*route)[1];
        EXPECT_EQ(point.name, c.inserted);
        double longitude = 0.0;
        double latitude = 0.0;
        ASSERT_TRUE(Server().PixelToGeo(to.x(), to.y(), &longitude, &latitude, true));
        EXPECT_NEAR(point.lon, longitude, 1e-9);
        EXPECT_NEAR(point.lat, latitude, 1e-9);
        EXPECT_EQ((*route)[2]->name, L"B");
        ASSERT_EQ(UndoNames().size(), 1u);
        doc->OnEditUndo();
        EXPECT_EQ(route->size(), 4u);
        EXPECT_EQ((*route)[1]->name, L"B");
        CMapItem* item = view->FindMapItem(MetaItem::OfRoute(route));
        ASSERT_NE(item, nullptr);
        if (!item->IsSelected())
            Map().ToggleItemSelection(item);
    }
}

TEST_F(MapEdit, ADraggedRoutePointReadsBackInGpsbabelAtItsNewPosition)
{
    // The shell runs the command, so a missing program shows as a nonzero status and the test is
    // skipped instead of failing.
    if (std::system("gpsbabel -V >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "gpsbabel is not installed (apt-get install gpsbabel)";
    const QPoint from = PixelOf(20.0, 0.0);
    const QPoint to = from + QPoint(-25, 35);
    QTest::mousePress(&Map(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(&Map(), from + QPoint(-12, 17));
    QTest::mouseMove(&Map(), to);
    QTest::mouseRelease(&Map(), Qt::LeftButton, Qt::NoModifier, to);
    // Makes sure the drag has moved the point south. Without it, the comparison at the end would
    // also hold for a route that never changed.
    ASSERT_LT((*route)[1]->lat, -1.0);

    const QString gpx = dir.path() + QStringLiteral("/dragged.gpx");
    const QString back = dir.path() + QStringLiteral("/read-back.gpx");
    FilterGPX filter;
    ASSERT_TRUE(filter.Export(gpx.toStdWString().c_str(), &doc->GetProject()));
    // gpsbabel writes what it read with nine decimals.
    const std::string command = "gpsbabel -r -i gpx -f '" + gpx.toStdString() + "' -o gpx -F '" +
                                back.toStdString() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    QFile file(back);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // Expects lat in front of lon, as in the file read back, and matches route points alone. The
    // pairs collected below therefore hold latitude first.
    const QRegularExpression point(QStringLiteral("<rtept lat=\"([-0-9.]+)\" lon=\"([-0-9.]+)\""));
    std::vector<std::pair<double, double>> read;
    for (auto it = point.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        read.emplace_back(match.captured(1).toDouble(), match.captured(2).toDouble());
    }
    // Must stop the test on a mismatch, because the loop runs over the points read and uses the
    // same index for the route.
    ASSERT_EQ(read.size(), route->size()) << text.toStdString();
    for (std::size_t i = 0; i < read.size(); ++i) {
        // Nine decimals round by at most 5e-10, so 1e-8 leaves room for the text form and still
        // catches a wrong position.
        EXPECT_NEAR(read[i].first, (*route)[i]->lat, 1e-8) << i;
        EXPECT_NEAR(read[i].second, (*route)[i]->lon, 1e-8) << i;
    }
}

TEST_F(MapEdit, AnUnselectedRouteIsNeitherDraggedNorErased)
{
    // Undoes the selection made in Start. The press then hits point B exactly as in the drag test,
    // so the missing selection is what makes the difference.
    Map().ClearSelection();
    const QPoint at = PixelOf(20.0, 0.0);
    QTest::mousePress(&Map(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseMove(&Map(), at + QPoint(15, -20));
    QTest::mouseMove(&Map(), at + QPoint(30, -40));
    QTest::mouseRelease(&Map(), Qt::LeftButton, Qt::NoModifier, at + QPoint(30, -40));
    // Cleared again so that the erase also starts without a selection, whatever the gesture before
    // it did.
    Map().ClearSelection();
    Map().SetToolMode(CMapView::ModeErase);
    QTest::mouseClick(&Map(), Qt::LeftButton, Qt::NoModifier, PixelOf(40.0, 0.0));
    EXPECT_EQ(Names(), L"ABCD");
    EXPECT_EQ((*route)[1]->lon, 20.0);
    EXPECT_TRUE(UndoNames().empty());
}

} // namespace
