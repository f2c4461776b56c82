// The document's map view in the main window: the project's items on the world
// map and how they follow edits, the marker, the close veto while drawing, and
// the map position and bookmarks kept in the profile.
#include "app/commands/CommandIds.h"
#include "app/doc/AppDoc.h"
#include "app/core/CmdSetItem.h"
#include "app/core/CmdSetItemVisibleState.h"
#include "app/core/CmdStructural.h"
#include "app/profile/Profile.h"
#include "app/qt/QtDocUi.h"
#include "geo/model/Route.h"
#include "geo/model/Track.h"
#include "garmin/server/GarminMapServer.h"
#include "mapview/draw/MapItem.h"
#include "mapview/draw/PlaneProjectionWorker.h"
#include "mapview/core/MapServerDecorators.h"
#include "platform/qt/MessageBox.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/RouteMapView.h"
#include "support/TestSupport.h"
#include "ProgramRun.h"
#include "support/ui/frame/RouteMapServers.h"

#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

const char* const kGpx = R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">
<wpt lat="47.5" lon="8.5"><name>A</name></wpt>
<wpt lat="46.2" lon="6.1"><name>B</name></wpt>
<rte><name>R1</name><rtept lat="47.0" lon="8.0"/><rtept lat="46.0" lon="9.0"/></rte>
<rte><name>R2</name><rtept lat="45.0" lon="7.0"/><rtept lat="44.0" lon="8.0"/></rte>
<trk><name>T1</name><trkseg><trkpt lat="48.0" lon="2.0"/><trkpt lat="48.5" lon="3.0"/></trkseg>
<trkseg><trkpt lat="49.0" lon="4.0"/><trkpt lat="49.5" lon="5.0"/></trkseg></trk>
<trk><name>T2</name><trkseg><trkpt lat="40.0" lon="-3.0"/><trkpt lat="41.0" lon="-4.0"/></trkseg></trk>
</gpx>
)";

class RouteMapViewTest : public uitest::ProgramRun<> {
protected:
    // A run of the program: profile, document and shown main window.
    void Start() override
    {
        ASSERT_NO_FATAL_FAILURE(StartDocument());
        ASSERT_NO_FATAL_FAILURE(StartMainWindow(1000, 720));
    }
    void OpenGpx() { ProgramRun::OpenGpx(kGpx); }

    CRouteMapView& View() { return *frame->GetMapView(); }
    CRouteMapCanvas& Map() { return View().GetMap(); }
    ProjectContent& Project() { return doc->GetProject(); }

    // The elements the map shows, in drawing order.
    std::vector<MetaItem> Shown()
    {
        std::vector<MetaItem> shown;
        for (CMapItem* item : Map().GetItems())
            shown.push_back(item->GetMetaItem());
        return shown;
    }
    // What the map must show: visible waypoints, routes, tracks in project order.
    std::vector<MetaItem> Expected()
    {
        std::vector<MetaItem> expected;
        if (Project().waypoints.visible)
            for (std::size_t i = 0; i < Project().waypoints.size(); ++i)
                expected.push_back(MetaItem::OfPoint(Project().waypoints[i]));
        for (std::size_t i = 0; i < Project().routes.size(); ++i)
            if (Project().routes[i]->visible)
                expected.push_back(MetaItem::OfRoute(Project().routes[i]));
        for (std::size_t i = 0; i < Project().tracks.size(); ++i)
            if (Project().tracks[i]->visible)
                expected.push_back(MetaItem::OfTrack(Project().tracks[i]));
        return expected;
    }

    // The map's paint, as the window would show it, into a picture.
    QImage Render()
    {
        QImage image(Map().size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        Map().OnDraw(&painter);
        painter.end();
        return image;
    }

    // The world map zoomed in around 8 E 47 N, so that targets lie apart.
    void ZoomIn()
    {
        ASSERT_TRUE(View().GetWorldServer().SetCenter(8.0, 47.0));
        ASSERT_TRUE(View().GetWorldServer().SetScale(5000000, 1.0));
    }

    Point PixelOf(double lon, double lat)
    {
        Point p{};
        EXPECT_TRUE(Map().GetMapServer()->GeoToPixelPt(lon, lat, &p, false));
        return p;
    }

    void ApplySettings(const std::function<void(AppSettings&)>& change)
    {
        AppSettings settings = doc->GetSettings();
        change(settings);
        doc->ApplySettings(settings);
    }

    void SetVisible(const MetaItem& item, bool visible)
    {
        ASSERT_TRUE(doc->ExecuteCmd(
            std::make_unique<CmdSetItemVisibleState>(L"Visible", doc.get(), &Project(), item, visible)));
    }
};

std::string LocaleName()
{
    const std::string_view name = kvtest::RequestedTestLocale();
    return name.empty() ? std::string("C") : std::string(name);
}

TEST_F(RouteMapViewTest, ProjectItemsAppearOnTheWorldMapInOrder)
{
    EXPECT_EQ(Map().GetMapServer(), &View().GetWorldServer());
    EXPECT_EQ(View().GetWorldServer().GetTypeId(), std::wstring(CRouteMapView::WorldTypeId));
    OpenGpx();
    ASSERT_EQ(Project().waypoints.size(), 2u);
    ASSERT_EQ(Project().routes.size(), 2u);
    ASSERT_EQ(Project().tracks.size(), 2u);
    EXPECT_EQ(Shown(), Expected());
    EXPECT_EQ(Shown().size(), 6u);

    // Centre the project so that the picture shows it, then keep a screenshot.
    ASSERT_TRUE(Map().GetMapServer()->SetCenter(5.0, 46.0));
    // The panes refresh their rows in calls queued behind the open; run them
    // so that the picture shows the window as the user sees it. grab() then
    // paints the window itself, with the centre just set.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const QString outDir = QStringLiteral("/tmp/korvalinde-test-output");
    ASSERT_TRUE(QDir().mkpath(outDir));
    const QImage shot = frame->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(outDir + QStringLiteral("/main-window-project-") + QString::fromStdString(LocaleName()) +
                          QStringLiteral(".png")));

    // Hiding the waypoint list takes every waypoint off; showing brings them back first.
    SetVisible(MetaItem::WaypointList(&Project().waypoints), false);
    EXPECT_EQ(Shown(), Expected());
    EXPECT_EQ(Shown().size(), 4u);
    SetVisible(MetaItem::WaypointList(&Project().waypoints), true);
    EXPECT_EQ(Shown(), Expected());
    EXPECT_EQ(Shown().size(), 6u);
}

