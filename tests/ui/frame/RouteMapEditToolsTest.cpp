// The map's editing tools (split, link, branch, sync, waypoint drag and
// erase) and its Edit and Project commands on the selection, driven with the
// mouse through the real view and document. The map is a linear server: the
// middle of 800 x 500 pixels is (0, 0) and a pixel is 1/128 degree, so the
// tests place points on pixels exactly.
#include "RecordingAppDoc.h"
#include "ProgramRun.h"
#include "app/commands/CommandIds.h"
#include "app/commands/Menu.h"
#include "app/core/Cmd.h"
#include "app/doc/Clipboard.h"
#include "app/doc/AppDoc.h"
#include "geo/model/Route.h"
#include "geo/model/Track.h"
#include "garmin/server/GarminMapServer.h"
#include "mapview/draw/MapItem.h"
#include "support/TestSupport.h"
#include "support/mapview/draw/LinearMapServer.h"
#include "ui/frame/RouteMapView.h"
#include "support/ui/frame/RouteMapServers.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// Runs the map's tools and commands through mouse events and command ids and checks the project,
// the undo list and the selection afterwards. The fixture builds a document and a view over a
// linear map server, and its helpers write GPX text whose points fall on chosen pixels, so
// positions can be compared exactly. A typical test opens such a body, selects items, chooses a
// tool by command, then clicks or drags and compares the routes as one text. Two derived fixtures
// put a recording document in place of the real one and catch the context menu, so that no device
// or popup is needed.
struct Pixel {
    int x;
    int y;
};

// Takes the URLs the desktop would open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Collected in the order of the calls; a test clears it before it runs the next command.
    std::vector<QUrl> urls;
public slots:
    // QDesktopServices finds the handler by its name in the meta object, so this must stay a slot
    // called Open that takes a QUrl. That is also why the class needs Q_OBJECT and the moc file
    // included at the end.
    void Open(const QUrl& url) { urls.push_back(url); }
};

// Remembers the points the document asks the views to select.
class SelectPointRecorder : public UpdateReceiver {
public:
    // The item and the point index of the SelectPoint hints, in the order of arrival.
    std::vector<std::pair<MetaItem, int>> selected;
    // Called as one of the document's views once a test has passed the recorder to AddView. Hints
    // with another code, or without data, are ignored, so other updates do not disturb the counts.
    void OnUpdate(UpdateReceiver*, HintCode code, CUpdateHint* hint) override
    {
        if (code == HintCode::SelectPoint && hint != nullptr)
            selected.emplace_back(hint->item, hint->index);
    }
};

class MapEditTools : public uitest::ProgramRun<> {
protected:
    void Start() override
    {
        ASSERT_NO_FATAL_FAILURE(StartDocument());
        // The view refers to the document and the profile, so both have to exist first.
        view = std::make_unique<CRouteMapView>(*doc, *profile);
        doc->OnNewDocument();
        view->resize(800, 500);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // Replaces the server the view started with, after the window has its size. The check that
        // follows compares pointers, because the helpers compute positions from this very server.
        view->ChooseMapServer(&server, false);
        ASSERT_EQ(Map().GetMapServer(), &server);
    }
    void Stop() override
    {
        // A recorder exists just in the test that made one. The document is told to drop it while
        // both are still there, so it keeps no pointer to an object that goes with the fixture.
        if (recorder)
            doc->RemoveView(recorder.get());
        // The view goes before the base class cleans up, since it was built on the document and
        // the profile.
        view.reset();
        ProgramRun::Stop();
    }

    CRouteMapCanvas& Map() { return view->GetMap(); }

    // These two turn pixels into the expected degrees with the same server the map uses. Pixel 400
    // across gives longitude 0, pixel 500 gives 100/128 = 0.78125.
    double Lon(int x) const { return server.LongitudeAt(x); }
    double Lat(int y) const { return server.LatitudeAt(y); }

    // Writes one point element for a pixel. Steps of 1/128 degree = 0.0078125 need seven decimals,
    // so ten lose nothing, and the positions read back equal those of Lon and Lat.
    static std::string PointXml(const char* tag, const LinearMapServer& server, Pixel p, const std::string& name)
    {
        // snprintf cuts a longer text at 199 characters, so the names passed in have to stay
        // short. Long comments are added by Wpt afterwards and do not pass through this buffer.
        char buffer[200];
        std::snprintf(buffer, sizeof buffer, "<%s lat=\"%.10f\" lon=\"%.10f\"><name>%s</name></%s>\n", tag,
                      server.LatitudeAt(p.y), server.LongitudeAt(p.x), name.c_str(), tag);
        return buffer;
    }
    // Names the points after the route and their index, so route "R" with three pixels has R0, R1
    // and R2. A result such as "R2,R1,R0" then tells where the points came from.
    std::string Rte(const std::string& name, const std::vector<Pixel>& pixels) const
    {
        std::string xml = "<rte><name>" + name + "</name>\n";
        for (std::size_t i = 0; i < pixels.size(); ++i)
            xml += PointXml("rtept", server, pixels[i], name + std::to_string(i));
        return xml + "</rte>\n";
    }
    // The comment goes into the XML as it is, so a caller writes special characters as entities,
    // for example &lt; for an angle bracket. It is put in front of the name element, which
    // PointXml always writes.
    std::string Wpt(const std::string& name, Pixel p, const std::string& comment = {}) const
    {
        std::string xml = PointXml("wpt", server, p, name);
        if (!comment.empty())
            xml.insert(xml.find("<name>"), "<cmt>" + comment + "</cmt>");
        return xml;
    }
    // Puts the points into a single segment, so the track has one child with index 0 however many
    // points it holds.
    std::string Trk(const std::string& name, const std::vector<Pixel>& pixels) const
    {
        std::string xml = "<trk><name>" + name + "</name><trkseg>\n";
        for (const Pixel& p : pixels)
            xml += PointXml("trkpt", server, p, "");
        return xml + "</trkseg></trk>\n";
    }
    // Wraps the elements into a GPX document and loads it. A second call in the same test starts
    // over with the new content, so item pointers taken before it must be fetched again.
    void Open(const std::string& body)
    {
        const std::string gpx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n" +
                                body + "</gpx>\n";
        ASSERT_NO_FATAL_FAILURE(OpenGpx(QByteArray::fromStdString(gpx)));
        // Loading must not switch the map to another server, or the pixels in the tests would no
        // longer meet the points.
        ASSERT_EQ(Map().GetMapServer(), &server);
    }

