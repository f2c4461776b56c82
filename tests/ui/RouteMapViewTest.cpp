// The document's map view in the main window: the project's items on the world
// map and how they follow edits, the marker, the close veto while drawing, and
// the map position and bookmarks kept in the profile.
#include "app/AppDoc.h"
#include "app/CmdSetItemVisibleState.h"
#include "app/CmdStructural.h"
#include "app/Profile.h"
#include "app/QtDocUi.h"
#include "geo/Route.h"
#include "geo/Track.h"
#include "mapview/MapItem.h"
#include "platform/MessageBox.h"
#include "ui/MainFrame.h"
#include "ui/RouteMapView.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Two waypoints, two routes and two tracks make six items on the map. T1 has two segments, so that
// a point in the second one can be told from a point of the whole track. GPX gives the latitude
// first, while the map's SetCenter takes the longitude first.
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

// Runs the real document and main window against a settings file in a temporary folder. Start and
// Stop can be called again within a test to play a restart: the folder and the file stay, and all
// program objects are made anew.
class RouteMapViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        iniPath = (dir.path() + QStringLiteral("/Korvalinde.ini")).toStdString();
        // Answers message boxes with No, so that none waits for a user and blocks the run.
        previousHook = SetMessageBoxHook([](const MessageBoxRequest&) { return MessageResult::No; });
        Start();
    }
    void TearDown() override
    {
        // Stop comes before the old hook is put back, so a message box raised while closing is
        // still answered.
        Stop();
        SetMessageBoxHook(previousHook);
    }

    // A run of the program: profile, document and shown main window.
    void Start()
    {
        // Built from the bottom up: the profile is read first, the document needs the profile and
        // the user interface, and the window needs the document. The user interface learns of the
        // document and the window afterwards, as it exists before both.
        profile = std::make_unique<Profile>();
        ASSERT_TRUE(profile->UseIniFile(iniPath));
        ui = std::make_unique<QtDocUi>(*profile);
        doc = std::make_unique<CAppDoc>(*profile, *ui);
        ui->SetDocument(doc.get());
        frame = std::make_unique<CMainFrame>(*doc, *profile);
        ASSERT_TRUE(frame->Create());
        ui->SetMainWindow(frame.get());
        frame->resize(1000, 720);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        // Comes last, so the window is already there when the empty project is announced.
        doc->OnNewDocument();
    }
    void Stop()
    {
        // The pointer tests let Stop run after a Start that failed halfway or after an earlier
        // Stop. The window goes first because it was built on the document and the profile; the
        // profile goes last and is flushed, so the next Start finds in the file what the closing
        // saved.
        if (frame) {
            frame->close();
            frame.reset();
        }
        doc.reset();
        ui.reset();
        if (profile)
            profile->Flush();
        profile.reset();
    }

    void OpenGpx()
    {
        const QString path = dir.path() + QStringLiteral("/tour.gpx");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kGpx);
        // Closing writes out what is buffered; the document opens the file by its path right
        // after.
        file.close();
        ASSERT_TRUE(doc->OnOpenDocument(path.toStdWString()));
    }

    // These three look up the current objects at each call. A reference taken from them before
    // Stop must not be used after the next Start.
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
        // Built from the project alone, so comparing it with Shown tests the map against the data.
        // Waypoints share the one flag of their list, while each route and each track has its own.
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

    void SetVisible(const MetaItem& item, bool visible)
    {
        // Goes through a document command, as an edit by the user does, so the map has to follow
        // by way of the document and is not told directly.
        ASSERT_TRUE(doc->ExecuteCmd(
            std::make_unique<CmdSetItemVisibleState>(L"Visible", doc.get(), &Project(), item, visible)));
    }

    QTemporaryDir dir;
    std::string iniPath;
    std::unique_ptr<Profile> profile;
    std::unique_ptr<QtDocUi> ui;
    std::unique_ptr<CAppDoc> doc;
    std::unique_ptr<CMainFrame> frame;
    MessageBoxHook previousHook;
};