TEST_F(RouteMapViewTest, HiddenTrackComesBackWithItsSelection)
{
    OpenGpx();
    Track* t1 = Project().tracks[0];
    Track* t2 = Project().tracks[1];
    Route* r1 = Project().routes[0];
    CMapItem* routeItem = View().FindMapItem(MetaItem::OfRoute(r1));
    CMapItem* trackItem = View().FindMapItem(MetaItem::OfTrack(t1));
    ASSERT_NE(routeItem, nullptr);
    ASSERT_NE(trackItem, nullptr);

    // A click selection reaches the document (which tells the other views).
    Map().ToggleItemSelectionQuiet(routeItem);
    EXPECT_FALSE(Map().ToggleItemSelection(trackItem));
    EXPECT_TRUE(trackItem->IsSelected());

    SetVisible(MetaItem::OfTrack(t1), false);
    EXPECT_EQ(View().FindMapItem(MetaItem::OfTrack(t1)), nullptr);
    EXPECT_EQ(Shown(), Expected());
    EXPECT_EQ(Map().GetSelection().size(), 1u);
    EXPECT_EQ(View().FindMapItem(MetaItem::OfRoute(r1)), routeItem);
    EXPECT_TRUE(routeItem->IsSelected());

    SetVisible(MetaItem::OfTrack(t1), true);
    CMapItem* back = View().FindMapItem(MetaItem::OfTrack(t1));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsSelected());
    EXPECT_EQ(Map().GetSelection().count(back), 1u);
    EXPECT_EQ(Shown(), Expected());
    EXPECT_FALSE(View().FindMapItem(MetaItem::OfTrack(t2))->IsSelected());

    // An unselected hidden track comes back unselected.
    SetVisible(MetaItem::OfTrack(t2), false);
    SetVisible(MetaItem::OfTrack(t2), true);
    EXPECT_FALSE(View().FindMapItem(MetaItem::OfTrack(t2))->IsSelected());
    EXPECT_EQ(Shown(), Expected());
}

TEST_F(RouteMapViewTest, DeletedRouteReturnsOnUndo)
{
    OpenGpx();
    Route* r1 = Project().routes[0];
    const std::vector<MetaItem> before = Shown();
    CMapItem* item = View().FindMapItem(MetaItem::OfRoute(r1));
    ASSERT_NE(item, nullptr);
    Map().ToggleItemSelectionQuiet(item);

    ASSERT_TRUE(doc->ExecuteCmd(std::make_unique<CmdDeleteItems>(
        L"Delete", doc.get(), MetaItem::RouteList(&Project().routes), IndexSet{0})));
    EXPECT_EQ(View().FindMapItem(MetaItem::OfRoute(r1)), nullptr);
    EXPECT_TRUE(Map().GetSelection().empty());
    EXPECT_EQ(Shown(), Expected());
    EXPECT_EQ(Shown().size(), before.size() - 1);

    doc->OnEditUndo();
    EXPECT_EQ(Project().routes[0], r1);
    EXPECT_EQ(Shown(), before);
}

TEST_F(RouteMapViewTest, TrackLineFollowsEditsOfItsPoints)
{
    OpenGpx();
    ZoomIn();
    Track* t1 = Project().tracks[0];
    TrkSeg* first = (*t1)[0];
    CMapItem* item = View().FindMapItem(MetaItem::OfTrack(t1));
    ASSERT_NE(item, nullptr);
    IMapServer* server = Map().GetMapServer();
    Render(); // the item keeps its points' projection from here on
    ASSERT_EQ(item->ProjectPointList(server, *first).front(), PixelOf(2.0, 48.0));

    // The first point moves by an undoable command, which the map hears of.
    TrkSeg source;
    auto* moved = new Waypoint(*(*first)[0]);
    moved->lon = 2.5;
    moved->lat = 48.2;
    source.Append(moved);
    ASSERT_TRUE(doc->ExecuteCmd(std::make_unique<CmdSetItem>(L"Move", doc.get(), MetaItem::TrackSegment(first, t1), 0,
                                                             MetaItem::TrackSegment(&source, t1), 0)));
    Render();
    EXPECT_EQ(item->ProjectPointList(server, *first).front(), PixelOf(2.5, 48.2));
    doc->OnEditUndo();
    Render();
    EXPECT_EQ(item->ProjectPointList(server, *first).front(), PixelOf(2.0, 48.0));

    // Another world projection: every pixel is projected anew.
    ApplySettings([](AppSettings& s) { s.WorldProj1.parameters = WorldProjection::MercatorParameters; });
    ZoomIn();
    Render();
    EXPECT_EQ(item->ProjectPointList(server, *first).front(), PixelOf(2.0, 48.0));
    EXPECT_EQ(item->ProjectPointList(server, *first).back(), PixelOf(3.0, 48.5));
}

TEST_F(RouteMapViewTest, SelectPointSelectsContainerAndSetsMarker)
{
    OpenGpx();
    Track* t1 = Project().tracks[0];
    TrkSeg* second = (*t1)[1];
    CUpdateHint hint(MetaItem::TrackSegment(second, t1), 1);
    doc->UpdateAllViews(nullptr, HintCode::SelectPoint, &hint);

    // Track segments are hidden by default: the whole track is selected.
    CMapItem* trackItem = View().FindMapItem(MetaItem::OfTrack(t1));
    ASSERT_NE(trackItem, nullptr);
    EXPECT_TRUE(trackItem->IsSelected());
    EXPECT_EQ(Map().GetSelection().size(), 1u);
    double lon = 0.0;
    double lat = 0.0;
    std::uint8_t kind = 0;
    bool visible = false;
    Map().GetMarker(&lon, &lat, &kind, &visible);
    EXPECT_EQ(kind, 1);
    EXPECT_DOUBLE_EQ(lon, 5.0);
    EXPECT_DOUBLE_EQ(lat, 49.5);

    // The same point again does not move the map, even when it was scrolled.
    ASSERT_TRUE(Map().GetMapServer()->SetCenter(4.0, 48.0));
    double cx = 0.0;
    double cy = 0.0;
    ASSERT_TRUE(Map().GetMapServer()->GetCenter(&cx, &cy));
    doc->UpdateAllViews(nullptr, HintCode::SelectPoint, &hint);
    double cx2 = 0.0;
    double cy2 = 0.0;
    ASSERT_TRUE(Map().GetMapServer()->GetCenter(&cx2, &cy2));
    EXPECT_EQ(cx, cx2);
    EXPECT_EQ(cy, cy2);

    // A route point selects the route; an index past the end hides the marker.
    Route* r2 = Project().routes[1];
    CUpdateHint routeHint(MetaItem::OfRoute(r2), 0);
    doc->UpdateAllViews(nullptr, HintCode::SelectPoint, &routeHint);
    EXPECT_TRUE(View().FindMapItem(MetaItem::OfRoute(r2))->IsSelected());
    EXPECT_FALSE(trackItem->IsSelected());
    Map().GetMarker(&lon, &lat, &kind, &visible);
    EXPECT_EQ(kind, 1);
    EXPECT_DOUBLE_EQ(lat, 45.0);
    CUpdateHint beyond(MetaItem::OfRoute(r2), 2);
    doc->UpdateAllViews(nullptr, HintCode::ShowPoint, &beyond);
    Map().GetMarker(&lon, &lat, &kind, &visible);
    EXPECT_EQ(kind, 0);
}

