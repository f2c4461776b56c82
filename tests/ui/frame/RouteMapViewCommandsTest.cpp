// The map view's commands on the default world view (1:50,000,000, zoom
// factor 3, 50 km a pixel) in a client area of 1000 x 500 pixels. Positions
// are longitude first. The map's modes are the rows of its tool table: the
// boxes are modes like the others, and a mode added with one tool and one
// row is offered and driven through the view.
#include "mapview/widget/TraceTool.h"

#include "app/commands/CommandIds.h"
#include "app/doc/AppDoc.h"
#include "mapview/draw/MapItem.h"
#include "ui/frame/CoordinatesBoxTool.h"
#include "ui/frame/DownloadBoxTool.h"
#include "ui/frame/RouteMapToolTable.h"
#include "ui/frame/RouteMapView.h"
#include "ui/frame/SnapshotBoxTool.h"
#include "ProgramRun.h"

#include "app/core/Cmd.h"
#include "filters/gpx/FilterGPX.h"
#include "geo/model/Route.h"
#include "mapview/draw/MapRouteStencil.h"
#include "mapview/draw/MapWayStencil.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using kvtest::CTraceTool;

namespace {

// Fixture for the tests below: it builds a map view by itself, without a main window, over a fresh
// document. The view's size, centre and scale are fixed in Start, so the pixel positions in the
// tests stand for known coordinates. Message boxes are answered by the fixture and their texts
// kept, so no test waits for a user.
class MapCommands : public uitest::ProgramRun<> {
protected:
    void Start() override
    {
        // StartDocument reports by fatal assertions, which only leave the function they stand in.
        // The wrapper makes Start return as well, so that the view isn't built on a document that
        // failed to start.
        ASSERT_NO_FATAL_FAILURE(StartDocument());
        // The tool table is passed in here, so a fixture that wants another mode must have added
        // its row to rows before Start runs.
        view = std::make_unique<CRouteMapView>(*doc, *profile, nullptr, MapServerRegistry::Global(), rows);
        doc->OnNewDocument();
        // The plain world view: the default projection over the whole world.
        ASSERT_TRUE(view->GetWorldServer().SetProjection(nullptr, -180.0, 180.0, -90.0, 90.0));
        // One pixel is then 0.44915764 degrees, and the 360 degrees of the world take about 801
        // pixels, which fit into the width of 1000. With the centre at 0, 0 the pixel (600, 300)
        // lies 100 to the right of and 50 below the middle (500, 250): longitude 44.915764,
        // latitude -22.457882.
        ASSERT_TRUE(view->GetWorldServer().SetScale(50000000, 3.0));
        ASSERT_TRUE(view->GetWorldServer().SetCenter(0.0, 0.0));
        view->resize(1000, 500);
        view->show();
        // Mouse events and grabbed pictures need a window that is really on the screen, so wait
        // for it before any test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // The expected coordinates of the tests hold only for this size, scale and factor. If a
        // platform gives the window another size, the run stops here and not at a puzzling
        // coordinate later.
        ASSERT_EQ(Server().GetClientRect(), (Rect{0, 0, 1000, 500}));
        ASSERT_EQ(Server().GetScale(), 50000000);
        ASSERT_EQ(Server().GetZoomFactor(), 3.0);
        // The clipboard belongs to the application and not to the fixture, so text left by an
        // earlier test could otherwise satisfy a check here.
        QGuiApplication::clipboard()->clear();
    }
    void Stop() override
    {
        // The view was built on the document and the profile, so it goes before the base class
        // ends the run.
        view.reset();
        ProgramRun::Stop();
    }
    // Keeps the text and answers Ok, whatever the box asks. A question that offers other answers
    // therefore gets one that is neither yes nor no, which the Escape test relies on.
    MessageResult AnswerMessageBox(const MessageBoxRequest& request) override
    {
        shownBoxes.push_back(request.text);
        return MessageResult::Ok;
    }

    CRouteMapCanvas& Map() { return view->GetMap(); }
    IMapServer& Server() { return *Map().GetMapServer(); }

    // Asks the view for the state of a command and fails the test if the view doesn't answer for
    // it. A command that is meant to pass on to the next receiver must be checked with
    // OnUpdateCmdUI directly.
    DocCommandState State(unsigned id)
    {
        DocCommandState state;
        EXPECT_TRUE(view->OnUpdateCmdUI(id, state)) << id;
        return state;
    }