std::string LocaleName()
{
    // An empty LC_ALL counts as unset. The name becomes part of the screenshot's file name, so
    // runs under different locales do not overwrite each other's picture.
    const char* name = std::getenv("LC_ALL");
    return name != nullptr && *name != '\0' ? name : "C";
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
    // Shown and Expected would also agree if both were empty; the count of 2 + 2 + 2 rules that
    // out.
    EXPECT_EQ(Shown().size(), 6u);

    // Centre the project so that the picture shows it, then keep a screenshot.
    ASSERT_TRUE(Map().GetMapServer()->SetCenter(5.0, 46.0));
    Map().update();
    // Lets the event loop run for a moment, so that the queued repaint is handled before the
    // window is grabbed.
    QTest::qWait(50);
    const QString outDir = QStringLiteral("/tmp/korvalinde-test-output");
    ASSERT_TRUE(QDir().mkpath(outDir));
    const QImage shot = frame->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(outDir + QStringLiteral("/main-window-project-") + QString::fromStdString(LocaleName()) +
                          QStringLiteral(".png")));

    // Hiding the waypoint list takes every waypoint off; showing brings them back first.
    SetVisible(MetaItem::WaypointList(&Project().waypoints), false);
    EXPECT_EQ(Shown(), Expected());
    // Six less the two waypoints. Routes and tracks have flags of their own and stay.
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
    // The call returns false although the track is selected afterwards, so the result must not be
    // read as the new selection state. Now the route and the track are both selected.
    EXPECT_FALSE(Map().ToggleItemSelection(trackItem));
    EXPECT_TRUE(trackItem->IsSelected());

    SetVisible(MetaItem::OfTrack(t1), false);
    EXPECT_EQ(View().FindMapItem(MetaItem::OfTrack(t1)), nullptr);
    EXPECT_EQ(Shown(), Expected());
    // Of the two selected items the route is left. Its map item is still the same object, so
    // hiding one element does not rebuild the others.
    EXPECT_EQ(Map().GetSelection().size(), 1u);
    EXPECT_EQ(View().FindMapItem(MetaItem::OfRoute(r1)), routeItem);
    EXPECT_TRUE(routeItem->IsSelected());

    SetVisible(MetaItem::OfTrack(t1), true);
    // Looked up again, because the earlier item left the map when the track was hidden. The
    // selection has to be remembered apart from that item.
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
    // A deleted element must leave the selection as well, or the set would keep an item that the
    // map no longer has.
    EXPECT_TRUE(Map().GetSelection().empty());
    EXPECT_EQ(Shown(), Expected());
    EXPECT_EQ(Shown().size(), before.size() - 1);

    doc->OnEditUndo();
    // Undo brings back the same Route object at its old index, not a copy. The item list taken
    // before the delete can therefore be compared as it is.
    EXPECT_EQ(Project().routes[0], r1);
    EXPECT_EQ(Shown(), before);
}

TEST_F(RouteMapViewTest, SelectPointSelectsContainerAndSetsMarker)
{
    OpenGpx();
    Track* t1 = Project().tracks[0];
    TrkSeg* second = (*t1)[1];
    // Index 1 in the second segment of T1 is the point at latitude 49.5 and longitude 5.0, which
    // the marker is checked against below.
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
    // Selecting a point replaces the selection: the track marked earlier is dropped when the route
    // is chosen.
    EXPECT_FALSE(trackItem->IsSelected());
    Map().GetMarker(&lon, &lat, &kind, &visible);
    EXPECT_EQ(kind, 1);
    EXPECT_DOUBLE_EQ(lat, 45.0);
    // R2 has two points with the indexes 0 and 1, so 2 is the first index past the end. The
    // marker's kind goes back to 0.
    CUpdateHint beyond(MetaItem::OfRoute(r2), 2);
    doc->UpdateAllViews(nullptr, HintCode::ShowPoint, &beyond);
    Map().GetMarker(&lon, &lat, &kind, &visible);
    EXPECT_EQ(kind, 0);
}

// Records the broadcasts another view receives.
class RecordingReceiver : public UpdateReceiver {
public:
    // Keeps the sender and the code only. The hint belongs to the caller and is left alone.
    void OnUpdate(UpdateReceiver* sender, HintCode code, CUpdateHint*) override { received.emplace_back(sender, code); }
    std::vector<std::pair<UpdateReceiver*, HintCode>> received;
};