// Stepping through the points list moves the marker: the map keeps its
// picture and only the marker's rectangles are painted again.
TEST_F(RouteMapViewTest, StepsThroughThePointsMoveOnlyTheMarker)
{
    OpenGpx();
    auto paints = [&] { return Map().GetFullPaintCount() + Map().GetOverlayPaintCount(); };
    auto settle = [&] {
        for (int quiet = 0; quiet < 3;) {
            const int before = paints();
            QCoreApplication::processEvents();
            quiet = paints() == before ? quiet + 1 : 0;
        }
    };
    settle();
    Track* t1 = Project().tracks[0];
    for (TrkSeg* segment : {(*t1)[0], (*t1)[1]}) {
        for (std::size_t row = 0; row < segment->size(); ++row) {
            SCOPED_TRACE(row);
            const int full = Map().GetFullPaintCount();
            const int overlays = Map().GetOverlayPaintCount();
            CUpdateHint hint(MetaItem::TrackSegment(segment, t1), static_cast<int>(row));
            doc->UpdateAllViews(nullptr, HintCode::ShowPoint, &hint);
            settle();
            EXPECT_EQ(Map().GetFullPaintCount(), full);
            EXPECT_EQ(Map().GetOverlayPaintCount(), overlays + 1);
            EXPECT_TRUE(Map().GetShownPicture() == Render());
        }
    }
}

// The same over a track long enough for its projection to run on the worker:
// selecting it and stepping through its first points, while the projection
// is under way and after the map has drawn it, never paints the map again
// for the marker. Only the view's own call for an unfinished map (its timer)
// may repaint it all, and once the track is drawn the kept picture is the map.
TEST_F(RouteMapViewTest, StepsAlongALongTrackMoveOnlyTheMarker)
{
    const std::size_t count = CMapItem::WorkerProjectionMinimum + 1000;
    QByteArray gpx = R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1"><trk><name>Long</name><trkseg>)";
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(count);
        gpx += QStringLiteral("<trkpt lat=\"%1\" lon=\"%2\"/>\n")
                   .arg(46.0 + 3.0 * t, 0, 'f', 7)
                   .arg(5.0 + 6.0 * t + 0.2 * std::sin(40.0 * t), 0, 'f', 7)
                   .toUtf8();
    }
    gpx += "</trkseg></trk></gpx>\n";
    ProgramRun::OpenGpx(gpx);
    ZoomIn();
    const int fullBefore = Map().GetFullPaintCount();
    Map().update();

    // The map is painted again when the projection arrives (once), never
    // by the timer for unfinished pictures.
    int timeouts = 0;
    QObject::connect(&Map().GetIncompleteTimer(), &QTimer::timeout, &Map(), [&timeouts] { ++timeouts; });
    const auto arrivals = [&] { return Map().GetProjectionArrivalCount(); };
    // Processes events until the paint count n returns has grown: every
    // action below paints (at least the marker), so this waits for the event.
    auto waitForPaint = [&](const std::function<int()>& n, int before) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return n() != before; }, 60000));
    };
    auto allPaints = [&] { return Map().GetFullPaintCount() + Map().GetOverlayPaintCount(); };
    waitForPaint([&] { return Map().GetFullPaintCount(); }, fullBefore);
    Track* track = Project().tracks[0];
    TrkSeg* segment = (*track)[0];
    CMapItem* item = View().FindMapItem(MetaItem::OfTrack(track));
    ASSERT_NE(item, nullptr);
    // The projection is usually still under way here; the worker may also
    // have finished already (a timer's repaint can take its points before
    // this line on a busy machine), and the steps below hold either way.

    // A step of the points list while the projection may still be under way.
    auto step = [&](std::size_t row) {
        SCOPED_TRACE(row);
        // A repaint the view's timer asked for during the step before lands
        // first, so that it is not taken for one of this step's.
        for (int quiet = 0; quiet < 3;) {
            const int before = allPaints();
            QCoreApplication::processEvents();
            quiet = allPaints() == before ? quiet + 1 : 0;
        }
        const int full = Map().GetFullPaintCount();
        const int overlays = Map().GetOverlayPaintCount();
        const int arrived = arrivals();
        CUpdateHint hint(MetaItem::TrackSegment(segment, track), static_cast<int>(row));
        doc->UpdateAllViews(nullptr, HintCode::ShowPoint, &hint);
        waitForPaint(allPaints, full + overlays);
        QCoreApplication::processEvents();
        EXPECT_LE(Map().GetFullPaintCount() - full, arrivals() - arrived);
        if (arrivals() == arrived) {
            EXPECT_EQ(Map().GetOverlayPaintCount(), overlays + 1);
        }
        EXPECT_FALSE(Map().GetIncompleteTimer().isActive());
    };
    // Selecting the track (its first row) repaints the map: it is drawn selected.
    {
        const int full = Map().GetFullPaintCount();
        CUpdateHint hint(MetaItem::TrackSegment(segment, track), 0);
        doc->UpdateAllViews(nullptr, HintCode::SelectPoint, &hint);
        waitForPaint([&] { return Map().GetFullPaintCount(); }, full);
    }
    for (std::size_t row = 1; row < 4; ++row)
        step(row);

    // Once the projection has arrived and the map has drawn it, steps paint
    // the marker alone over the whole track.
    // Nothing but the arrival repaints the map until the points are taken.
    PlaneProjectionJob::WaitUntilIdle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !item->IsProjectionPending(); }, 60000));
    QCoreApplication::processEvents();
    EXPECT_EQ(timeouts, 0);
    for (std::size_t row = 4; row < 8; ++row) {
        SCOPED_TRACE(row);
        const int full = Map().GetFullPaintCount();
        const int overlays = Map().GetOverlayPaintCount();
        CUpdateHint hint(MetaItem::TrackSegment(segment, track), static_cast<int>(row));
        doc->UpdateAllViews(nullptr, HintCode::ShowPoint, &hint);
        waitForPaint(allPaints, full + overlays);
        QCoreApplication::processEvents();
        EXPECT_EQ(Map().GetFullPaintCount(), full);
        EXPECT_EQ(Map().GetOverlayPaintCount(), overlays + 1);
        EXPECT_TRUE(Map().GetShownPicture() == Render());
    }
}