    // Drags with the left button from one client position to another. The move to the middle comes
    // first, so the tool sees the pointer under way before it reaches the end. The end may lie
    // outside the client area, as the snapshot test uses it.
    void DragBox(QPoint from, QPoint to)
    {
        QTest::mousePress(&Map(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(&Map(), (from + to) / 2);
        QTest::mouseMove(&Map(), to);
        QTest::mouseRelease(&Map(), Qt::LeftButton, Qt::NoModifier, to);
    }

    // The modes of the map: those of the view unless a test adds its own.
    std::vector<MapToolRow> rows{RouteMapToolRows().begin(), RouteMapToolRows().end()};
    // Declared after rows and so destroyed before them, should Stop not have released it already.
    std::unique_ptr<CRouteMapView> view;
    // The texts of the message boxes in the order shown. A test that counts them in several passes
    // must clear the list itself.
    std::vector<std::wstring> shownBoxes;
};

TEST_F(MapCommands, AtTheDefaultViewOnlyScaleOutIsDisabled)
{
    struct Case {
        unsigned id;
        bool enabled;
    };
    // Scale Out is off because 1:50,000,000 is already the last scale in that direction, while
    // factor 3 still leaves room for zooming both ways.
    const Case cases[] = {{CmdId::MapZoomIn, true},  {CmdId::MapZoomOut, true},  {CmdId::MapZoom100, true},
                          {CmdId::MapScaleIn, true}, {CmdId::MapScaleOut, false}};
    for (const Case& c : cases)
        EXPECT_EQ(State(c.id).enabled, c.enabled) << c.id;

    // Zoom 100% is disabled at factor 1, Zoom Out at the largest factor.
    EXPECT_TRUE(view->OnCmdMsg(CmdId::MapZoom100));
    EXPECT_EQ(Server().GetZoomFactor(), 1.0);
    EXPECT_FALSE(State(CmdId::MapZoom100).enabled);
    // Sets the largest factor directly instead of stepping up to it, so the check doesn't depend
    // on the size of a zoom step.
    ASSERT_TRUE(Server().SetScale(50000000, 100.0));
    EXPECT_FALSE(State(CmdId::MapZoomOut).enabled);
    EXPECT_TRUE(State(CmdId::MapZoomIn).enabled);

    // Scale In goes to the next finer scale and also resets the factor: 1:50,000,000 at factor 100
    // becomes 1:10,000,000 at factor 1. From there Scale Out has a step to go back to.
    EXPECT_TRUE(view->OnCmdMsg(CmdId::MapScaleIn));
    EXPECT_EQ(Server().GetScale(), 10000000);
    EXPECT_EQ(Server().GetZoomFactor(), 1.0);
    EXPECT_TRUE(State(CmdId::MapScaleOut).enabled);
    // One step in from factor 1: 10^-0.1 (kept at another step of the ladder).
    EXPECT_TRUE(view->OnCmdMsg(CmdId::MapZoomIn));
    // The product of factor and scale is compared since it is the same however the two are split:
    // 10,000,000 x 0.794328 is about 7,943,280. The tolerance of 10 covers the digits cut off in
    // the expected value.
    EXPECT_NEAR(Server().GetZoomFactor() * Server().GetScale(), 0.794328e7, 10.0);
}

TEST_F(MapCommands, ModeCommandsAreRadioChoicesOfTheToolMode)
{
    struct Case {
        unsigned command;
        int mode;
    };
    const Case cases[] = {{CmdId::MapModeMove, CMapView::ModeMove},
                          {CmdId::MapModeZoom, CMapView::ModeZoom},
                          {CmdId::MapModeMapSelect, CMapView::ModeMapSelect},
                          {CmdId::MapModeSelect, CMapView::ModeSelect}};
    for (const Case& c : cases) {
        EXPECT_TRUE(view->OnCmdMsg(c.command));
        EXPECT_EQ(Map().GetToolMode(), c.mode);
        // After each mode command all four are asked again, so a mode that fails to clear the mark
        // of the one before it is noticed, not just one that fails to set its own.
        for (const Case& other : cases) {
            const DocCommandState state = State(other.command);
            EXPECT_TRUE(state.radio);
            EXPECT_EQ(state.checked, other.command == c.command) << c.command << " " << other.command;
        }
    }
    // A drawing that may not end keeps its mode.
    view->queryEndDrawing = [] { return false; };
    EXPECT_TRUE(State(CmdId::MapWorldMap).checked);
}

TEST_F(MapCommands, MapInfoDescribesTheWorldMap)
{
    // Fixed figures replace those of the running process, so that the last line of the text can be
    // compared. With a limit of 0 the text counts from 2^47 bytes, which is 134,217,728 MiB; less
    // the 1 GiB (1,024 MiB) in use this gives 134,216,704 MiB.
    AddressSpaceBudget budget;
    budget.limit = [] { return std::uint64_t{0}; };
    budget.used = [] { return std::uint64_t{1} << 30; };
    view->Info().addressSpace = budget;
    // The zoom is written as the inverse of the factor: factor 3 gives 1/3, shown as 33%. The
    // world map is drawn from built-in data, hence no pixel size and no path.
    EXPECT_EQ(view->Info().FormatMapInfo(), L"Name:   World (Equidistant Cylindrical (Plate Carree))\n"
                                     L"Path:   built in\n"
                                     L"Size:   0x0 px\n"
                                     L"Scale:  1:50 000 000\n"
                                     L"Colors: 24 bit\n"
                                     L"Zoom:   33%\n"
                                     L"Available Address Space: 134216704 MiB");
    EXPECT_TRUE(State(CmdId::MapInfo).enabled);
}

TEST_F(MapCommands, CoordinatesBoxCopiesTheSameTextWhicheverWayItIsDragged)
{
    // The order is north, west, south, east, latitude before longitude. The drag from (400, 200)
    // to (600, 300) reaches 100 pixels to each side of the middle and 50 up and down: 100 x
    // 0.44915764 = 44.915764 and 50 x 0.44915764 = 22.457882.
    const QString expected = QStringLiteral("BOX: 22.457882,-44.915764, -22.457882,44.915764");
    ASSERT_TRUE(view->OnCmdMsg(CmdId::EditCopyCoordinatesBox));
    EXPECT_EQ(Map().GetToolMode(), CCoordinatesBoxTool::kMode);
    DragBox(QPoint(400, 200), QPoint(600, 300));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
    // The mode outlasts the copy, which is why the second drag below needs no new command.
    EXPECT_EQ(Map().GetToolMode(), CCoordinatesBoxTool::kMode);

    // Both drags must give the same text, so without clearing, a second drag that copies nothing
    // would pass on the text of the first.
    QGuiApplication::clipboard()->clear();
    DragBox(QPoint(600, 300), QPoint(400, 200));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
}

TEST_F(MapCommands, CopyCoordinatesTakesThePointOrTheMiddle)
{
    const Point at{600, 300};
    // A point inside the view is used as it is. The text has latitude first, and both numbers
    // carry their sign, unlike those of the box.
    EXPECT_TRUE(view->Navigation().CopyCoordinatesAt(&at));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("-22.457882, +44.915764"));

    // At the cursor, as the accelerator asks.
    QTest::mouseMove(&Map(), QPoint(400, 200));
    // The command carries no position, so the pointer has to be moved to its place before it is
    // sent.
    EXPECT_TRUE(view->OnCmdMsg(CmdId::EditCopyCoordinatesAtCursor));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("+22.457882, -44.915764"));