    // Returns the first route of that name, or null if there is none. Tests look routes up again
    // by name after an edit or undo, as splitting and joining may replace the route objects.
    Route* RouteNamed(const std::wstring& name)
    {
        for (Route* route : doc->GetProject().routes) {
            if (route->name == name)
                return route;
        }
        return nullptr;
    }
    CMapItem* ItemOf(const MetaItem& item) { return view->FindMapItem(item); }
    // Adds the item to the selection and leaves the other selected items alone, so a test that
    // wants one item clears the selection first. An item that is already selected is skipped,
    // since the toggle would deselect it.
    void Select(const MetaItem& item)
    {
        CMapItem* mapItem = ItemOf(item);
        ASSERT_NE(mapItem, nullptr);
        if (!mapItem->IsSelected())
            Map().ToggleItemSelection(mapItem);
    }
    // The routes of the project as "name:point names,..." in list order.
    std::wstring RouteTexts()
    {
        std::wstring text;
        for (const Route* route : doc->GetProject().routes) {
            if (!text.empty())
                text += L" | ";
            text += route->name + L":";
            for (std::size_t i = 0; i < route->size(); ++i)
                text += (i ? L"," : L"") + (*route)[i]->name.Str();
        }
        return text;
    }
    // Sends a move halfway before the one to the end, so the tool sees a real drag and not a jump.
    // Equal ends would be a press and release in place, for which Click exists.
    void Drag(Pixel from, Pixel to)
    {
        const QPoint a(from.x, from.y);
        const QPoint b(to.x, to.y);
        QTest::mousePress(&Map(), Qt::LeftButton, Qt::NoModifier, a);
        QTest::mouseMove(&Map(), (a + b) / 2);
        QTest::mouseMove(&Map(), b);
        QTest::mouseRelease(&Map(), Qt::LeftButton, Qt::NoModifier, b);
    }
    void Click(Pixel at) { QTest::mouseClick(&Map(), Qt::LeftButton, Qt::NoModifier, QPoint(at.x, at.y)); }
    // Asks the view for the state of a command and expects the view to answer for it. For a
    // command the view leaves to the document this fails, so such a case calls OnUpdateCmdUI
    // itself.
    DocCommandState Update(unsigned id)
    {
        DocCommandState state;
        EXPECT_TRUE(view->OnUpdateCmdUI(id, state)) << id;
        return state;
    }

    // Declared before the view, which holds a pointer to it: members are destroyed in reverse
    // order, so the server goes last. The rectangle matches the size given to the view in Start.
    LinearMapServer server{Rect{0, 0, 800, 500}};
    std::unique_ptr<CRouteMapView> view;
    std::unique_ptr<SelectPointRecorder> recorder;
};

TEST_F(MapEditTools, TheEditingModeCommandsChooseTheirToolAsARadioGroup)
{
    struct Case {
        unsigned id;
        int mode;
    };
    const Case cases[] = {
        {CmdId::MapModeErase, CMapView::ModeErase},   {CmdId::MapModeSplit, CMapView::ModeSplit},
        {CmdId::MapModeLink, CMapView::ModeLink},     {CmdId::MapModeInsert, CMapView::ModeInsert},
        {CmdId::MapModeSync, CMapView::ModeSync},     {CmdId::MapModeBranch, CMapView::ModeBranch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(view->OnCmdMsg(c.id));
        EXPECT_EQ(Map().GetToolMode(), c.mode);
        // After each choice the six commands are asked again, which shows that the new tool is
        // marked and that the earlier one has lost its mark.
        for (const Case& other : cases) {
            const DocCommandState state = Update(other.id);
            EXPECT_TRUE(state.enabled && state.radio);
            EXPECT_EQ(state.checked, other.id == c.id) << other.id;
        }
    }
}

TEST_F(MapEditTools, SplittingARouteOnALegGivesTwoPartsSharingTheSplitPositionAsOneStep)
{
    // R has legs of 200 pixels at y 250. L is a single point and follows R in the list, so the
    // results also show that both parts take R's place in front of L.
    ASSERT_NO_FATAL_FAILURE(Open(Rte("R", {{100, 250}, {300, 250}, {500, 250}, {700, 250}}) +
                                 Rte("L", {{100, 400}})));
    struct Case {
        const char* what;
        const wchar_t* routeName;
        Pixel at;
        const wchar_t* after; // empty: nothing changes
        Pixel split;
    };
    // The first part's new point is numbered by the points before it: W001 after R0, W003 after
    // R0, R1 and R2. The second part starts with W000. A click 2 pixels below the leg is moved
    // onto it, to y 250, while 20 pixels off is too far. A one-point route has no leg to split.
    const Case cases[] = {
        {"the first leg", L"R", {200, 252}, L"R_1:R0,W001 | R_2:W000,R1,R2,R3 | L:L0", {200, 250}},
        {"the last leg", L"R", {600, 249}, L"R_1:R0,R1,R2,W003 | R_2:W000,R3 | L:L0", {600, 250}},
        {"beside every leg", L"R", {200, 270}, L"", {}},
        {"a one-point route", L"L", {100, 400}, L"", {}},
    };
    const std::wstring before = RouteTexts();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Map().ClearSelection();
        // The route is looked up in each round, because the split and its undo in the round before
        // may have put another object in its place.
        ASSERT_NO_FATAL_FAILURE(Select(MetaItem::OfRoute(RouteNamed(c.routeName))));
        ASSERT_TRUE(view->OnCmdMsg(CmdId::MapModeSplit));
        Click(c.at);
        if (*c.after == L'\0') {
            EXPECT_EQ(RouteTexts(), before);
            EXPECT_TRUE(UndoNames().empty());
            continue;
        }
        EXPECT_EQ(RouteTexts(), c.after);
        // Safe to index here, because the text compared above starts with the two parts and the
        // cases without a split have already continued.
        const Route* first = doc->GetProject().routes[0];
        const Route* second = doc->GetProject().routes[1];
        // The end of the first part and the start of the second must both lie on the split
        // position, so no gap opens between the parts.
        EXPECT_DOUBLE_EQ(first->back()->lon, Lon(c.split.x));
        EXPECT_DOUBLE_EQ(first->back()->lat, Lat(c.split.y));
        EXPECT_DOUBLE_EQ(second->front()->lon, Lon(c.split.x));
        EXPECT_DOUBLE_EQ(second->front()->lat, Lat(c.split.y));
        // The first part is selected on the map.
        CMapItem* item = ItemOf(MetaItem::OfRoute(doc->GetProject().routes[0]));
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->IsSelected());
        EXPECT_EQ(UndoNames(), std::vector<std::wstring>{L"Split Route"});
        // One undo has to remove both parts and bring the old route back at its old place, since
        // the text includes the list order.
        doc->OnEditUndo();
        EXPECT_EQ(RouteTexts(), before);
        EXPECT_TRUE(UndoNames().empty());
    }
}