// Records the broadcasts another view receives.
class RecordingReceiver : public UpdateReceiver {
public:
    void OnUpdate(UpdateReceiver* sender, HintCode code, CUpdateHint*) override { received.emplace_back(sender, code); }
    std::vector<std::pair<UpdateReceiver*, HintCode>> received;
};

TEST_F(RouteMapViewTest, DrawingIsAnnouncedAndPositionQueriesAreAnswered)
{
    RecordingReceiver other;
    doc->AddView(&other);
    View().OnBeginDrawing();
    View().OnEndDrawing();
    doc->RemoveView(&other);
    const std::vector<std::pair<UpdateReceiver*, HintCode>> expected = {
        {&View(), HintCode::BeginBulkUpdate}, {&View(), HintCode::EndBulkUpdate}};
    EXPECT_EQ(other.received, expected);

    CUpdateHint show(47.25, 8.75);
    doc->UpdateAllViews(nullptr, HintCode::ShowPosition, &show);
    EXPECT_EQ(show.value, 1);
    double lon = 0.0;
    double lat = 0.0;
    std::uint8_t kind = 0;
    Map().GetMarker(&lon, &lat, &kind);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(lat, 47.25);
    EXPECT_EQ(lon, 8.75);

    ASSERT_TRUE(View().GetWorldServer().SetCenter(8.75, 47.25));
    CUpdateHint query;
    doc->UpdateAllViews(nullptr, HintCode::QueryMapPosition, &query);
    EXPECT_EQ(query.value, 1);
    EXPECT_NEAR(query.latitude, 47.25, 1e-6);
    EXPECT_NEAR(query.longitude, 8.75, 1e-6);
}

TEST_F(RouteMapViewTest, CloseIsVetoedOnlyWhenTheDrawingMayNotEnd)
{
    bool agree = false;
    View().queryEndDrawing = [&agree]() { return agree; };
    CUpdateHint idle(nullptr, 1);
    View().OnUpdate(nullptr, HintCode::QueryClose, &idle);
    EXPECT_EQ(idle.value, 1);

    View().SetDrawingRunning(true);
    CUpdateHint refused(nullptr, 1);
    View().OnUpdate(nullptr, HintCode::QueryClose, &refused);
    EXPECT_EQ(refused.value, 0);
    agree = true;
    CUpdateHint agreed(nullptr, 1);
    View().OnUpdate(nullptr, HintCode::QueryClose, &agreed);
    EXPECT_EQ(agreed.value, 1);
    // The drawing was stopped: no second question.
    agree = false;
    CUpdateHint again(nullptr, 1);
    View().OnUpdate(nullptr, HintCode::QueryClose, &again);
    EXPECT_EQ(again.value, 1);
}

TEST_F(RouteMapViewTest, RestartRestoresViewAndBookmarks)
{
    IMapServer& world = View().GetWorldServer();
    MapViewState state;
    ASSERT_TRUE(world.GetViewState(state));
    state.latitude = 46.512345;
    state.longitude = 9.250001;
    ASSERT_TRUE(world.SetViewState(state));
    MapViewState saved;
    ASSERT_TRUE(world.GetViewState(saved));

    View().Bookmarks().Toggle(nullptr);
    ASSERT_TRUE(world.SetCenter(-3.5, 40.25));
    View().Bookmarks().Toggle(nullptr);
    ASSERT_TRUE(world.SetViewState(saved));
    const CRouteMapBookmarks::BookmarkList marks = View().Bookmarks().GetBookmarks();
    ASSERT_EQ(marks.size(), 2u);

    Stop();
    Start();
    MapViewState restored;
    ASSERT_TRUE(View().GetWorldServer().GetViewState(restored));
    EXPECT_EQ(restored, saved) << restored.ToText() << L" / " << saved.ToText();
    EXPECT_EQ(View().Bookmarks().GetBookmarks(), marks);
    EXPECT_EQ(View().Bookmarks().GetCurrent(), View().Bookmarks().GetBookmarks().begin());

    // Fewer bookmarks at the next exit: the keys of the longer list go.
    View().Bookmarks().Clear();
    View().Bookmarks().Toggle(nullptr);
    Stop();
    Start();
    EXPECT_EQ(View().Bookmarks().GetBookmarks().size(), 1u);
}

TEST_F(RouteMapViewTest, TextsThatDoNotParseAreSkipped)
{
    const std::wstring section = CRouteMapView::Section;
    const std::wstring worldSection = section + L"\\" + CRouteMapView::WorldTypeId;
    Stop();
    {
        Profile p;
        ASSERT_TRUE(p.UseIniFile(iniPath));
        const std::wstring world = CRouteMapView::WorldTypeId;
        ProfileWriteString(p, section, L"Bookmark.0", world + L" 10.500000,20.250000,1000000,1.000000,0");
        ProfileWriteString(p, section, L"Bookmark.1", world + L" 10.5,20.25,abc,1.0,0");          // bad scale
        ProfileWriteString(p, section, L"Bookmark.2", L"unknown-map 10.500000,20.250000,1000000,1.000000,0");
        ProfileWriteString(p, section, L"Bookmark.3", world + L" 11,21,2000000,1.5,0");
        ProfileWriteString(p, section, L"Bookmark.4", world + L" 10.5 20.25 1000000 1 0"); // no separators
        ProfileWriteString(p, worldSection, L"MapContext", L"12.5,7.25,,1.0,0");
        p.Flush();
    }
    Start();
    const CRouteMapBookmarks::BookmarkList& marks = View().Bookmarks().GetBookmarks();
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks.front().state.latitude, 10.5);
    EXPECT_EQ(marks.front().state.longitude, 20.25);
    EXPECT_EQ(marks.front().state.scale, 1000000);
    EXPECT_EQ(marks.back().state.latitude, 11.0);
    EXPECT_EQ(marks.back().state.zoomFactor, 1.5);
    double lon = 0.0;
    double lat = 0.0;
    ASSERT_TRUE(View().GetWorldServer().GetCenter(&lon, &lat));
    EXPECT_NE(lat, 12.5);
    EXPECT_NE(lon, 7.25);
}