TEST_F(RouteMapViewTest, DrawingIsAnnouncedAndPositionQueriesAreAnswered)
{
    RecordingReceiver other;
    doc->AddView(&other);
    View().OnBeginDrawing();
    View().OnEndDrawing();
    // Must be taken off before it goes out of scope, as the document would otherwise still call
    // it. It also keeps the position hints below out of the record.
    doc->RemoveView(&other);
    // Both broadcasts carry the view itself as sender, and the begin comes before the end.
    const std::vector<std::pair<UpdateReceiver*, HintCode>> expected = {
        {&View(), HintCode::BeginBulkUpdate}, {&View(), HintCode::EndBulkUpdate}};
    EXPECT_EQ(other.received, expected);

    // The hint takes latitude, then longitude, the reverse of SetCenter. A value of 1 afterwards
    // is the answer that a view has dealt with it.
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
    // Here the hint travels empty and the view fills in the position. The centre is compared
    // within 1e-6 degrees, the marker above exactly.
    doc->UpdateAllViews(nullptr, HintCode::QueryMapPosition, &query);
    EXPECT_EQ(query.value, 1);
    EXPECT_NEAR(query.latitude, 47.25, 1e-6);
    EXPECT_NEAR(query.longitude, 8.75, 1e-6);
}

TEST_F(RouteMapViewTest, CloseIsVetoedOnlyWhenTheDrawingMayNotEnd)
{
    bool agree = false;
    // Captures the flag by reference, so the steps below change the answer just by setting it.
    View().queryEndDrawing = [&agree]() { return agree; };
    // The hint starts with 1, meaning that closing is allowed, and a view objects by setting 0. No
    // drawing runs yet, so the refusal of the callback plays no part.
    CUpdateHint idle(nullptr, 1);
    View().OnUpdate(nullptr, HintCode::QueryClose, &idle);
    EXPECT_EQ(idle.value, 1);

    View().SetDrawingRunning(true);
    CUpdateHint refused(nullptr, 1);
    View().OnUpdate(nullptr, HintCode::QueryClose, &refused);
    EXPECT_EQ(refused.value, 0);
    // The same running drawing may now end, so the value stays 1 and the drawing is stopped on the
    // way.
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
    // Read back from the server, so the restart is compared with what the server really holds and
    // not with the numbers put in.
    ASSERT_TRUE(world.GetViewState(saved));

    View().ToggleBookmark(nullptr);
    ASSERT_TRUE(world.SetCenter(-3.5, 40.25));
    View().ToggleBookmark(nullptr);
    // The view in force at the exit is the one that is stored, so the map goes back to it after
    // the second bookmark was set elsewhere.
    ASSERT_TRUE(world.SetViewState(saved));
    // A copy, since the view and its own list are gone after Stop.
    const CRouteMapView::BookmarkList marks = View().GetBookmarks();
    ASSERT_EQ(marks.size(), 2u);

    Stop();
    Start();
    MapViewState restored;
    ASSERT_TRUE(View().GetWorldServer().GetViewState(restored));
    EXPECT_EQ(restored, saved) << restored.ToText() << L" / " << saved.ToText();
    EXPECT_EQ(View().GetBookmarks(), marks);
    EXPECT_EQ(View().GetCurrentBookmark(), View().GetBookmarks().begin());

    // Fewer bookmarks at the next exit: the keys of the longer list go.
    View().ClearBookmarks();
    View().ToggleBookmark(nullptr);
    Stop();
    Start();
    // If the second bookmark's key from the first exit stayed in the file, two bookmarks would be
    // read here.
    EXPECT_EQ(View().GetBookmarks().size(), 1u);
}