    // Outside the view: the middle.
    const Point outside{1200, 300};
    EXPECT_TRUE(view->Navigation().CopyCoordinatesAt(&outside));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("+0.000000, +0.000000"));
}

TEST_F(MapCommands, SnapshotBoxCopiesTheVisiblePartOfThePicture)
{
    // The picture is taken before the drag, while no box is drawn over the map. Both pictures are
    // brought to the same format, because images of different formats don't compare equal.
    const QImage screen = Map().grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(view->OnCmdMsg(CmdId::EditCopyMapSnapshot));
    // The box runs to (1100, 600), past the client area of 1000 x 500. Of its 200 x 200 pixels
    // only those from (900, 400) to the corner are left, which makes 100 x 100.
    DragBox(QPoint(900, 400), QPoint(1100, 600));
    const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(copied.size(), QSize(100, 100));
    EXPECT_EQ(copied, screen.copy(900, 400, 100, 100));

    // A box without area copies nothing.
    QGuiApplication::clipboard()->clear();
    // The box is 50 pixels high but has no width, since both ends have x = 300.
    DragBox(QPoint(300, 300), QPoint(300, 350));
    EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
}

TEST_F(MapCommands, GotoHomeNeedsAHomeTheMapCovers)
{
    Map().SetHomePosition(1e25, 1e25); // unset
    EXPECT_FALSE(State(CmdId::MapGotoHome).enabled);

    Map().SetHomePosition(8.5, 47.4);
    EXPECT_TRUE(State(CmdId::MapGotoHome).enabled);
    // The command centres the map on the home and shows no message, as the home lies within the
    // world projection.
    EXPECT_TRUE(view->OnCmdMsg(CmdId::MapGotoHome));
    GeoPos centre;
    Map().GetMapServer()->GetCenter(&centre.longitude, &centre.latitude);
    EXPECT_NEAR(centre.longitude, 8.5, 1e-9);
    EXPECT_TRUE(shownBoxes.empty());

    // A map that does not reach the home says so.
    ASSERT_TRUE(view->GetWorldServer().SetProjection(nullptr, -10.0, 0.0, -10.0, 0.0));
    // The projection now covers longitudes and latitudes from -10 to 0 only, so 8.5, 47.4 is
    // outside. The command still counts as handled: it returns true and tells the user by a
    // message box.
    EXPECT_TRUE(view->OnCmdMsg(CmdId::MapGotoHome));
    ASSERT_EQ(shownBoxes.size(), 1u);
    EXPECT_EQ(shownBoxes[0], L"Available maps don't cover the wanted position.");
    // With automatic switching off the user may be held to one map while another covers the place,
    // so the document words the message differently and tells how to unlock it.
    doc->GetSettingsForUpdate().MapAutoSwitch = false;
    EXPECT_EQ(doc->GetNoMapCoverageText(),
              L"Current map doesn't cover the wanted position.\nUnlock map to include all available maps.");
}