// A saved view or bookmark holding a number that is not finite is skipped:
// the map keeps a real centre and saves a real one again.
TEST_F(RouteMapViewTest, NonFiniteSavedViewsAreSkipped)
{
    const std::wstring section = CRouteMapView::Section;
    const std::wstring worldSection = section + L"\\" + CRouteMapView::WorldTypeId;
    const std::wstring world = CRouteMapView::WorldTypeId;
    for (const wchar_t* context : {L"nan,0.000000,50000000,3.000000,0", L"0.000000,inf,50000000,3.000000,0",
                                   L"10.000000,20.000000,50000000,-nan,0"}) {
        SCOPED_TRACE(std::string(context, context + std::wcslen(context)));
        Stop();
        {
            Profile p;
            ASSERT_TRUE(p.UseIniFile(iniPath));
            ProfileWriteString(p, worldSection, L"MapContext", context);
            ProfileWriteString(p, section, L"Bookmark.0", world + L" " + context);
            p.Flush();
        }
        Start();
        EXPECT_TRUE(View().Bookmarks().GetBookmarks().empty());
        MapViewState state;
        ASSERT_TRUE(View().GetWorldServer().GetViewState(state));
        EXPECT_TRUE(std::isfinite(state.latitude) && std::isfinite(state.longitude) &&
                    std::isfinite(state.zoomFactor))
            << state.ToText();
        Stop();
        {
            Profile p;
            ASSERT_TRUE(p.UseIniFile(iniPath));
            MapViewState saved;
            EXPECT_TRUE(saved.FromText(ProfileGetString(p, worldSection, L"MapContext", L"")));
        }
        Start();
    }
}

TEST_F(RouteMapViewTest, BookmarksToggleStepAndClear)
{
    IMapServer& world = View().GetWorldServer();
    const double places[][2] = {{8.0, 47.0}, {2.0, 48.0}, {-3.0, 40.0}};
    for (const auto& place : places) {
        ASSERT_TRUE(world.SetCenter(place[0], place[1]));
        View().Bookmarks().Toggle(nullptr);
        EXPECT_EQ(View().Bookmarks().GetCurrent(), View().Bookmarks().End());
    }
    ASSERT_EQ(View().Bookmarks().GetBookmarks().size(), 3u);
    EXPECT_TRUE(View().Bookmarks().HasInCurrentMap());

    auto index = [this](CRouteMapBookmarks::BookmarkPos pos) {
        return pos == View().Bookmarks().End() ? -1 : static_cast<int>(std::distance(View().Bookmarks().Begin(), pos));
    };
    auto at = [this](int i) { return i < 0 ? View().Bookmarks().End() : std::next(View().Bookmarks().Begin(), i); };
    struct Step {
        int from;
        bool forward;
        int to;
    };
    const Step steps[] = {{-1, true, 0}, {0, true, 1}, {2, true, 0}, {-1, false, 2}, {0, false, 2}, {2, false, 1}};
    for (const Step& s : steps) {
        EXPECT_EQ(index(View().Bookmarks().Step(at(s.from), s.forward, false)), s.to) << s.from << s.forward;
        EXPECT_EQ(index(View().Bookmarks().Step(at(s.from), s.forward, true)), s.to) << s.from << s.forward;
    }

    // Going to the next bookmark moves the map there.
    View().Bookmarks().GotoNext(true, false); // from the end: the first
    double lon = 0.0;
    double lat = 0.0;
    ASSERT_TRUE(world.GetCenter(&lon, &lat));
    EXPECT_NEAR(lon, 8.0, 1e-6);
    EXPECT_NEAR(lat, 47.0, 1e-6);
    EXPECT_EQ(index(View().Bookmarks().GetCurrent()), 0);

    // Toggling at the same view removes that bookmark; the next one becomes current.
    View().Bookmarks().Toggle(nullptr);
    EXPECT_EQ(View().Bookmarks().GetBookmarks().size(), 2u);
    EXPECT_EQ(index(View().Bookmarks().GetCurrent()), 0);
    EXPECT_NEAR(View().Bookmarks().GetCurrent()->state.longitude, 2.0, 1e-6);

    View().Bookmarks().Clear();
    EXPECT_TRUE(View().Bookmarks().GetBookmarks().empty());
    EXPECT_EQ(View().Bookmarks().GetCurrent(), View().Bookmarks().End());
    EXPECT_FALSE(View().Bookmarks().HasInCurrentMap());
    EXPECT_EQ(View().Bookmarks().Step(View().Bookmarks().End(), true, false), View().Bookmarks().End());
}