TEST_F(MapEditTools, InsertingOnTheLastLegNamesThePointAfterThePointCount)
{
    // The route has five points, so the new one is W005, counted from the whole route and not from
    // its place at index 4. If W005 is already in use by the first point, the number goes up to
    // W006.
    struct Case {
        const char* what;
        const char* lastName; // of the route's first point
        const wchar_t* after;
    };
    const Case cases[] = {
        {"the name for five", "R0", L"R:R0,R1,R2,R3,W005,R4"},
        {"the name for five is taken", "W005", L"R:W005,R1,R2,R3,W006,R4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string route = Rte("R", {{100, 250}, {200, 250}, {300, 250}, {400, 250}, {600, 250}});
        // The 15 characters are the length of "<name>R0</name>", so the whole element is replaced.
        // For the first case this writes the same text again.
        route.replace(route.find("<name>R0</name>"), 15, std::string("<name>") + c.lastName + "</name>");
        ASSERT_NO_FATAL_FAILURE(Open(route));
        const std::wstring before = RouteTexts();
        ASSERT_NO_FATAL_FAILURE(Select(MetaItem::OfRoute(RouteNamed(L"R"))));
        ASSERT_TRUE(view->OnCmdMsg(CmdId::MapModeInsert));
        // The press is one pixel below the last leg, midway between R3 at 400 and R4 at 600. The
        // new point belongs at the release pixel, not where the leg was pressed.
        Drag({500, 251}, {500, 200});
        EXPECT_EQ(RouteTexts(), c.after);
        const Route* r = RouteNamed(L"R");
        EXPECT_DOUBLE_EQ((*r)[4]->lon, Lon(500));
        EXPECT_DOUBLE_EQ((*r)[4]->lat, Lat(200));
        ASSERT_EQ(UndoNames().size(), 1u);
        doc->OnEditUndo();
        EXPECT_EQ(RouteTexts(), before);
    }
}

TEST_F(MapEditTools, LinkingJoinsThePickedEndsUnderTheNameOfTheRouteThatComesFirst)
{
    // S runs left to right at y 150, T at y 350; O is a single point.
    ASSERT_NO_FATAL_FAILURE(Open(Rte("S", {{100, 150}, {300, 150}, {500, 150}}) +
                                 Rte("T", {{200, 350}, {400, 350}}) + Rte("O", {{650, 250}})));
    struct Case {
        const char* what;
        const wchar_t* source;
        Pixel from; // the source's picked end
        Pixel to;   // the target's end
        const wchar_t* after;
    };
    // A link joins a last point to a first point, in either direction, and the route whose points
    // come first gives the name: dragging S's first onto T's last yields T. A single point counts
    // as both first and last, so O can go in front of T or behind it. Last onto last is refused,
    // as is (300, 350), which lies on T's leg between its two points.
    const Case cases[] = {
        {"source's last onto target's first", L"S", {500, 150}, {200, 350}, L"S:S0,S1,S2,T0,T1 | O:O0"},
        {"source's first onto target's last", L"S", {100, 150}, {400, 350}, L"T:T0,T1,S0,S1,S2 | O:O0"},
        {"a one-point source onto the target's first", L"O", {650, 250}, {200, 350},
         L"S:S0,S1,S2 | O:O0,T0,T1"},
        {"a one-point source onto the target's last", L"O", {650, 250}, {400, 350},
         L"S:S0,S1,S2 | T:T0,T1,O0"},
        {"last onto last is no link", L"S", {500, 150}, {400, 350}, L""},
        {"onto the target's middle is no link", L"S", {500, 150}, {300, 350}, L""},
    };
    const std::wstring before = RouteTexts();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Map().ClearSelection();
        // Just the source is selected; the target is found under the cursor at the release.
        ASSERT_NO_FATAL_FAILURE(Select(MetaItem::OfRoute(RouteNamed(c.source))));
        ASSERT_TRUE(view->OnCmdMsg(CmdId::MapModeLink));
        Drag(c.from, c.to);
        // An empty text stands for a refused link, after which the project and the undo list must
        // be untouched.
        if (*c.after == L'\0') {
            EXPECT_EQ(RouteTexts(), before);
            EXPECT_TRUE(UndoNames().empty());
            continue;
        }
        EXPECT_EQ(RouteTexts(), c.after);
        EXPECT_EQ(UndoNames(), std::vector<std::wstring>{L"Link Routes"});
        // Joining removes one route and changes another, yet a single undo has to restore both
        // together with their order.
        doc->OnEditUndo();
        EXPECT_EQ(RouteTexts(), before);
    }
}

TEST_F(MapEditTools, BranchingExtendsTheSourceAlongTheTargetThroughTheJunction)
{
    // T runs left to right at y 300; the source B ends above its middle leg.
    ASSERT_NO_FATAL_FAILURE(Open(Rte("T", {{100, 300}, {300, 300}, {500, 300}, {700, 300}}) +
                                 Rte("B", {{400, 100}, {400, 200}})));
    struct Case {
        const char* what;
        Pixel from; // the picked end of B
        const wchar_t* after;
    };
    // T is cut at the junction (400, 300) between T1 and T2, and its points are shared out. In the
    // first case B takes T0 and T1 in front of its own points and T keeps T2 and T3; in the second
    // B goes on with T2 and T3. A cut point at the start is W000, one after two points is W002.
    const Case cases[] = {
        // B's first point picked: B is extended backwards to T's start.
        {"the source's first point", {400, 100}, L"T:W000,T2,T3 | B:T0,T1,W002,B0,B1"},
        // B's last point picked: B goes on from the junction to T's end.
        {"the source's last point", {400, 200}, L"T:T0,T1,W002 | B:B0,B1,W000,T2,T3"},
    };
    const std::wstring before = RouteTexts();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Map().ClearSelection();
        ASSERT_NO_FATAL_FAILURE(Select(MetaItem::OfRoute(RouteNamed(L"B"))));
        ASSERT_TRUE(view->OnCmdMsg(CmdId::MapModeBranch));
        // Released 2 pixels below T's leg; the junction is still expected exactly on the leg, at y
        // 300.
        Drag(c.from, {400, 302});
        EXPECT_EQ(RouteTexts(), c.after);
        // Both hold the junction.
        const Route* t = RouteNamed(L"T");
        const Route* b = RouteNamed(L"B");
        // Both names must still exist after the branch. The check comes before the pointers are
        // used below.
        ASSERT_TRUE(t != nullptr && b != nullptr);
        // T keeps its right part in the first case and its left part in the second, so the
        // junction is its first or its last point. Plain equality works because the position falls
        // on whole pixels.
        const bool junctionInT = (t->front()->lon == Lon(400) && t->front()->lat == Lat(300)) ||
                                 (t->back()->lon == Lon(400) && t->back()->lat == Lat(300));
        EXPECT_TRUE(junctionInT);
        // OfRoute is called with a pointer to a non-const route. The route itself belongs to the
        // project and is not const; the const comes from the local variable alone.
        CMapItem* joined = ItemOf(MetaItem::OfRoute(const_cast<Route*>(b)));
        ASSERT_NE(joined, nullptr);
        EXPECT_TRUE(joined->IsSelected());
        EXPECT_EQ(UndoNames(), std::vector<std::wstring>{L"Branch Routes"});
        doc->OnEditUndo();
        EXPECT_EQ(RouteTexts(), before);
    }
    // A one-point route cannot be branched onto.
    ASSERT_NO_FATAL_FAILURE(Open(Rte("T", {{400, 300}}) + Rte("B", {{400, 100}, {400, 200}})));
    const std::wstring lone = RouteTexts();
    ASSERT_NO_FATAL_FAILURE(Select(MetaItem::OfRoute(RouteNamed(L"B"))));
    ASSERT_TRUE(view->OnCmdMsg(CmdId::MapModeBranch));
    // The release is exactly on T's one point, so the refusal comes from the missing leg and not
    // from a miss.
    Drag({400, 200}, {400, 300});
    EXPECT_EQ(RouteTexts(), lone);
    EXPECT_TRUE(UndoNames().empty());
}