// A map command runs whatever its menu entry shows (the status pane asks for
// Map Info so); a command on the selection does nothing while its entry is
// disabled; Undo and Redo, and the entry of a map family the program lacks,
// are left to the next receiver.
TEST_F(MapCommands, DisabledCommandsRunOrPassOnAsTheyAlwaysDid)
{
    Map().SetHomePosition(1e25, 1e25); // unset
    ASSERT_FALSE(State(CmdId::MapGotoHome).enabled);
    EXPECT_TRUE(view->OnCmdMsg(CmdId::MapGotoHome));
    ASSERT_EQ(shownBoxes.size(), 1u);
    EXPECT_EQ(shownBoxes[0], L"Available maps don't cover the wanted position.");

    // Only the world and the Garmin families are registered in these tests.
    for (const unsigned id : {CmdId::MapRasterMaps, CmdId::EditUndo, CmdId::EditRedo}) {
        // False from both calls is what hands a command on: the view neither sets a state for it
        // nor runs it.
        DocCommandState state;
        EXPECT_FALSE(view->OnUpdateCmdUI(id, state)) << id;
        EXPECT_FALSE(view->OnCmdMsg(id)) << id;
    }

    // The track gives the map something that can be selected. Without a selection the commands
    // that work on it would be disabled anyway, and the effect of the running drawing couldn't be
    // seen.
    ASSERT_NO_FATAL_FAILURE(OpenGpx(R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">
<trk><name>T</name><trkseg><trkpt lat="-10" lon="-10"/><trkpt lat="-12" lon="-12"/></trkseg></trk>
</gpx>
)"));
    CMapItem* trackItem = view->FindMapItem(MetaItem::OfTrack(doc->GetProject().tracks[0]));
    ASSERT_NE(trackItem, nullptr);
    Map().ToggleItemSelection(trackItem);
    ASSERT_TRUE(view->OnCmdMsg(CmdId::MapDrawRoute));
    // Two clicks set two points and leave the drawing open, as a right click is what finishes it.
    QTest::mouseClick(&Map(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 200));
    QTest::mouseClick(&Map(), Qt::LeftButton, Qt::NoModifier, QPoint(500, 200));
    ASSERT_TRUE(Map().IsDrawingRunning());
    // Starting to draw must leave the selection alone. Otherwise the disabled commands below would
    // prove nothing about the drawing.
    ASSERT_EQ(view->SelectedItems().size(), 1u);
    // Taken while the drawing runs, as the list to compare with after the commands that must do
    // nothing and again after the one that works.
    const std::vector<std::wstring> undoNames = UndoNames();

    // While the drawing runs the view answers them, disabled, and runs nothing.
    for (const unsigned id : {CmdId::EditUndo, CmdId::EditRedo, CmdId::ProjectInvert, CmdId::EditDelete}) {
        DocCommandState state;
        // Undo and Redo, which the view passed on above, are now answered by it. It returns true
        // and takes them without running them, so they can't reach a receiver that would change
        // the project under the drawing.
        ASSERT_TRUE(view->OnUpdateCmdUI(id, state)) << id;
        EXPECT_FALSE(state.enabled) << id;
        EXPECT_TRUE(view->OnCmdMsg(id)) << id;
    }
    EXPECT_EQ(UndoNames(), undoNames);
    EXPECT_EQ(doc->GetProject().tracks.size(), 1u);

    Map().StopDrawing();
    // The track is still selected, so the end of the drawing alone enables the command again.
    EXPECT_TRUE(State(CmdId::ProjectInvert).enabled);
    EXPECT_TRUE(view->OnCmdMsg(CmdId::ProjectInvert));
    // The comparison is with the list from before the drawing was stopped, so stopping it and
    // inverting the track must together add exactly one entry.
    EXPECT_EQ(UndoNames().size(), undoNames.size() + 1);
}

TEST_F(MapCommands, BookmarkAndScaleBarCommands)
{
    EXPECT_TRUE(State(CmdId::BookmarkToggle).enabled);
    // Stepping needs at least one bookmark, whereas setting one is possible at once.
    EXPECT_FALSE(State(CmdId::BookmarkNext).enabled);
    EXPECT_FALSE(State(CmdId::BookmarkNextInMap).enabled);
    EXPECT_TRUE(view->OnCmdMsg(CmdId::BookmarkToggle));
    EXPECT_EQ(view->Bookmarks().GetBookmarks().size(), 1u);
    EXPECT_TRUE(State(CmdId::BookmarkNext).enabled);
    EXPECT_TRUE(State(CmdId::BookmarkPreviousInMap).enabled);

    // Moves the map off the bookmark, so that the step back to longitude 0 can be told from a
    // command that does nothing.
    Map().ScrollBy(100, 0);
    EXPECT_TRUE(view->OnCmdMsg(CmdId::BookmarkNext));
    GeoPos centre;
    Map().GetMapServer()->GetCenter(&centre.longitude, &centre.latitude);
    EXPECT_NEAR(centre.longitude, 0.0, 1e-9);
    EXPECT_TRUE(view->OnCmdMsg(CmdId::BookmarkClear));
    EXPECT_TRUE(view->Bookmarks().GetBookmarks().empty());

    // The setting is read and not assumed, so the test holds for either default.
    const bool shown = doc->GetSettings().ScaleBarEnable;
    EXPECT_EQ(State(CmdId::ViewMapScale).checked, shown);
    EXPECT_TRUE(view->OnCmdMsg(CmdId::ViewMapScale));
    EXPECT_EQ(doc->GetSettings().ScaleBarEnable, !shown);
    EXPECT_EQ(State(CmdId::ViewMapScale).checked, !shown);
}

TEST_F(MapCommands, DrawRouteInsertsOneUndoableRoute)
{
    ASSERT_TRUE(view->OnCmdMsg(CmdId::MapDrawRoute));
    // Drawing a waypoint uses this same mode, so the mode alone doesn't say what is drawn. The
    // cursor and the checked command do.
    EXPECT_EQ(Map().GetToolMode(), CMapView::ModeStencil);
    EXPECT_EQ(Map().GetCursorId(), CRouteMapCanvas::CursorDrawRoute);
    EXPECT_TRUE(State(CmdId::MapDrawRoute).checked);
    EXPECT_FALSE(State(CmdId::MapDrawTrack).checked);
    const QPoint clicks[] = {{400, 200}, {500, 250}, {600, 300}};
    for (const QPoint& p : clicks) {
        QTest::mouseMove(&Map(), p);
        QTest::mouseClick(&Map(), Qt::LeftButton, Qt::NoModifier, p);
    }
    ASSERT_TRUE(Map().IsDrawingRunning());
    std::wstring status;
    ASSERT_TRUE(Map().GetStencil()->GetStatusText(&status));
    // The status text carries the number of points set so far, three after three clicks.
    EXPECT_NE(status.find(L" (3)"), std::wstring::npos);
    // The right click finishes the route and adds no point of its own: the route below has three
    // points, not four, although this click is at the place of the last.
    QTest::mouseClick(&Map(), Qt::RightButton, Qt::NoModifier, QPoint(600, 300));
    EXPECT_FALSE(Map().IsDrawingRunning());

    ProjectContent& project = doc->GetProject();
    ASSERT_EQ(project.routes.size(), 1u);
    const Route& route = *project.routes[0];
    EXPECT_EQ(route.name, L"R00");
    ASSERT_EQ(route.size(), 3u);
    // The project holds no points or routes before this test, so the numbering of generated names
    // starts at 0.
    const wchar_t* names[] = {L"W000", L"W001", L"W002"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(route[i]->name, names[i]);
        double longitude = 0.0;
        double latitude = 0.0;
        // The same conversion from the same pixel must give the same number, so the coordinates
        // are compared as doubles and not within the six decimals of a text.
        ASSERT_TRUE(Server().PixelToGeo(clicks[i].x(), clicks[i].y(), &longitude, &latitude, false));
        EXPECT_DOUBLE_EQ(route[i]->lon, longitude);
        EXPECT_DOUBLE_EQ(route[i]->lat, latitude);
    }
    // The whole drawing is one entry, not one for each click, so a single undo takes the complete
    // route away.
    EXPECT_EQ(UndoNames(), std::vector<std::wstring>{L"Insert Route"});
    doc->OnEditUndo();
    EXPECT_EQ(project.routes.size(), 0u);
}

TEST_F(MapCommands, DrawnRouteReadsBackInGpsbabel)
{
    // A trial call finds out whether the tool can be run. Where it can't, the test is skipped
    // instead of failed.
    if (std::system("gpsbabel -V >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "gpsbabel is not installed (apt-get install gpsbabel)";
    ASSERT_TRUE(view->OnCmdMsg(CmdId::MapDrawRoute));
    const QPoint clicks[] = {{400, 200}, {500, 250}, {600, 300}};
    for (const QPoint& p : clicks)
        QTest::mouseClick(&Map(), Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseClick(&Map(), Qt::RightButton, Qt::NoModifier, QPoint(600, 300));
    ASSERT_EQ(doc->GetProject().routes.size(), 1u);

    const QString gpx = dir.path() + QStringLiteral("/drawn.gpx");
    const QString csv = dir.path() + QStringLiteral("/drawn.csv");
    FilterGPX filter;
    ASSERT_TRUE(filter.Export(gpx.toStdWString().c_str(), &doc->GetProject()));
    // Option -r makes gpsbabel read and write routes. The paths stand in single quotes for the
    // shell, so the folder's name must not hold such a quote. Error output is joined to the normal
    // output and appears in the test's log.
    const std::string command = "gpsbabel -r -i gpx -f '" + gpx.toStdString() + "' -o unicsv -F '" +
                                csv.toStdString() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One header line and one line for each of the three points. The lines are printed in one row
    // if the count is wrong.
    ASSERT_EQ(lines.size(), 4) << lines.join(QLatin1Char('|')).toStdString();
    const QStringList header = lines[0].trimmed().split(QLatin1Char(','));
    // Columns are found by their titles, so their order and further columns don't matter. indexOf
    // gives -1 for a missing title, which the assertions below catch before the index is used.
    const int lat = header.indexOf(QStringLiteral("Latitude"));
    const int lon = header.indexOf(QStringLiteral("Longitude"));
    const int name = header.indexOf(QStringLiteral("Name"));
    ASSERT_GE(lat, 0);
    ASSERT_GE(lon, 0);
    ASSERT_GE(name, 0);
    const Route& route = *doc->GetProject().routes[0];
    for (int i = 0; i < 3; ++i) {
        const QStringList fields = lines[i + 1].trimmed().split(QLatin1Char(','));
        QString read = fields.value(name);
        read.remove(QLatin1Char('"'));
        EXPECT_EQ(read, QString::fromStdWString(route[i]->name));
        // unicsv writes six decimals.
        EXPECT_NEAR(fields.value(lat).toDouble(), route[i]->lat, 1e-6);
        EXPECT_NEAR(fields.value(lon).toDouble(), route[i]->lon, 1e-6);
    }
    EXPECT_EQ(lines[1].contains(QStringLiteral("W000")), true);
}

TEST_F(MapCommands, DrawingOnTheSelectedRouteExtendsIt)
{
    ASSERT_NO_FATAL_FAILURE(OpenGpx(R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">
<rte><name>Five</name><rtept lat="0" lon="0"/><rtept lat="2" lon="2"/><rtept lat="4" lon="4"/>
<rtept lat="6" lon="6"/><rtept lat="8" lon="8"/></rte>
<trk><name>T</name><trkseg><trkpt lat="-10" lon="-10"/><trkpt lat="-12" lon="-12"/></trkseg></trk>
</gpx>
)"));
    ASSERT_EQ(doc->GetProject().routes.size(), 1u);
    Route& route = *doc->GetProject().routes[0];
    CMapItem* routeItem = view->FindMapItem(MetaItem::OfRoute(&route));
    CMapItem* trackItem = view->FindMapItem(MetaItem::OfTrack(doc->GetProject().tracks[0]));
    ASSERT_NE(routeItem, nullptr);
    ASSERT_NE(trackItem, nullptr);

    // The route stencil never attaches to a track.
    Map().ToggleItemSelection(trackItem);
    // Pixel of the track's last point, longitude first as in the calls around it. It is an end at
    // which a drawing could be continued, so a refusal here is due to the kind of item and not to
    // the place.
    Point end;
    ASSERT_TRUE(Server().GeoToPixelPt(-12.0, -12.0, &end, false));
    auto probe = std::make_unique<CMapRouteStencil>(doc.get(), 148, CmdId::MapDrawRoute);
    EXPECT_FALSE(trackItem->AttachStencil(&Server(), end, probe.get()));

    // Drops the track from the selection, so that the route is the only item the new drawing could
    // attach to.
    Map().ClearSelection();
    Map().ToggleItemSelection(routeItem);
    ASSERT_TRUE(Server().GeoToPixelPt(8.0, 8.0, &end, false));
    ASSERT_TRUE(view->OnCmdMsg(CmdId::MapDrawRoute));
    // The first click lands on the route's last point at 8, 8 and attaches the drawing to it
    // without adding a point. The next two, 40 and 80 pixels to the right, add one each.
    QTest::mouseClick(&Map(), Qt::LeftButton, Qt::NoModifier, QPoint(end.x, end.y));
    QTest::mouseClick(&Map(), Qt::LeftButton, Qt::NoModifier, QPoint(end.x + 40, end.y));
    QTest::mouseClick(&Map(), Qt::LeftButton, Qt::NoModifier, QPoint(end.x + 80, end.y));
    QTest::mouseClick(&Map(), Qt::RightButton, Qt::NoModifier, QPoint(end.x + 80, end.y));
    ASSERT_EQ(doc->GetProject().routes.size(), 1u);
    // Five points from the file and two new ones. The numbering goes on from the count, so the
    // sixth and seventh points are W005 and W006, though the loaded ones have no names.
    ASSERT_EQ(route.size(), 7u);
    EXPECT_EQ(route[5]->name, L"W005");
    EXPECT_EQ(route[6]->name, L"W006");
    EXPECT_EQ(UndoNames(), std::vector<std::wstring>{L"Insert Routepoints"});
}

TEST_F(MapCommands, RemovingTheExtendedRouteStopsTheDrawing)
{
    // A route drawn first, then extended; an undo takes the route away.
    ASSERT_TRUE(view->OnCmdMsg(CmdId::MapDrawRoute));
    QTest::mouseClick(&Map(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 200));
    QTest::mouseClick(&Map(), Qt::LeftButton, Qt::NoModifier, QPoint(500, 200));
    QTest::mouseClick(&Map(), Qt::RightButton, Qt::NoModifier, QPoint(500, 200));
    ASSERT_EQ(doc->GetProject().routes.size(), 1u);
    CMapItem* item = view->FindMapItem(MetaItem::OfRoute(doc->GetProject().routes[0]));
    ASSERT_NE(item, nullptr);
    // The drawing mode is still on after the right click, so selecting the route and clicking its
    // end at (500, 200) is enough to extend it, with no second command.
    Map().ToggleItemSelection(item);
    QTest::mouseClick(&Map(), Qt::LeftButton, Qt::NoModifier, QPoint(500, 200));
    QTest::mouseClick(&Map(), Qt::LeftButton, Qt::NoModifier, QPoint(550, 250));
    // The pointer is taken before the undo and used after it. Stopping the drawing must leave this
    // stencil in place and only clear the route it is attached to.
    auto* stencil = dynamic_cast<CMapRouteStencil*>(Map().GetStencil());
    ASSERT_NE(stencil, nullptr);
    ASSERT_NE(stencil->GetAttachedRoute(), nullptr);

    // Undoes the insertion of the first drawing while the second still holds on to that route. The
    // view must end the drawing then, since its target is no longer in the project.
    doc->OnEditUndo();
    EXPECT_TRUE(doc->GetProject().routes.empty());
    EXPECT_FALSE(Map().IsDrawingRunning());
    EXPECT_EQ(stencil->GetAttachedRoute(), nullptr);
    // Nothing was committed; painting and a right click touch nothing freed.
    Map().repaint();
    QTest::mouseClick(&Map(), Qt::RightButton, Qt::NoModifier, QPoint(550, 250));
    EXPECT_TRUE(doc->GetProject().routes.empty());
}

TEST_F(MapCommands, CtrlDrawingOnTheWorldMapSaysItHasNoRouting)
{
    ASSERT_NE(doc->GetSettings().RoutingProfileType, 0);
    ASSERT_TRUE(view->OnCmdMsg(CmdId::MapDrawRoute));
    // The cast is to the class whose functions are used here, the modifier source and the state of
    // the leg. It gives null if the command set up another kind of stencil.
    auto* stencil = dynamic_cast<CMapWayStencil*>(Map().GetStencil());
    ASSERT_NE(stencil, nullptr);
    // The stencil asks this function for the keys, so Ctrl counts as held during the whole drawing
    // without any key event being sent.
    stencil->SetModifierSource([](bool* ctrl, bool* shift) {
        *ctrl = true;
        *shift = false;
    });
    QTest::mouseClick(&Map(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 200));
    QTest::mouseMove(&Map(), QPoint(450, 220));
    // The route for the leg is looked for by a worker. Without the wait the state could be read
    // while the search is still running.
    stencil->WaitForWorker();
    EXPECT_EQ(stencil->GetLegState(), CMapWayStencil::LegFailed);
    // The message is looked for only after the pointer has moved once more following the failure.
    QTest::mouseMove(&Map(), QPoint(460, 220));
    ASSERT_FALSE(shownBoxes.empty());
    EXPECT_EQ(shownBoxes[0], L"Routing failed.\nYour current map doesn't contain routing information.");
    // Ends the open drawing before the fixture takes the view down.
    Map().StopDrawing();
}

TEST_F(MapCommands, EscapeKeepsDropsOrAsksByTheSetting)
{
    struct Case {
        int escapeMode;
        std::size_t routesAfter;
        std::size_t questions;
    };
    // The question is answered Ok here, which neither keeps nor drops: the
    // drawing goes on until it is finished.
    const Case cases[] = {{2, 1, 0}, {1, 0, 0}, {0, 0, 1}};
    for (const Case& c : cases) {
        doc->GetSettingsForUpdate().EscapeMode = c.escapeMode;
        shownBoxes.clear();
        // The routes are freed without a command, so no update goes out by itself. The call that
        // follows makes the view rebuild its items; otherwise they would still refer to the freed
        // route of the pass before.
        doc->GetProject().routes.Free();
        view->OnUpdate(nullptr, HintCode::All, nullptr);
        ASSERT_TRUE(view->OnCmdMsg(CmdId::MapDrawRoute));
        QTest::mouseClick(&Map(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 200));
        QTest::mouseClick(&Map(), Qt::LeftButton, Qt::NoModifier, QPoint(450, 200));
        ASSERT_TRUE(Map().IsDrawingRunning());
        QTest::keyClick(&Map(), Qt::Key_Escape);
        EXPECT_EQ(doc->GetProject().routes.size(), c.routesAfter) << c.escapeMode;
        EXPECT_EQ(shownBoxes.size(), c.questions) << c.escapeMode;
        if (c.questions != 0) {
            EXPECT_EQ(shownBoxes[0], L"Would you like to keep changes?");
            EXPECT_TRUE(Map().IsDrawingRunning());
            // The drawing that the unanswered question left open is ended here, so that nothing is
            // running when the pass is over.
            Map().StopDrawing();
        } else {
            EXPECT_FALSE(Map().IsDrawingRunning());
        }
    }
}

TEST_F(MapCommands, DrawWaypointShowsAHiddenListFirst)
{
    // A waypoint named W000 is already there, so the new one must take the next number, W001.
    auto first = std::make_unique<Waypoint>();
    first->name = L"W000";
    doc->GetProject().waypoints.Append(std::move(first));
    doc->GetProject().waypoints.visible = 0;
    ASSERT_TRUE(view->OnCmdMsg(CmdId::MapDrawWaypoint));
    // Pressed at the middle and released at (600, 300): the waypoint lands where the button is let
    // go. At the place of the press its coordinates would be 0, 0.
    QTest::mousePress(&Map(), Qt::LeftButton, Qt::NoModifier, QPoint(500, 250));
    QTest::mouseRelease(&Map(), Qt::LeftButton, Qt::NoModifier, QPoint(600, 300));
    ASSERT_EQ(doc->GetProject().waypoints.size(), 2u);
    EXPECT_EQ(doc->GetProject().waypoints[1]->name, L"W001");
    EXPECT_NEAR(doc->GetProject().waypoints[1]->lat, -22.457882, 1e-6);
    EXPECT_NEAR(doc->GetProject().waypoints[1]->lon, 44.915764, 1e-6);
    EXPECT_TRUE(doc->GetProject().waypoints.visible != 0);
    // Making the list visible is an undo entry of its own beside the insertion, and both come from
    // the one click.
    EXPECT_EQ(UndoNames(), (std::vector<std::wstring>{L"Insert Waypoint", L"Change Visible State"}));
    EXPECT_EQ(Map().GetToolMode(), CMapView::ModeStencil); // ready for the next one
}

// The view with one mode more: the trace tool's, added with its file and one
// row and nothing else.
class MapCommandsWithAddedMode : public MapCommands {
protected:
    MapCommandsWithAddedMode()
    {
        // Done in the constructor because Start passes the rows to the view. A row added later
        // than that would come too late for it.
        rows.push_back({CTraceTool::kMode, &MakeMapTool<CTraceTool>, CTraceTool::kCommand});
        // The tool writes to a log it reaches through a static pointer, since the table creates
        // the tool and the test never holds it.
        CTraceTool::log = &log;
    }
    // The pointer refers to a member of this fixture, so it is cleared before the member goes.
    // Otherwise a tool made in a later test could write to freed memory.
    ~MapCommandsWithAddedMode() override { CTraceTool::log = nullptr; }

    std::string Log() const { return CTraceTool::Joined(log); }

    std::vector<std::string> log;
};

// The mode commands of the menu.
constexpr unsigned kModeCommands[] = {
    CmdId::MapModeSelect, CmdId::MapModeMove,   CmdId::MapModeZoom, CmdId::MapModeMapSelect, CmdId::MapModeErase,
    CmdId::MapModeInsert, CmdId::MapModeSplit, CmdId::MapModeLink, CmdId::MapModeSync,      CmdId::MapModeBranch,
};

TEST_F(MapCommandsWithAddedMode, AModeAddedWithOneToolAndOneRowIsEnteredByItsCommandAndDrivenByTheMouse)
{
    DocCommandState state = State(CTraceTool::kCommand);
    EXPECT_TRUE(state.enabled && state.radio);
    EXPECT_FALSE(state.checked);

    ASSERT_TRUE(view->OnCmdMsg(CTraceTool::kCommand));
    EXPECT_EQ(Map().GetToolMode(), CTraceTool::kMode);
    // The view takes the cursor from the mode's tool, so the added mode shows one without the view
    // knowing of it.
    EXPECT_EQ(Map().GetCursorId(), CMapView::CursorZoom);
    EXPECT_TRUE(State(CTraceTool::kCommand).checked);
    EXPECT_FALSE(State(CmdId::MapModeSelect).checked);

    QTest::mousePress(&Map(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    // A move of one pixel is reported but doesn't yet count as dragging. The next, 60 pixels from
    // the press, does, and the log marks it as moved.
    QTest::mouseMove(&Map(), QPoint(101, 100));
    QTest::mouseMove(&Map(), QPoint(160, 120));
    QTest::mouseRelease(&Map(), Qt::LeftButton, Qt::NoModifier, QPoint(160, 120));
    // The log also fixes the order of the calls: after the release the tool gets a cancel, and it
    // stays the current mode all the same.
    EXPECT_EQ(Log(), "press 100,100 picks 0 | move 101,100 | move 160,120 moved | release 160,120 | cancel");
    EXPECT_EQ(Map().GetToolMode(), CTraceTool::kMode);

    ASSERT_TRUE(view->OnCmdMsg(CmdId::MapModeSelect));
    EXPECT_EQ(Map().GetToolMode(), CMapView::ModeSelect);
    EXPECT_FALSE(State(CTraceTool::kCommand).checked);
    // This mode is remembered when it is left for the selection mode, in contrast to the boxes in
    // the next test.
    EXPECT_EQ(Map().GetRememberedMode(), CTraceTool::kMode);
}

// Each box: entered by its command (or the download dialog), it shows the box
// cursor, checks no mode command, is not remembered when left, and tints the
// box while it is dragged.
TEST_F(MapCommands, EachBoxIsAModeOfTheTable)
{
    struct Case {
        const char* name;
        // Returns nothing, as a fatal assertion inside it needs. Such a failure leaves only the
        // function itself; the check of the mode after the call then shows that the box wasn't
        // entered.
        std::function<void()> enter;
        int mode;
    };
    const Case cases[] = {
        {"coordinates", [&] { ASSERT_TRUE(view->OnCmdMsg(CmdId::EditCopyCoordinatesBox)); },
         CCoordinatesBoxTool::kMode},
        {"snapshot", [&] { ASSERT_TRUE(view->OnCmdMsg(CmdId::EditCopyMapSnapshot)); }, CSnapshotBoxTool::kMode},
        {"download region", [&] { Map().EnterMode(CDownloadBoxTool::kMode); }, CDownloadBoxTool::kMode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each pass from the zoom mode, so that the mode remembered at its end has a known
        // value that is neither a box nor the default left by chance.
        ASSERT_TRUE(view->OnCmdMsg(CmdId::MapModeZoom));
        c.enter();
        EXPECT_EQ(Map().GetToolMode(), c.mode);
        EXPECT_EQ(Map().GetCursorId(), CMapView::CursorBox);
        for (const unsigned id : kModeCommands) {
            SCOPED_TRACE(id);
            const DocCommandState state = State(id);
            EXPECT_TRUE(state.enabled && state.radio);
            EXPECT_FALSE(state.checked);
        }

        Map().repaint();
        // Painted first, so the picture is up to date, and then copied, so that painting during
        // the drag can't change it.
        const QImage before = Map().GetShownPicture().copy();
        QTest::mousePress(&Map(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 200));
        QTest::mouseMove(&Map(), QPoint(500, 250));
        QTest::mouseMove(&Map(), QPoint(600, 300));
        ASSERT_TRUE(Map().IsActionRunning());
        Map().repaint();
        const QImage during = Map().GetShownPicture();
        // The compared part lies 10 pixels inside the box from (400, 200) to (600, 300), away from
        // its edge. A box drawn only as an outline would leave it unchanged and fail.
        EXPECT_NE(during.copy(410, 210, 180, 80), before.copy(410, 210, 180, 80)) << "the box is tinted";
        EXPECT_EQ(during.copy(650, 350, 100, 100), before.copy(650, 350, 100, 100)) << "beside it nothing changes";
        // The button is never released, so the box is not carried out: nothing is copied and no
        // download is begun. The action must be cancelled before the next pass presses the button
        // again.
        Map().CancelToolAction();

        ASSERT_TRUE(view->OnCmdMsg(CmdId::MapModeSelect));
        // The way was zoom, box, selection, and the map remembers the zoom mode, having passed
        // over the box.
        EXPECT_EQ(Map().GetRememberedMode(), CMapView::ModeZoom);
    }
}

} // namespace