TEST_F(RouteMapViewTest, HomeMouseButtonAndPrintSettingsReachTheMap)
{
    // The first hint 0 applied the defaults.
    EXPECT_EQ(Map().GetHomePosition().longitude, 0.0);
    EXPECT_EQ(Map().GetHomePosition().latitude, 0.0);
    EXPECT_EQ(Map().GetMouseButtonKey(CMapView::LeftButton), 0u);
    EXPECT_TRUE(Map().AreGesturesEnabled());

    constexpr int ctrlL = (0x08 << 16) | 76;
    ApplySettings([](AppSettings& s) {
        s.HomeLat = 46.5;
        s.HomeLon = 7.25;
        s.MapMouseLButtonKeyEnabled = true;
        s.MapMouseLButtonKeyCode = ctrlL;
        s.MapMouseMButtonKeyEnabled = false;
        s.MapMouseMButtonKeyCode = 77;
        s.MapMouseRButtonKeyEnabled = true;
        s.MapMouseRButtonKeyCode = 82;
        s.MouseMoveZoomMode = 1;
        s.GesturesEnable = false;
    });
    EXPECT_EQ(Map().GetHomePosition().longitude, 7.25);
    EXPECT_EQ(Map().GetHomePosition().latitude, 46.5);
    EXPECT_EQ(Map().GetMouseButtonKey(CMapView::LeftButton), static_cast<std::uint32_t>(ctrlL));
    EXPECT_EQ(Map().GetMouseButtonKey(CMapView::MiddleButton), 0u); // switched off
    EXPECT_EQ(Map().GetMouseButtonKey(CMapView::RightButton), 82u);
    EXPECT_EQ(Map().GetMoveZoomMode(), 1);
    EXPECT_FALSE(Map().AreGesturesEnabled());

    // A move-zoom mode other than 0 or 1 keeps the one in use.
    ApplySettings([](AppSettings& s) { s.MouseMoveZoomMode = 2; });
    EXPECT_EQ(Map().GetMoveZoomMode(), 1);
    ApplySettings([](AppSettings& s) {
        s.MouseMoveZoomMode = 0;
        s.MapMouseLButtonKeyEnabled = false;
    });
    EXPECT_EQ(Map().GetMoveZoomMode(), 0);
    EXPECT_EQ(Map().GetMouseButtonKey(CMapView::LeftButton), 0u);

    // Pages of a printed map: at least one each way.
    struct Tiles {
        int x, y, across, down;
    };
    for (const Tiles& t : {Tiles{0, -3, 1, 1}, Tiles{1, 1, 1, 1}, Tiles{3, 2, 3, 2}}) {
        doc->GetSettingsForUpdate().PrintMapTilesX = t.x;
        doc->GetSettingsForUpdate().PrintMapTilesY = t.y;
        const MapPrintPages pages = Map().GetHost().GetPrintPages();
        EXPECT_EQ(pages.across, t.across) << t.x;
        EXPECT_EQ(pages.down, t.down) << t.y;
    }
    doc->GetSettingsForUpdate().PrintMapPreserveAspectRatio = true;
    EXPECT_TRUE(Map().GetHost().GetPrintPages().preserveAspect);
    doc->GetSettingsForUpdate().PrintMapPreserveAspectRatio = false;
    EXPECT_FALSE(Map().GetHost().GetPrintPages().preserveAspect);

    // Sheet outlines follow their setting on the world map; symbols theirs.
    EXPECT_TRUE(Map().AreSheetlinesShown());
    ApplySettings([](AppSettings& s) { s.SheetlinesShow = false; });
    EXPECT_FALSE(Map().AreSheetlinesShown());
    EXPECT_NE(Map().GetHost().GetSymbolServer(), nullptr);
    ApplySettings([](AppSettings& s) { s.SymbolsShow = false; });
    EXPECT_EQ(Map().GetHost().GetSymbolServer(), nullptr);
}

TEST_F(RouteMapViewTest, SnappingPullsPositionsOntoTheNearestTarget)
{
    OpenGpx();
    ZoomIn();
    IMapServer& world = *Map().GetMapServer();
    SnappingMapServer* snapping = Map().GetSnappingServer();
    ASSERT_EQ(snapping, &View().GetSnappingServer());
    EXPECT_EQ(snapping->GetServer(), &world);

    // A bookmark, the marker four pixels to its right, the home far off.
    const Point clicked{300, 200};
    View().Bookmarks().Toggle(&clicked);
    ASSERT_EQ(View().Bookmarks().GetBookmarks().size(), 1u);
    const MapViewState mark = View().Bookmarks().GetBookmarks().back().state;
    const Point b = PixelOf(mark.longitude, mark.latitude);
    double markerLon = 0.0;
    double markerLat = 0.0;
    // Pixels are truncated: aim at the middle of the pixel.
    ASSERT_TRUE(world.PixelToGeo(b.x + 4.5, b.y + 0.5, &markerLon, &markerLat, false));
    Map().SetMarker(markerLon, markerLat, 1, false);
    ASSERT_EQ(PixelOf(markerLon, markerLat).x, b.x + 4);
    ASSERT_EQ(PixelOf(markerLon, markerLat).y, b.y);
    double homeLon = 0.0;
    double homeLat = 0.0;
    ASSERT_TRUE(world.PixelToGeo(600, 320, &homeLon, &homeLat, false));
    ApplySettings([&](AppSettings& s) {
        s.HomeLon = homeLon;
        s.HomeLat = homeLat;
    });
    const Point h = PixelOf(homeLon, homeLat);
    const Point wpt = PixelOf(8.5, 47.5);   // waypoint A
    const Point route = PixelOf(8.0, 47.0); // the first point of route R1

    enum Target { Plain, Mark, Marker, Home, WptA };
    struct Case {
        const char* what;
        int flags;
        bool homeIcon;
        Point at;
        Target target;
    };
    const Case cases[] = {
        {"bookmark 5 px away", 0x10, true, {b.x - 3, b.y - 4}, Mark},
        {"bookmark 5 px below", 0x10, true, {b.x, b.y + 5}, Mark},
        {"bookmark 6 px away", 0x10, true, {b.x, b.y + 6}, Plain},
        {"bookmark out of the circle", 0x10, true, {b.x - 4, b.y - 4}, Plain},
        {"snapping off", 0, true, {b.x + 1, b.y}, Plain},
        {"bookmarks not asked", 0x0F, true, {b.x - 2, b.y}, Plain},
        {"marker 5 px away", 0x0F, true, {b.x - 1, b.y}, Marker},
        {"marker nearer", 0x14, true, {b.x + 3, b.y}, Marker},
        {"bookmark nearer", 0x14, true, {b.x + 1, b.y}, Mark},
        {"a tie keeps the earlier target", 0x14, true, {b.x + 2, b.y}, Marker},
        {"home within the icon", 0x01, true, {h.x + 8, h.y + 8}, Home},
        {"home icon hidden", 0x1F, false, {h.x + 2, h.y}, Plain},
        {"home not asked", 0x1E, true, {h.x + 2, h.y}, Plain},
        {"waypoint", 0x02, true, {wpt.x + 3, wpt.y}, WptA},
        {"waypoints not asked", 0x1D, true, {wpt.x + 3, wpt.y}, Plain},
        {"routes are no targets", 0x1F, true, {route.x + 1, route.y}, Plain},
    };
    for (const Case& c : cases) {
        doc->GetSettingsForUpdate().MapMouseSnapFlags = c.flags;
        doc->GetSettingsForUpdate().HomeShowIcon = c.homeIcon;
        double lon = 0.0;
        double lat = 0.0;
        ASSERT_TRUE(snapping->PixelToGeo(c.at.x, c.at.y, &lon, &lat, false)) << c.what;
        double wantLon = 0.0;
        double wantLat = 0.0;
        switch (c.target) {
        case Plain: ASSERT_TRUE(world.PixelToGeo(c.at.x, c.at.y, &wantLon, &wantLat, false)); break;
        case Mark: wantLon = mark.longitude, wantLat = mark.latitude; break;
        case Marker: wantLon = markerLon, wantLat = markerLat; break;
        case Home: wantLon = homeLon, wantLat = homeLat; break;
        case WptA: wantLon = 8.5, wantLat = 47.5; break;
        }
        EXPECT_EQ(lon, wantLon) << c.what;
        EXPECT_EQ(lat, wantLat) << c.what;
    }

}