TEST_F(MapEditTools, SyncSelectsThePointUnderTheCursorInTheOtherViewsWithoutAnUndoStep)
{
    ASSERT_NO_FATAL_FAILURE(Open(Rte("R", {{100, 250}, {300, 250}, {300, 250}, {500, 250}}) +
                                 Wpt("A", {600, 100}) + Wpt("B", {650, 100})));
    recorder = std::make_unique<SelectPointRecorder>();
    // From here on the document sends its updates to the recorder too. It is a fixture member so
    // that Stop can remove it, also when the test ends early.
    doc->AddView(recorder.get());
    Route* route = RouteNamed(L"R");
    ASSERT_TRUE(view->OnCmdMsg(CmdId::MapModeSync));
    struct Case {
        const char* what;
        Pixel at;
        MetaItem item;
        int index;
    };
    // Points 1 and 2 of R share pixel (300, 250), and the higher index wins. The click at (400,
    // 252) meets the leg from point 2 to point 3 and reports its start, 2. A waypoint is reported
    // as the waypoint list with its index, so B is 1.
    const Case cases[] = {
        {"a lone point", {100, 250}, MetaItem::OfRoute(route), 0},
        {"two points: the higher index", {300, 250}, MetaItem::OfRoute(route), 2},
        {"a leg: its start", {400, 252}, MetaItem::OfRoute(route), 2},
        {"a selected waypoint", {650, 100}, MetaItem::WaypointList(&doc->GetProject().waypoints), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Map().ClearSelection();
        ASSERT_NO_FATAL_FAILURE(Select(MetaItem::OfRoute(route)));
        ASSERT_NO_FATAL_FAILURE(Select(MetaItem::OfPoint(doc->GetProject().waypoints[1])));
        // Cleared after the selecting, so that a hint sent by the selection itself would not be
        // counted as one from the click.
        recorder->selected.clear();
        Click(c.at);
        ASSERT_EQ(recorder->selected.size(), 1u);
        EXPECT_EQ(recorder->selected[0].first, c.item);
        EXPECT_EQ(recorder->selected[0].second, c.index);
    }
    // Telling the other views what to select changes nothing in the project, so five clicks or
    // fewer must leave the undo list empty.
    EXPECT_TRUE(UndoNames().empty());
}

TEST_F(MapEditTools, SelectedWaypointsUnderThePressMoveTogetherAndEraseByClickOrRectangle)
{
    ASSERT_NO_FATAL_FAILURE(Open(Wpt("A", {300, 200}) + Wpt("B", {300, 200}) + Wpt("C", {500, 200})));
    // A reference to the project's own list, so its entries can be read again after the undo
    // steps.
    Wpts& points = doc->GetProject().waypoints;
    for (Waypoint* p : points)
        ASSERT_NO_FATAL_FAILURE(Select(MetaItem::OfPoint(p)));
    // A and B share the pressed pixel and move together by 40 pixels right and 60 down. C is
    // selected as well but is not under the press, so it must stay.
    Drag({300, 200}, {340, 260});
    for (int i : {0, 1}) {
        EXPECT_DOUBLE_EQ(points[i]->lon, Lon(340)) << i;
        EXPECT_DOUBLE_EQ(points[i]->lat, Lat(260)) << i;
    }
    EXPECT_DOUBLE_EQ(points[2]->lon, Lon(500));
    EXPECT_EQ(points[0]->name, L"A");
    // One step is recorded for each moved waypoint, which is why two undos follow.
    EXPECT_EQ(UndoNames(), (std::vector<std::wstring>{L"Change Waypoint", L"Change Waypoint"}));
    doc->OnEditUndo();
    doc->OnEditUndo();
    for (int i : {0, 1})
        EXPECT_DOUBLE_EQ(points[i]->lon, Lon(300)) << i;

    struct Case {
        const char* what;
        Pixel from, to; // equal: a click
        const wchar_t* left;
    };
    // C at (500, 200) is inside the rectangle from 480 to 520. The one from 380 to 420 lies
    // between A and B at 300 and C, so it removes nothing.
    const Case cases[] = {
        {"a click", {500, 200}, {500, 200}, L"AB"},
        {"a rectangle", {480, 150}, {520, 250}, L"AB"},
        {"a rectangle beside it", {380, 150}, {420, 250}, L"ABC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Map().ClearSelection();
        // Just C is selected, and the erase must leave the unselected A and B alone.
        ASSERT_NO_FATAL_FAILURE(Select(MetaItem::OfPoint(points[2])));
        ASSERT_TRUE(view->OnCmdMsg(CmdId::MapModeErase));
        if (c.from.x == c.to.x && c.from.y == c.to.y)
            Click(c.from);
        else
            Drag(c.from, c.to);
        std::wstring left;
        for (const Waypoint* p : points)
            left += p->name;
        EXPECT_EQ(left, c.left);
        // A case that removed nothing has no step to take back, and an undo there would have
        // nothing of its own to undo.
        if (left != L"ABC") {
            EXPECT_EQ(UndoNames(), std::vector<std::wstring>{L"Delete Waypoint"});
            doc->OnEditUndo();
        }
        EXPECT_TRUE(UndoNames().empty());
    }
}

TEST_F(MapEditTools, SelectionListsFollowTheirRule)
{
    ASSERT_NO_FATAL_FAILURE(Open(Wpt("A", {100, 100}) + Wpt("B", {150, 100}) + Wpt("C", {200, 100}) +
                                 Rte("R", {{100, 300}, {200, 300}, {300, 300}}) +
                                 Trk("T", {{100, 400}, {200, 400}})));
    ProjectContent& project = doc->GetProject();
    const MetaItem waypoints = MetaItem::WaypointList(&project.waypoints);
    const MetaItem route = MetaItem::OfRoute(project.routes[0]);
    const MetaItem track = MetaItem::OfTrack(project.tracks[0]);
    // Deliberately mixed: waypoint 2 comes before waypoint 0, with the route between them. The
    // expected entries follow the order in which their parents first appear, while the indices
    // inside an entry are sorted.
    const std::vector<CMapItem*> items = {ItemOf(MetaItem::OfPoint(project.waypoints[2])), ItemOf(route),
                                          ItemOf(MetaItem::OfPoint(project.waypoints[0])), ItemOf(track)};
    for (CMapItem* item : items)
        ASSERT_NE(item, nullptr);
    using Rule = CRouteMapView::SelectionRule;
    struct Case {
        const char* what;
        Rule rule;
        ItemPointSelections expected;
    };
    const MetaItem routes = MetaItem::RouteList(&project.routes);
    const MetaItem tracks = MetaItem::TrackList(&project.tracks);
    // By parent, the waypoints 2 and 0 become one entry {0, 2} for their list. A whole route lists
    // its three points as {0, 1, 2}; a whole track lists its segments, here the single {0},
    // although that segment has two points. With no segment selected, the two rules for whole ways
    // give the same result.
    const Case cases[] = {
        {"by parent", Rule::ByParent, {{waypoints, {0, 2}}, {routes, {0}}, {tracks, {0}}}},
        {"by parent, ways only", Rule::WaysByParent, {{routes, {0}}, {tracks, {0}}}},
        {"points by parent, ways whole", Rule::PointsByParentWaysWhole,
         {{waypoints, {0, 2}}, {route, {0, 1, 2}}, {track, {0}}}},
        {"ways whole", Rule::WaysWhole, {{route, {0, 1, 2}}, {track, {0}}}},
        {"ways and segments whole", Rule::WaysAndSegmentsWhole, {{route, {0, 1, 2}}, {track, {0}}}},
        {"ways with index 0", Rule::WaysIndexZero, {{route, {0}}, {track, {0}}}},
        {"all with index 0", Rule::AllIndexZero,
         {{MetaItem::OfPoint(project.waypoints[2]), {0}},
          {route, {0}},
          {MetaItem::OfPoint(project.waypoints[0]), {0}},
          {track, {0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ItemPointSelections list = view->MakeSelectionList(items, c.rule);
        // Sizes must agree before the loop uses one index for both lists.
        ASSERT_EQ(list.size(), c.expected.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i].item, c.expected[i].item) << i;
            EXPECT_EQ(list[i].indices, c.expected[i].indices) << i;
        }
    }
    EXPECT_TRUE(view->MakeSelectionList({}, Rule::ByParent).empty());
}

TEST_F(MapEditTools, DeleteAndCutTakeTheWholeMapSelectionInOneStep)
{
    // Delete and cut go through the same steps and differ in the command, the name of the undo
    // step and the clipboard.
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut" : "delete");
        ASSERT_NO_FATAL_FAILURE(Open(Wpt("A", {100, 100}) + Wpt("B", {150, 100}) + Wpt("C", {200, 100}) +
                                     Wpt("D", {250, 100}) + Rte("R", {{100, 300}, {200, 300}}) +
                                     Rte("Q", {{100, 400}, {200, 400}})));
        ProjectContent& project = doc->GetProject();
        const unsigned id = cut ? CmdId::EditCut : CmdId::EditDelete;
        // Nothing is selected after loading, so the command must be off until the items are
        // picked.
        EXPECT_FALSE(Update(id).enabled);
        // Index 2 is left out, so the indices have a gap. Removing by stale positions would take C
        // or miss D.
        for (int i : {0, 1, 3})
            ASSERT_NO_FATAL_FAILURE(Select(MetaItem::OfPoint(project.waypoints[i])));
        ASSERT_NO_FATAL_FAILURE(Select(MetaItem::OfRoute(project.routes[1])));
        EXPECT_TRUE(Update(id).enabled);
        // One entry per list: the waypoint list with three indices, the route list with one.
        std::vector<ItemPointSelection> list =
            view->MakeSelectionList(view->SelectedItems(), CRouteMapView::SelectionRule::ByParent);
        ASSERT_EQ(list.size(), 2u);
        // The order of the selected items is not part of what is tested here, so the entries are
        // brought into a fixed order first.
        if (list[0].item.kind != MetaItemKind::WaypointList)
            std::swap(list[0], list[1]);
        EXPECT_EQ(list[0].item, MetaItem::WaypointList(&project.waypoints));
        EXPECT_EQ(list[0].indices, (IndexSet{0, 1, 3}));
        EXPECT_EQ(list[1].item, MetaItem::RouteList(&project.routes));
        EXPECT_EQ(list[1].indices, IndexSet{1});

        ASSERT_TRUE(view->OnCmdMsg(id));
        // C and R were not selected and must be what is left.
        ASSERT_EQ(project.waypoints.size(), 1u);
        EXPECT_EQ(project.waypoints[0]->name, L"C");
        ASSERT_EQ(project.routes.size(), 1u);
        EXPECT_EQ(project.routes[0]->name, L"R");
        EXPECT_EQ(UndoNames(),
                  std::vector<std::wstring>{cut ? L"Cut Multiple Items" : L"Delete Multiple Items"});
        if (cut) {
            // The clipboard holds what went: the project's paste brings it back.
            EXPECT_TRUE(Update(CmdId::EditPaste).enabled);
        }
        // The waypoints and the route were taken from two lists, but one undo has to fill both
        // again.
        doc->OnEditUndo();
        EXPECT_EQ(project.waypoints.size(), 4u);
        EXPECT_EQ(project.routes.size(), 2u);
        EXPECT_TRUE(UndoNames().empty());
    }
}

TEST_F(MapEditTools, CopyThenPasteAppendsTheSelectionToTheProject)
{
    ASSERT_NO_FATAL_FAILURE(Open(Wpt("A", {100, 100}) + Rte("R", {{100, 300}, {200, 300}})));
    ProjectContent& project = doc->GetProject();
    ASSERT_NO_FATAL_FAILURE(Select(MetaItem::OfPoint(project.waypoints[0])));
    ASSERT_NO_FATAL_FAILURE(Select(MetaItem::OfRoute(project.routes[0])));
    ASSERT_TRUE(view->OnCmdMsg(CmdId::EditCopy));
    // Copying reads the project and must not leave an undo step.
    EXPECT_TRUE(UndoNames().empty());
    ASSERT_TRUE(Update(CmdId::EditPaste).enabled);
    ASSERT_TRUE(view->OnCmdMsg(CmdId::EditPaste));
    // The pasted items come after the existing ones, so the copy of the route is at index 1. One
    // waypoint and one route arrive in a single step.
    EXPECT_EQ(project.waypoints.size(), 2u);
    ASSERT_EQ(project.routes.size(), 2u);
    EXPECT_EQ(project.routes[1]->size(), 2u);
    EXPECT_EQ(UndoNames().size(), 1u);
}

TEST_F(MapEditTools, PasteNeedsSomethingTheProjectCanTake)
{
    // Written to directly, so that the test can offer formats which no selection on the map would
    // produce.
    IDocClipboard* clipboard = doc->GetUi().GetClipboard();
    ASSERT_NE(clipboard, nullptr);
    const std::string gpx = "<?xml version=\"1.0\"?><gpx version=\"1.1\" creator=\"t\" "
                            "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg/></trk></gpx>";
    struct Case {
        ClipboardFormat format;
        bool enabled;
    };
    // The text is the same in each case, so the offered format alone decides. Track segments need
    // a track to go into, which the project as a whole is not, and plain text is no item format
    // either.
    const Case cases[] = {
        {ClipboardFormat::TrackSegments, false}, {ClipboardFormat::Text, false},
        {ClipboardFormat::Tracks, true},         {ClipboardFormat::Routes, true},
        {ClipboardFormat::Waypoints, true},      {ClipboardFormat::Project, true},
    };
    for (const Case& c : cases) {
        // The format's enum value is its index in the table, and the MIME type names the failing
        // case.
        SCOPED_TRACE(ClipboardFormats[static_cast<std::size_t>(c.format)].mimeType);
        ASSERT_TRUE(clipboard->Write(ClipboardFormatSet{c.format}, gpx, false));
        EXPECT_EQ(Update(CmdId::EditPaste).enabled, c.enabled);
    }
}

TEST_F(MapEditTools, InvertShowExclusivelyAndSelectAllActOnTheMapSelection)
{
    ASSERT_NO_FATAL_FAILURE(Open(Wpt("A", {100, 100}) + Wpt("B", {150, 100}) + Rte("R", {{100, 300}, {200, 300}}) +
                                 Rte("Q", {{100, 400}, {200, 400}, {300, 400}}) + Rte("P", {{500, 400}, {600, 400}})));
    ProjectContent& project = doc->GetProject();
    EXPECT_FALSE(Update(CmdId::ProjectInvert).enabled);
    EXPECT_FALSE(Update(CmdId::ProjectShowExclusively).enabled);
    ASSERT_NO_FATAL_FAILURE(Select(MetaItem::OfPoint(project.waypoints[0])));
    // A waypoint has no direction to reverse, so it does not enable the command. It stays selected
    // below and must come through the inversion unchanged.
    EXPECT_FALSE(Update(CmdId::ProjectInvert).enabled); // a waypoint only
    ASSERT_NO_FATAL_FAILURE(Select(MetaItem::OfRoute(project.routes[0])));
    ASSERT_NO_FATAL_FAILURE(Select(MetaItem::OfRoute(project.routes[1])));
    ASSERT_TRUE(Update(CmdId::ProjectInvert).enabled);
    ASSERT_TRUE(view->OnCmdMsg(CmdId::ProjectInvert));
    // R and Q were selected and are reversed in one step, while P was not and keeps its order.
    EXPECT_EQ(RouteTexts(), L"R:R1,R0 | Q:Q2,Q1,Q0 | P:P0,P1");
    EXPECT_EQ(project.waypoints[0]->name, L"A");
    EXPECT_EQ(project.waypoints[1]->name, L"B");
    EXPECT_EQ(UndoNames().size(), 1u);
    doc->OnEditUndo();
    EXPECT_EQ(RouteTexts(), L"R:R0,R1 | Q:Q0,Q1,Q2 | P:P0,P1");

    ASSERT_TRUE(Update(CmdId::ProjectShowExclusively).enabled);
    ASSERT_TRUE(view->OnCmdMsg(CmdId::ProjectShowExclusively));
    // The selected routes stay visible and P is hidden. A single undo shows it again.
    EXPECT_EQ(project.routes[0]->visible, 1);
    EXPECT_EQ(project.routes[1]->visible, 1);
    EXPECT_EQ(project.routes[2]->visible, 0);
    EXPECT_EQ(UndoNames().size(), 1u);
    doc->OnEditUndo();
    EXPECT_EQ(project.routes[2]->visible, 1);

    // Select All selects every item of the map, without telling the document.
    Map().ClearSelection();
    ASSERT_TRUE(Update(CmdId::EditSelectAll).enabled);
    ASSERT_TRUE(view->OnCmdMsg(CmdId::EditSelectAll));
    // The map holds two waypoints and three routes, so five items, and the selection must be as
    // large as the map's own list.
    EXPECT_EQ(Map().GetSelection().size(), Map().GetItems().size());
    EXPECT_EQ(Map().GetItems().size(), 5u);
}

TEST_F(MapEditTools, CommandsWaitWhileAToolActionRuns)
{
    ASSERT_NO_FATAL_FAILURE(Open(Rte("R", {{100, 300}, {200, 300}})));
    ASSERT_NO_FATAL_FAILURE(Select(MetaItem::OfRoute(doc->GetProject().routes[0])));
    EXPECT_TRUE(Update(CmdId::EditDelete).enabled);
    // The button is held down on the route's first point, which keeps a tool action running while
    // the commands are tried.
    QTest::mousePress(&Map(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 300));
    ASSERT_TRUE(Map().IsActionRunning());
    // The commands are sent even though they report disabled: a shortcut could still arrive, and
    // the handlers themselves must refuse. The route checked after the release shows that nothing
    // was deleted.
    for (unsigned id : {CmdId::EditCopy, CmdId::EditCut, CmdId::EditDelete, CmdId::EditSelectAll}) {
        EXPECT_FALSE(Update(id).enabled) << id;
        view->OnCmdMsg(id);
    }
    // Released on the pixel of the press, so the action ends without moving the point and without
    // an undo step.
    QTest::mouseRelease(&Map(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 300));
    EXPECT_EQ(doc->GetProject().routes.size(), 1u);
    EXPECT_TRUE(UndoNames().empty());
    // While a route is drawn nothing may change the project under it.
    DocCommandState undo;
    EXPECT_FALSE(view->OnUpdateCmdUI(CmdId::EditUndo, undo)); // the document decides
    ASSERT_TRUE(view->OnCmdMsg(CmdId::MapDrawRoute));
    // The command alone switches to drawing; the first click puts down a point, after which
    // drawing is checked to be running.
    Click({400, 100});
    ASSERT_TRUE(Map().IsDrawingRunning());
    // During drawing the view answers for Undo and Redo itself and turns them off, although it
    // left Undo to the document a moment ago. Update also fails if the view does not answer.
    for (unsigned id : {CmdId::EditUndo, CmdId::EditRedo, CmdId::EditDelete, CmdId::ProjectInvert,
                        CmdId::ProjectShowExclusively, CmdId::DeviceSendRoute, CmdId::EditProperties,
                        CmdId::ProjectPointRenaming, CmdId::ProjectCreateMilestones, CmdId::ProjectCourseWizard,
                        CmdId::ProjectTimePlanner})
        EXPECT_FALSE(Update(id).enabled) << id;
    // Ends the drawing, after which the route selected at the start must be enough to enable the
    // tools again.
    Map().StopDrawing();
    EXPECT_FALSE(Map().IsDrawingRunning());
    // The tools work on the selected route again.
    for (unsigned id : {CmdId::ProjectStraighten, CmdId::ProjectSimplify, CmdId::ProjectClearElevation,
                        CmdId::DeviceSendRoute, CmdId::EditProperties, CmdId::ProjectPointRenaming,
                        CmdId::ProjectCreateMilestones, CmdId::ProjectCourseWizard, CmdId::ProjectTimePlanner})
        EXPECT_TRUE(Update(id).enabled) << id;
}

TEST_F(MapEditTools, OpenLinkHandsOnlyASafeLinkToTheDesktop)
{
    // The space in the name is intended, as it has to survive the way from the comment to the URL.
    const QString notes = WriteFile(QStringLiteral("my notes.txt"), "plain text");
    ASSERT_FALSE(notes.isEmpty());
    const QString script = WriteFile(QStringLiteral("run.sh"), "#!/bin/sh\n");
    // The executable bit is what sets this file apart from the text file above, so it is set
    // explicitly.
    ASSERT_TRUE(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_NO_FATAL_FAILURE(Open(Wpt("A", {100, 100}, "see &lt;www.example.org/a&gt;") +
                                 Wpt("B", {200, 100}, "run &lt;javascript:alert(1)&gt;") + Wpt("C", {300, 100}) +
                                 Wpt("D", {400, 100}, "&lt;file://" + notes.toStdString() + "&gt;") +
                                 Wpt("E", {500, 100}, "&lt;file://" + script.toStdString() + "&gt;")));
    // Built with QUrl and turned into text the same way as the caught URL, so both sides have the
    // same form of the space.
    const std::string notesUrl = QUrl::fromLocalFile(notes).toString().toStdString();
    UrlCatcher catcher;
    // The javascript scheme gets a handler as well. If the view passed such a link on, it would
    // land in the catcher and fail the test.
    for (const char* scheme : {"http", "javascript", "file"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "Open");
    ProjectContent& project = doc->GetProject();
    struct Case {
        const char* what;
        int point;
        bool enabled;
        const char* opened; // null: nothing
    };
    const Case cases[] = {
        {"a www link", 0, true, "http://www.example.org/a"},
        {"a script link", 1, true, nullptr},
        {"no link", 2, false, nullptr},
        {"a text file", 3, true, notesUrl.c_str()},
        {"an executable file", 4, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        catcher.urls.clear();
        Map().ClearSelection();
        ASSERT_NO_FATAL_FAILURE(Select(MetaItem::OfPoint(project.waypoints[c.point])));
        EXPECT_EQ(Update(CmdId::EditOpenLink).enabled, c.enabled);
        // Sent in the disabled case too, where it must open nothing.
        view->OnCmdMsg(CmdId::EditOpenLink);
        if (c.opened == nullptr) {
            EXPECT_TRUE(catcher.urls.empty());
        } else {
            ASSERT_EQ(catcher.urls.size(), 1u);
            EXPECT_EQ(catcher.urls[0].toString().toStdString(), c.opened);
        }
    }
    // Two selected items: no link to open.
    ASSERT_NO_FATAL_FAILURE(Select(MetaItem::OfPoint(project.waypoints[0])));
    // The last case left waypoint E selected and the line above added A to it.
    EXPECT_FALSE(Update(CmdId::EditOpenLink).enabled);
    // The handlers point to the local catcher, so they are removed before it goes out of scope.
    for (const char* scheme : {"http", "javascript", "file"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

// --- Sending the selection to the device ------------------------------------------------

class MapDeviceSend : public MapEditTools {
protected:
    // Supplies the recording document in place of the real one; the rest of the fixture keeps
    // using it through doc.
    std::unique_ptr<CAppDoc> MakeDocument(Profile& runProfile, QtDocUi& runUi) override
    {
        return std::make_unique<uitest::RecordingAppDoc>(runProfile, runUi);
    }
    // The unchecked cast is valid because MakeDocument above creates the document of this fixture
    // with that very type.
    uitest::RecordingAppDoc& Recorder() { return static_cast<uitest::RecordingAppDoc&>(*doc); }
};

TEST_F(MapDeviceSend, EachSendTakesTheSelectedItemsOfItsKindInOneTransfer)
{
    ASSERT_NO_FATAL_FAILURE(Open(Wpt("A", {100, 100}) + Wpt("B", {200, 100}) + Rte("R1", {{100, 200}, {300, 200}}) +
                                 Rte("R2", {{100, 300}, {300, 300}}) + Trk("T1", {{400, 100}, {600, 100}}) +
                                 Trk("T2", {{400, 300}, {600, 300}})));
    ProjectContent& p = doc->GetProject();
    const MetaItem waypoints = MetaItem::WaypointList(&p.waypoints);
    const MetaItem routes = MetaItem::RouteList(&p.routes);
    const MetaItem tracks = MetaItem::TrackList(&p.tracks);
    using Indices = std::vector<IndexSet::Index>;
    struct Case {
        const char* what;
        std::vector<MetaItem> selected;
        unsigned command;
        bool sent;
        MetaItem list;
        Indices indices;
    };
    // Items of another kind are passed over, not refused: two routes with a waypoint still send
    // the routes. They are selected as R2, R1 and arrive as {0, 1}, since the indices are an
    // ordered set. Without an item of the wanted kind the command is off.
    const Case cases[] = {
        {"nothing selected", {}, CmdId::DeviceSendWaypoint, false, {}, {}},
        {"a waypoint", {MetaItem::OfPoint(p.waypoints[1])}, CmdId::DeviceSendWaypoint, true, waypoints, {1}},
        {"two routes and a waypoint",
         {MetaItem::OfRoute(p.routes[1]), MetaItem::OfPoint(p.waypoints[0]), MetaItem::OfRoute(p.routes[0])},
         CmdId::DeviceSendRoute,
         true,
         routes,
         {0, 1}},
        {"no route among them", {MetaItem::OfPoint(p.waypoints[0]), MetaItem::OfTrack(p.tracks[0])},
         CmdId::DeviceSendRoute, false, {}, {}},
        {"the second track", {MetaItem::OfRoute(p.routes[0]), MetaItem::OfTrack(p.tracks[1])}, CmdId::DeviceSendTrack,
         true, tracks, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Map().ClearSelection();
        for (const MetaItem& item : c.selected)
            ASSERT_NO_FATAL_FAILURE(Select(item));
        // Cleared in each round, so the count below stands for this command alone.
        Recorder().sends.clear();
        EXPECT_EQ(Update(c.command).enabled, c.sent);
        // Also sent when it is disabled, to show that the handler itself sends nothing then.
        view->OnCmdMsg(c.command);
        if (!c.sent) {
            EXPECT_TRUE(Recorder().sends.empty());
            continue;
        }
        // Two selected routes must go out as one call with two indices, not as two calls.
        ASSERT_EQ(Recorder().sends.size(), 1u);
        EXPECT_TRUE(Recorder().sends[0].list == c.list);
        EXPECT_EQ(Recorder().sends[0].children, c.indices);
        EXPECT_FALSE(Recorder().sends[0].asOtherKind);
    }
    // While a route is drawn nothing is sent, whatever is selected.
    Map().ClearSelection();
    // A route is selected on purpose: its send command would be enabled now if no drawing were
    // running.
    ASSERT_NO_FATAL_FAILURE(Select(MetaItem::OfRoute(p.routes[0])));
    ASSERT_TRUE(view->OnCmdMsg(CmdId::MapDrawRoute));
    Click({700, 450});
    ASSERT_TRUE(Map().IsDrawingRunning());
    Recorder().sends.clear();
    // Both the state and the command itself are checked, as a disabled state alone would not stop
    // a command that is sent directly.
    for (unsigned id : {CmdId::DeviceSendWaypoint, CmdId::DeviceSendRoute, CmdId::DeviceSendTrack}) {
        EXPECT_FALSE(Update(id).enabled) << id;
        view->OnCmdMsg(id);
    }
    EXPECT_TRUE(Recorder().sends.empty());
    Map().StopDrawing();
}

TEST_F(MapDeviceSend, TheItemToolsTakeExactlyOneItemOfTheirKind)
{
    ASSERT_NO_FATAL_FAILURE(Open(Wpt("A", {100, 100}) + Rte("R1", {{100, 200}, {300, 200}}) +
                                 Rte("R2", {{100, 300}, {300, 300}}) + Trk("T1", {{400, 100}, {600, 100}})));
    // From now on the tools are noted down. Without this the document would run its own version of
    // them.
    Recorder().recordTools = true;
    ProjectContent& p = doc->GetProject();
    const MetaItem wpt = MetaItem::OfPoint(p.waypoints[0]);
    const MetaItem r1 = MetaItem::OfRoute(p.routes[0]);
    const MetaItem r2 = MetaItem::OfRoute(p.routes[1]);
    const MetaItem t1 = MetaItem::OfTrack(p.tracks[0]);
    struct Case {
        const char* what;
        std::vector<MetaItem> selected;
        bool properties; // Properties: exactly one item of any kind
        bool tools;      // the way tools: exactly one route, track or segment
    };
    // Properties takes a single item of either kind, the other four tools a single way. Two
    // routes, or a route with a waypoint, enable none of them, even though just one of the latter
    // is a way.
    const Case cases[] = {
        {"nothing", {}, false, false},
        {"a waypoint", {wpt}, true, false},
        {"a route", {r1}, true, true},
        {"a track", {t1}, true, true},
        {"two routes", {r1, r2}, false, false},
        {"a route and a waypoint", {r2, wpt}, false, false},
    };
    // The texts must equal the names under which the recording document notes the calls.
    const std::pair<unsigned, const wchar_t*> tools[] = {
        {CmdId::ProjectPointRenaming, L"Point Renaming"},
        {CmdId::ProjectCreateMilestones, L"Milestones"},
        {CmdId::ProjectCourseWizard, L"Course Wizard"},
        {CmdId::ProjectTimePlanner, L"Time Planner"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Map().ClearSelection();
        for (const MetaItem& item : c.selected)
            ASSERT_NO_FATAL_FAILURE(Select(item));
        Recorder().tools.clear();
        EXPECT_EQ(Update(CmdId::EditProperties).enabled, c.properties);
        view->OnCmdMsg(CmdId::EditProperties);
        // The tools run in table order after Properties, and the expected list below is built in
        // the same order, so the comparison covers the sequence as well.
        for (const auto& [id, name] : tools) {
            EXPECT_EQ(Update(id).enabled, c.tools) << id;
            view->OnCmdMsg(id);
        }
        std::vector<std::wstring> expected;
        if (c.properties)
            expected.push_back(L"Properties");
        if (c.tools) {
            for (const auto& tool : tools)
                expected.push_back(tool.second);
        }
        std::vector<std::wstring> called;
        for (const auto& call : Recorder().tools) {
            called.push_back(call.tool);
            // A call is expected just in cases with one selected item, so the first item is the
            // one the tool must have received.
            EXPECT_TRUE(call.item == c.selected.front());
        }
        EXPECT_EQ(called, expected);
    }
}

// --- The context menu ---------------------------------------------------------------

class MapContextMenu : public MapEditTools {
protected:
    // Shows nothing: takes the menu and runs the chosen command as the
    // window's routing would.
    void Start() override
    {
        // The base has to build the view first, since the hook below is set on it. A failure there
        // ends this function before the view is used.
        ASSERT_NO_FATAL_FAILURE(MapEditTools::Start());
        // Stands in for the popup. The menu is copied because it is checked after the call has
        // returned. A chosen command goes to the view first and to the document if the view does
        // not take it.
        view->showContextMenu = [this](const Menu& menu, QPoint) {
            shown.push_back(menu);
            if (choose != 0 && !view->OnCmdMsg(choose))
                doc->OnCommand(choose);
        };
    }
    std::wstring Clipboard() { return QGuiApplication::clipboard()->text().toStdWString(); }

    std::vector<Menu> shown;
    // The command to run when a menu is shown; 0 chooses nothing, like closing the menu.
    unsigned choose = 0;
};

// Looks at the menu's own entries and does not go down into submenus, so a submenu has to be
// passed in by itself.
bool HasCommand(const Menu& menu, unsigned id)
{
    for (int i = 0; i < menu.GetItemCount(); ++i) {
        if (menu.GetItem(i).id == id)
            return true;
    }
    return false;
}

TEST_F(MapContextMenu, TheMapMenuWithEditAndProjectInFront)
{
    // Sent straight to the map, so the menu has been recorded by the time sendEvent returns.
    QContextMenuEvent keyboard(QContextMenuEvent::Keyboard, QPoint(0, 0), Map().mapToGlobal(QPoint(0, 0)));
    QCoreApplication::sendEvent(&Map(), &keyboard);
    ASSERT_EQ(shown.size(), 1u);
    const Menu& menu = shown[0];
    // Stops the test before the first three entries are read by index.
    ASSERT_GT(menu.GetItemCount(), 3);
    EXPECT_EQ(menu.GetItem(0).text, L"&Edit");
    ASSERT_TRUE(menu.GetItem(0).submenu);
    EXPECT_EQ(menu.GetItem(1).text, L"&Project");
    ASSERT_TRUE(menu.GetItem(1).submenu);
    EXPECT_EQ(menu.GetItem(2).id, kMenuSeparatorId);
    EXPECT_TRUE(menu.GetItem(2).text.empty());
    EXPECT_TRUE(HasCommand(*menu.GetItem(0).submenu, CmdId::EditCopy));
    // Then the Map menu's own entries; from the keyboard nothing is appended.
    EXPECT_NE(menu.GetItem(menu.GetItemCount() - 1).id, CmdId::EditCopyCoordinates);
    EXPECT_FALSE(HasCommand(menu, CmdId::ToolsMapItemInfo));
}

TEST_F(MapContextMenu, CopyCoordinatesCopiesTheClickedPointOrFromTheKeyboardTheCentre)
{
    struct Case {
        const char* what;
        bool keyboard;
        Pixel at;
        Pixel copied;
    };
    // The keyboard event carries position (0, 0), but the centre (400, 250) of the 800 x 500 map
    // is what must be copied.
    const Case cases[] = {
        {"right click", false, {200, 150}, {200, 150}},
        {"keyboard", true, {0, 0}, {400, 250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shown.clear();
        // Emptied so that the text of the case before cannot pass for a new copy.
        QGuiApplication::clipboard()->clear();
        // Makes the hook run the copy command as soon as the menu is shown, while the clicked
        // point is still known to the view.
        choose = CmdId::EditCopyCoordinates;
        if (c.keyboard) {
            QContextMenuEvent keyboard(QContextMenuEvent::Keyboard, QPoint(0, 0), Map().mapToGlobal(QPoint(0, 0)));
            QCoreApplication::sendEvent(&Map(), &keyboard);
        } else {
            QTest::mousePress(&Map(), Qt::RightButton, Qt::NoModifier, QPoint(c.at.x, c.at.y));
            QTest::mouseRelease(&Map(), Qt::RightButton, Qt::NoModifier, QPoint(c.at.x, c.at.y));
        }
        ASSERT_EQ(shown.size(), 1u);
        const Menu& menu = shown[0];
        const int n = menu.GetItemCount();
        // The window enables what the view enables.
        EXPECT_TRUE(Update(CmdId::EditCopyCoordinates).enabled);
        if (c.keyboard) {
            EXPECT_NE(menu.GetItem(n - 1).id, CmdId::EditCopyCoordinates);
        } else {
            // A separator and Copy Coordinates with the text of the Edit menu.
            EXPECT_EQ(menu.GetItem(n - 2).id, kMenuSeparatorId);
            EXPECT_EQ(menu.GetItem(n - 1).id, CmdId::EditCopyCoordinates);
            EXPECT_EQ(menu.GetItem(n - 1).text, L"Copy Coordinates");
        }
        EXPECT_FALSE(HasCommand(menu, CmdId::ToolsMapItemInfo));
        std::wstring expected;
        // The view formats the expected position itself, so the test does not depend on the
        // position format in use.
        ASSERT_TRUE(view->FormatPositionAt(&expected, Point{c.copied.x, c.copied.y}, true));
        EXPECT_EQ(Clipboard(), expected);
    }
    // Outside the map's positions: no entry of its own.
    shown.clear();
    choose = 0;
    // The server now refuses to convert pixels, as if the click lay outside the map. It is
    // switched back before the checks, so an early end cannot leave it off.
    server.SetConvertible(false);
    QTest::mousePress(&Map(), Qt::RightButton, Qt::NoModifier, QPoint(200, 150));
    QTest::mouseRelease(&Map(), Qt::RightButton, Qt::NoModifier, QPoint(200, 150));
    server.SetConvertible(true);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].GetItem(shown[0].GetItemCount() - 1).id, CmdId::EditCopyCoordinates);
}

TEST_F(MapContextMenu, MapItemInfoOnlyAtAPointOverAnOpenGarminMap)
{
    EXPECT_TRUE(view->OpenDroppedMap(kvtest::TestDataPath("data/garmin/townutf8.img").wstring()));
    // The dropped file must have made the Garmin server the current one and opened a map in it.
    // Otherwise the missing entry in the later checks would prove nothing.
    ASSERT_EQ(Map().GetMapServer(), &GetGarminServer(*view));
    ASSERT_TRUE(GetGarminServer(*view).IsMapOpen());
    // Taken from the map's actual size, so the click lies over the map that has just been opened.
    const QPoint centre(Map().width() / 2, Map().height() / 2);
    QTest::mousePress(&Map(), Qt::RightButton, Qt::NoModifier, centre);
    QTest::mouseRelease(&Map(), Qt::RightButton, Qt::NoModifier, centre);
    QContextMenuEvent keyboard(QContextMenuEvent::Keyboard, QPoint(0, 0), Map().mapToGlobal(QPoint(0, 0)));
    QCoreApplication::sendEvent(&Map(), &keyboard);
    ASSERT_EQ(shown.size(), 2u);
    const Menu& atPoint = shown[0];
    const int n = atPoint.GetItemCount();
    ASSERT_GT(n, 3);
    // Map Item Info is third from the end, with Copy Coordinates last. The count checked above
    // keeps these indices in range.
    EXPECT_EQ(atPoint.GetItem(n - 3).id, CmdId::ToolsMapItemInfo);
    EXPECT_EQ(atPoint.GetItem(n - 3).text, L"Map Item Info...");
    EXPECT_EQ(atPoint.GetItem(n - 1).id, CmdId::EditCopyCoordinates);
    // The second menu came from the keyboard. The same Garmin map is open, but there is no clicked
    // point, so the entry is missing.
    EXPECT_FALSE(HasCommand(shown[1], CmdId::ToolsMapItemInfo));
    // Over the world map there is none.
    view->ChooseMapServer(&view->GetWorldServer(), false);
    QTest::mousePress(&Map(), Qt::RightButton, Qt::NoModifier, centre);
    QTest::mouseRelease(&Map(), Qt::RightButton, Qt::NoModifier, centre);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_FALSE(HasCommand(shown[2], CmdId::ToolsMapItemInfo));
}

} // namespace

#include "RouteMapEditToolsTest.moc"