TEST_F(RouteMapViewTest, TextsThatDoNotParseAreSkipped)
{
    const std::wstring section = CRouteMapView::Section;
    const std::wstring worldSection = section + L"\\" + CRouteMapView::WorldTypeId;
    MapViewState before;
    // The program has to be closed first, or its own saving at exit would write over the texts put
    // in below.
    Stop();
    {
        // A profile of its own on the same file. The block ends it after the flush, before Start
        // opens the file again.
        Profile p;
        ASSERT_TRUE(p.UseIniFile(iniPath));
        const std::wstring world = CRouteMapView::WorldTypeId;
        ProfileWriteString(p, section, L"Bookmark.0", world + L" 10.500000,20.250000,1000000,1.000000,0");
        ProfileWriteString(p, section, L"Bookmark.1", world + L" 10.5,20.25,abc,1.0,0");          // bad scale
        ProfileWriteString(p, section, L"Bookmark.2", L"unknown-map 10.500000,20.250000,1000000,1.000000,0");
        ProfileWriteString(p, section, L"Bookmark.3", world + L" 11,21,2000000,1.5,0");
        ProfileWriteString(p, section, L"Bookmark.4", world + L" 10.5 20.25 1000000 1 0"); // no separators
        // The third field, the scale, is empty. The text is then dropped as a whole: the two
        // readable numbers before it must not move the map.
        ProfileWriteString(p, worldSection, L"MapContext", L"12.5,7.25,,1.0,0");
        p.Flush();
    }
    Start();
    const CRouteMapView::BookmarkList& marks = View().GetBookmarks();
    // Only Bookmark.0 and Bookmark.3 can be read. Three texts that fail lie around them, so a bad
    // one is passed over and does not end the reading.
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

TEST_F(RouteMapViewTest, BookmarksToggleStepAndClear)
{
    IMapServer& world = View().GetWorldServer();
    const double places[][2] = {{8.0, 47.0}, {2.0, 48.0}, {-3.0, 40.0}};
    for (const auto& place : places) {
        ASSERT_TRUE(world.SetCenter(place[0], place[1]));
        View().ToggleBookmark(nullptr);
        // Adding a bookmark makes none current. That is why the first step further down starts
        // from the end position.
        EXPECT_EQ(View().GetCurrentBookmark(), View().BookmarkEnd());
    }
    ASSERT_EQ(View().GetBookmarks().size(), 3u);
    EXPECT_TRUE(View().HasBookmarkInCurrentMap());

    // Turns a position into a number, with -1 for the end; the next lambda does the reverse. The
    // steps can then be listed as plain numbers.
    auto index = [this](CRouteMapView::BookmarkPos pos) {
        return pos == View().BookmarkEnd() ? -1 : static_cast<int>(std::distance(View().BookmarkBegin(), pos));
    };
    auto at = [this](int i) { return i < 0 ? View().BookmarkEnd() : std::next(View().BookmarkBegin(), i); };
    struct Step {
        int from;
        bool forward;
        int to;
    };
    // Stepping goes round in both directions: forward from 2 leads to 0 and backward from 0 to 2.
    // From the end, forward gives the first and backward the last.
    const Step steps[] = {{-1, true, 0}, {0, true, 1}, {2, true, 0}, {-1, false, 2}, {0, false, 2}, {2, false, 1}};
    for (const Step& s : steps) {
        EXPECT_EQ(index(View().StepBookmark(at(s.from), s.forward, false)), s.to) << s.from << s.forward;
        // The last argument makes no difference here, where all three bookmarks were set on the
        // same map.
        EXPECT_EQ(index(View().StepBookmark(at(s.from), s.forward, true)), s.to) << s.from << s.forward;
    }

    // Going to the next bookmark moves the map there.
    View().GotoNextBookmark(true, false); // from the end: the first
    double lon = 0.0;
    double lat = 0.0;
    ASSERT_TRUE(world.GetCenter(&lon, &lat));
    EXPECT_NEAR(lon, 8.0, 1e-6);
    EXPECT_NEAR(lat, 47.0, 1e-6);
    EXPECT_EQ(index(View().GetCurrentBookmark()), 0);

    // Toggling at the same view removes that bookmark; the next one becomes current.
    View().ToggleBookmark(nullptr);
    EXPECT_EQ(View().GetBookmarks().size(), 2u);
    EXPECT_EQ(index(View().GetCurrentBookmark()), 0);
    // With the bookmark at longitude 8 removed, the one at longitude 2 moves up to index 0 and is
    // current.
    EXPECT_NEAR(View().GetCurrentBookmark()->state.longitude, 2.0, 1e-6);

    View().ClearBookmarks();
    EXPECT_TRUE(View().GetBookmarks().empty());
    EXPECT_EQ(View().GetCurrentBookmark(), View().BookmarkEnd());
    EXPECT_FALSE(View().HasBookmarkInCurrentMap());
    // With no bookmarks there is nothing to step to, and the end position comes back.
    EXPECT_EQ(View().StepBookmark(View().BookmarkEnd(), true, false), View().BookmarkEnd());
}

} // namespace