// The pixels of the picture's opaque part that differ on the screen, with the
// picture's top-left corner at the given place.
int OpaqueMismatches(const QImage& screen, const QImage& picture, const QPoint& topLeft)
{
    int mismatches = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb want = picture.pixel(x, y);
            if (qAlpha(want) == 255 && screen.pixel(topLeft.x() + x, topLeft.y() + y) != (want | 0xFF000000u))
                ++mismatches;
        }
    }
    return mismatches;
}

TEST_F(RouteMapViewTest, HomeIconAndBookmarkPinsAreDrawnOnScreenOnly)
{
    const QImage pin(QStringLiteral(":/png/252.png"));
    const QImage home(QStringLiteral(":/png/262.png"));
    ASSERT_FALSE(pin.isNull());
    ASSERT_FALSE(home.isNull());
    EXPECT_TRUE(pin.hasAlphaChannel());
    EXPECT_TRUE(home.hasAlphaChannel());

    ZoomIn();
    double homeLon = 0.0;
    double homeLat = 0.0;
    ASSERT_TRUE(Map().GetMapServer()->PixelToGeo(200, 150, &homeLon, &homeLat, false));
    ApplySettings([&](AppSettings& s) {
        s.HomeShowIcon = false;
        s.HomeLon = homeLon;
        s.HomeLat = homeLat;
    });
    const QImage plain = Render();

    ApplySettings([](AppSettings& s) { s.HomeShowIcon = true; });
    const Point clicked{500, 300};
    View().Bookmarks().Toggle(&clicked);
    const MapViewState& mark = View().Bookmarks().GetBookmarks().back().state;
    const Point b = PixelOf(mark.longitude, mark.latitude);
    const Point h = PixelOf(homeLon, homeLat);
    const QRect pinRect(QPoint(b.x - 1, b.y - pin.height() + 1), pin.size());
    const QRect homeRect(QPoint(h.x - home.width() / 2, h.y - home.height() / 2), home.size());

    const QImage shown = Render();
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("/tmp/korvalinde-test-output")));
    shown.save(QStringLiteral("/tmp/korvalinde-test-output/map-home-and-bookmark-") +
               QString::fromStdString(LocaleName()) + QStringLiteral(".png"));
    EXPECT_EQ(OpaqueMismatches(shown, home, homeRect.topLeft()), 0);
    EXPECT_EQ(OpaqueMismatches(shown, pin, pinRect.topLeft()), 0);
    EXPECT_NE(shown.copy(homeRect), plain.copy(homeRect));
    EXPECT_NE(shown.copy(pinRect), plain.copy(pinRect));

    // A printed map carries neither.
    Map().SetPrinting(true);
    const QImage printed = Render();
    Map().SetPrinting(false);
    EXPECT_EQ(printed.copy(homeRect), plain.copy(homeRect));
    EXPECT_EQ(printed.copy(pinRect), plain.copy(pinRect));

    // Nor does a home outside the world.
    ApplySettings([](AppSettings& s) { s.HomeLat = 91.0; });
    EXPECT_FALSE(Map().IsHomePositionValid());
    EXPECT_EQ(Render().copy(homeRect), plain.copy(homeRect));
}

// A world map whose drawing runs out of memory.
class ExhaustedMapServer : public ProjMapServer {
public:
    bool Draw(QPainter*, bool*) override { throw std::bad_alloc(); }
};

TEST_F(RouteMapViewTest, OutOfMemoryTextIsCentred)
{
    doc->GetSettingsForUpdate().HomeShowIcon = false; // nothing else in the middle
    ExhaustedMapServer exhausted;
    Map().SetMapServer(&exhausted);
    const QImage image = Render();
    Map().SetMapServer(&View().GetWorldServer());

    // The dark pixels of the middle half are the two lines of text.
    const int w = image.width();
    const int h = image.height();
    int left = w;
    int right = -1;
    int top = h;
    int bottom = -1;
    for (int y = h / 4; y < 3 * h / 4; ++y) {
        for (int x = 5; x < w - 5; ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    ASSERT_GE(right, left);
    EXPECT_NEAR((left + right) / 2.0, w / 2.0, 4.0);
    EXPECT_NEAR((top + bottom) / 2.0, h / 2.0, 4.0);
    const QFontMetrics metrics(QFont{});
    EXPECT_GT(bottom - top, metrics.height()); // two lines
}

} // namespace

namespace {

bool HasColour(const QImage& image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour)
                return true;
    return false;
}

} // namespace

TEST_F(RouteMapViewTest, GarminMapOfTheSettingsIsShownWhenChosen)
{
    GarminMapServer& garmin = GetGarminServer(View());
    // Without a map path: the no-map text in grey.
    ASSERT_TRUE(View().OnCmdMsg(CmdId::MapGarminMap));
    EXPECT_EQ(Map().GetMapServer(), &garmin);
    DocCommandState state;
    ASSERT_TRUE(View().OnUpdateCmdUI(CmdId::MapGarminMap, state));
    EXPECT_TRUE(state.checked);
    EXPECT_TRUE(HasColour(Render(), qRgb(0x80, 0x80, 0x80)));
    EXPECT_FALSE(garmin.IsMapOpen());

    const std::wstring town = kvtest::TestDataPath("data/garmin/townutf8.img").wstring();
    ApplySettings([&](AppSettings& s) { s.GarminMap.mapPath = town; });
    EXPECT_TRUE(garmin.IsMapOpen());
    EXPECT_EQ(garmin.GetTitle(), town);
    ASSERT_TRUE(garmin.SetCenter(9.404, 47.604));
    ASSERT_TRUE(garmin.SetScale(10000, 1.0));
    Render();
    garmin.WaitForPicture();
    const QImage image = Render();
    EXPECT_TRUE(HasColour(image, qRgb(0xA9, 0xEF, 0xFF)));
    if (const char* keep = std::getenv("KV_KEEP_PICTURES"))
        image.save(QString::fromStdString(std::string(keep) + "/garmin_view.png"));

    ASSERT_TRUE(View().OnCmdMsg(CmdId::MapWorldMap));
    EXPECT_EQ(Map().GetMapServer(), &View().GetWorldServer());
    ApplySettings([](AppSettings& s) { s.GarminMap.mapPath.clear(); });
    EXPECT_FALSE(garmin.IsMapOpen());
}

TEST_F(RouteMapViewTest, GarminReloadsAndTheMapQuery)
{
    GarminMapServer& garmin = GetGarminServer(View());
    const std::wstring town = kvtest::TestDataPath("data/garmin/townutf8.img").wstring();
    ApplySettings([&](AppSettings& s) { s.GarminMap.mapPath = town; });
    ASSERT_TRUE(garmin.IsMapOpen());
    // The server draws in the settings' Garmin projection, and the map key
    // page follows the map's styles.
    std::wstring name;
    ASSERT_TRUE(garmin.GetName(name));
    EXPECT_NE(name.find(L"Mercator"), std::wstring::npos) << testing::PrintToString(name);
    EXPECT_NE(View().Info().GetMapKeyPage().find(L"Principal highway"), std::wstring::npos);

    // Hint 42 hands out the map as the document routes on it, open on the
    // town; hint 25 reloads it when it is shown and keeps its place.
    CUpdateHint query;
    doc->UpdateAllViews(nullptr, HintCode::QueryGarminMap, &query);
    EXPECT_EQ(query.value, 1);
    ASSERT_EQ(query.data, static_cast<void*>(&garmin.GetRouteMap()));
    EXPECT_TRUE(static_cast<IGarminRouteMap*>(query.data)->IsOpen());
    ASSERT_TRUE(View().OnCmdMsg(CmdId::MapGarminMap));
    ASSERT_TRUE(garmin.SetCenter(9.404, 47.604));
    doc->UpdateAllViews(nullptr, HintCode::ReloadMap, nullptr);
    EXPECT_TRUE(garmin.IsMapOpen());
    double lon = 0, lat = 0;
    ASSERT_TRUE(garmin.GetCenter(&lon, &lat));
    EXPECT_NEAR(lon, 9.404, 1e-9);
    EXPECT_NEAR(lat, 47.604, 1e-9);

    // A broken map file shows the no-map text.
    const kvtest::TempFolder folder("kv-garmin-broken");
    const std::string broken = folder.Path("broken.img");
    std::ofstream(broken, std::ios::binary) << std::string(4096, '\x55');
    ApplySettings([&](AppSettings& s) { s.GarminMap.mapPath = std::filesystem::path(broken).wstring(); });
    EXPECT_FALSE(garmin.IsMapOpen());
    EXPECT_TRUE(HasColour(Render(), qRgb(0x80, 0x80, 0x80)));
}

TEST_F(RouteMapViewTest, DroppedGarminMapBecomesCurrent)
{
    const std::wstring town = kvtest::TestDataPath("data/garmin/townutf8.img").wstring();
    frame->OnDropFiles({town}, false);
    QCoreApplication::sendPostedEvents(); // the map command the document posted
    EXPECT_EQ(doc->GetSettings().GarminMap.mapPath, town);
    EXPECT_EQ(Map().GetMapServer(), &GetGarminServer(View()));
    EXPECT_TRUE(GetGarminServer(View()).IsMapOpen());
    // A second drop changes nothing.
    const GarminMapConfig before = doc->GetSettings().GarminMap;
    frame->OnDropFiles({town}, false);
    QCoreApplication::sendPostedEvents(); // the map command the document posted
    EXPECT_EQ(doc->GetSettings().GarminMap, before);
    EXPECT_EQ(Map().GetMapServer(), &GetGarminServer(View()));
    // A file that is no Garmin map is not taken for one.
    EXPECT_FALSE(View().OpenDroppedMap(kvtest::TestDataPath("data/garmin/t.txt").wstring()));
}

TEST_F(RouteMapViewTest, GarminItemInfoAtAPoint)
{
    GarminMapServer& garmin = GetGarminServer(View());
    Point diner{};
    DocCommandState state;
    // On the world map the command is off and no text is made.
    ASSERT_TRUE(View().OnUpdateCmdUI(CmdId::ToolsMapItemInfo, state));
    EXPECT_FALSE(state.enabled);

    ApplySettings([](AppSettings& s) { s.GarminMap.mapPath = kvtest::TestDataPath("data/garmin/townutf8.img").wstring(); });
    ASSERT_TRUE(View().OnCmdMsg(CmdId::MapGarminMap));
    ASSERT_TRUE(garmin.IsMapOpen());
    ASSERT_TRUE(garmin.SetCenter(9.404, 47.604));
    ASSERT_TRUE(garmin.SetScale(10000, 1.0));
    Render();
    garmin.WaitForPicture();
    ASSERT_TRUE(garmin.GeoToPixelPt(9.402, 47.6022, &diner, false));

    std::wstring text;
    ASSERT_TRUE(View().Info().FormatItemInfoAt(diner, &text));
    EXPECT_EQ(text.rfind(L"Position[lat,lon]:", 0), 0u) << testing::PrintToString(text);
    const std::wstring level = L"\nMap level:" + std::to_wstring(garmin.GetLevel()) + L"\n";
    EXPECT_NE(text.find(level), std::wstring::npos) << testing::PrintToString(text);
    EXPECT_EQ(text.find(L"Levels 1..15") != std::wstring::npos, garmin.GetLevel() != 0);
    EXPECT_NE(text.find(L"---- Point ----"), std::wstring::npos) << testing::PrintToString(text);
    EXPECT_NE(text.find(L"Main Street Diner"), std::wstring::npos) << testing::PrintToString(text);

    // Far off the town nothing lies under the point.
    ASSERT_TRUE(garmin.SetCenter(0.0, 0.0));
    EXPECT_FALSE(View().Info().FormatItemInfoAt(garmin.GetClientRect().Centre(), &text));
}
