// Project/Routing in the running program over the routing town, a Garmin map
// with routing data: the route or track selected in the project tree (or on
// the map) becomes a track along the roads, leg by leg, under the progress
// window; every failure is a message box, answered here. Drawing a route
// with Ctrl held routes its legs along the roads too.
#include "app/commands/CommandIds.h"
#include "app/core/Cmd.h"
#include "controls/qt/ColumnTreeView.h"
#include "garmin/server/GarminMapServer.h"
#include "mapview/draw/MapItem.h"
#include "mapview/draw/MapWayStencil.h"
#include "support/TestSupport.h"
#include "support/garmintools/router/RoutingTownTopology.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/ProjectView.h"
#include "ui/frame/RouteMapView.h"
#include "ProgramRun.h"
#include "support/ui/frame/RouteMapServers.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QProgressBar>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using kvtest::router::Topology;

constexpr double Unit = 360.0 / 16777216.0;  // of the map's coordinates

constexpr const wchar_t* NoMap =
    L"The Garmin map is not available.\nPlease proceed to preferences and enter a valid Garmin map path.";
constexpr const wchar_t* Disabled = L"Routing is currently disabled.\nPlease select a routing profile from "
                                    L"Menu-Options-Preferences-Routing and try again.";
constexpr const wchar_t* NoMemory = L"Routing failed.\nThere is not enough memory available to calculate the path. "
                                    L"To solve the problem please use a smaller map or reduce the routing distance.";
constexpr const wchar_t* NoPath =
    L"Routing failed.\nNo valid path found to connect the wanted points using the current profile.";

// The window's user interface, watching its progress windows: how many were
// opened, their texts, and whether the bar was a marquee while the work ran.
class WatchedUi : public QtDocUi {
public:
    using QtDocUi::QtDocUi;

    int opened = 0;
    std::vector<std::wstring> texts;
    bool marqueeSeen = false;

    std::unique_ptr<IDocProgress> OpenProgress(const std::wstring& caption, unsigned showDelayMs,
                                               const wchar_t* placementSection, unsigned marqueePeriodMs) override
    {
        ++opened;
        std::unique_ptr<IDocProgress> real =
            QtDocUi::OpenProgress(caption, showDelayMs, placementSection, marqueePeriodMs);
        if (!real)
            return nullptr;
        return std::make_unique<Watched>(*this, std::move(real));
    }

    // The progress window's bar, found among the windows.
    static QProgressBar* FindProgressBar()
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* bar = window->findChild<QProgressBar*>())
                return bar;
        return nullptr;
    }

private:
    class Watched : public IDocProgress {
    public:
        Watched(WatchedUi& ui, std::unique_ptr<IDocProgress> real) : m_ui(ui), m_real(std::move(real)) {}
        void SetProgress(const std::wstring& text, int percent) override
        {
            m_ui.texts.push_back(text);
            m_real->SetProgress(text, percent);
        }
        bool PumpMessages() override
        {
            if (QProgressBar* bar = FindProgressBar())
                m_ui.marqueeSeen |= bar->minimum() == 0 && bar->maximum() == 0;
            return m_real->PumpMessages();
        }
        void ResetCancel() override { m_real->ResetCancel(); }
        void Close() override { m_real->Close(); }

    private:
        WatchedUi& m_ui;
        std::unique_ptr<IDocProgress> m_real;
    };
};

// How far (m) a position lies from the nearest road of the town's topology
// (its ways through their shape points), on a local plane.
double DistanceToRoads(const Topology& town, double lat, double lon)
{
    const double ky = 111195.0, kx = 111195.0 * std::cos(lat * M_PI / 180.0);
    double best = 1e300;
    for (const Topology::Way& way : town.ways) {
        for (std::size_t i = 1; i < way.nodes.size(); ++i) {
            const Topology::Point& a = town.nodes.at(way.nodes[i - 1]);
            const Topology::Point& b = town.nodes.at(way.nodes[i]);
            const double ax = (a.lon - lon) * kx, ay = (a.lat - lat) * ky;
            const double bx = (b.lon - lon) * kx, by = (b.lat - lat) * ky;
            const double dx = bx - ax, dy = by - ay;
            const double len2 = dx * dx + dy * dy;
            const double t = len2 > 0 ? std::clamp(-(ax * dx + ay * dy) / len2, 0.0, 1.0) : 0.0;
            best = std::min(best, std::hypot(ax + t * dx, ay + t * dy));
        }
    }
    return best;
}

// A position on the grid of the map's coordinates, where the router's
// snapped points lie.
Waypoint OnGrid(const Topology::Point& p)
{
    Waypoint w;
    w.lat = std::round(p.lat / Unit) * Unit;
    w.lon = std::round(p.lon / Unit) * Unit;
    return w;
}

class ProjectRouting : public uitest::ProgramRun<> {
protected:
    void Start() override
    {
        // The document's user interface is watched.
        profile = std::make_unique<Profile>();
        ASSERT_TRUE(profile->UseIniFile(iniPath));
        auto watched = std::make_unique<WatchedUi>(*profile);
        watchedUi = watched.get();
        ui = std::move(watched);
        doc = std::make_unique<CAppDoc>(*profile, *ui);
        ui->SetDocument(doc.get());
        ASSERT_NO_FATAL_FAILURE(StartMainWindow(1200, 800));
        town = kvtest::router::ReadTopology();

        auto existing = std::make_unique<Track>();
        existing->name = L"Existing";
        existing->Append(std::make_unique<TrkSeg>());
        Project().tracks.Append(std::move(existing));
        ApplySettings([](AppSettings& s) {
            s.GarminMap.mapPath = kvtest::TestDataPath("data/garmin/routing_town.img").wstring();
            s.RoutingProfileType = 1;
            s.RoutingProfileFlags = 0;
            s.RoutingTrackColor = 0xFF000000u;
        });
        ASSERT_TRUE(GetGarminServer(View()).IsMapOpen());
    }
    MessageResult AnswerMessageBox(const MessageBoxRequest& request) override
    {
        messages.push_back(request.text);
        // A message box never opens over a progress window.
        progressWindowAtMessage |= WatchedUi::FindProgressBar() != nullptr;
        return MessageResult::Ok;
    }

    CRouteMapView& View() { return *frame->GetMapView(); }
    CRouteMapCanvas& Map() { return View().GetMap(); }
    CProjectView& Tree() { return *frame->GetProjectView(); }
    ProjectContent& Project() { return doc->GetProject(); }
    void ApplySettings(const std::function<void(AppSettings&)>& change)
    {
        AppSettings settings = doc->GetSettings();
        change(settings);
        doc->ApplySettings(settings);
    }
    Waypoint At(long node) const { return OnGrid(town.nodes.at(node)); }

    // A route of the points, shown in the views.
    Route* AddRoute(const wchar_t* name, const std::vector<Waypoint>& points, COLORREF colour = 0x00123456)
    {
        auto route = std::make_unique<Route>();
        route->name = name;
        route->colour = colour;
        for (const Waypoint& p : points)
            route->Append(std::make_unique<Waypoint>(p));
        Route* added = route.get();
        Project().routes.Append(std::move(route));
        doc->UpdateAllViews(nullptr, HintCode::All, nullptr);
        QCoreApplication::processEvents();
        return added;
    }
    // Project/Routing on the item, chosen in the project tree.
    void RouteInTree(const MetaItem& item)
    {
        QTreeWidgetItem* row = Tree().FindItem(item);
        ASSERT_NE(row, nullptr);
        Tree().GetTreeCtrl().setCurrentItem(row);
        DocCommandState state;
        ASSERT_TRUE(Tree().OnUpdateCmdUI(CmdId::ProjectRouting, state));
        ASSERT_TRUE(state.enabled);
        messages.clear();
        watchedUi->texts.clear();
        watchedUi->opened = 0;
        ASSERT_TRUE(Tree().OnCmdMsg(CmdId::ProjectRouting));
        QCoreApplication::processEvents();
    }
    const Track* LastTrack() { return Project().tracks[Project().tracks.GetCount() - 1]; }
    // Every point of the track lies on a road, but the first and the last,
    // which are the route's own.
    void ExpectOnRoads(const TrkSeg& seg)
    {
        for (std::size_t i = 1; i + 1 < seg.GetCount(); ++i)
            EXPECT_LT(DistanceToRoads(town, seg[i]->lat, seg[i]->lon), 3.0) << i;
    }
    bool PassesNode(const TrkSeg& seg, long node)
    {
        const Waypoint n = At(node);
        for (std::size_t i = 0; i < seg.GetCount(); ++i)
            if (std::fabs(seg[i]->lat - n.lat) < 2 * Unit && std::fabs(seg[i]->lon - n.lon) < 2 * Unit)
                return true;
        return false;
    }

    WatchedUi* watchedUi = nullptr;
    Topology town;
    std::vector<std::wstring> messages;
    bool progressWindowAtMessage = false;
};

// A route of three points by car: one track after the project's tracks,
// named after the route and the profile, in the route's colour, along the
// roads; its first point is the route's first point in full, the junction of
// the legs comes once; the progress window counted the legs with an
// activity bar. One Undo takes exactly that track away.
TEST_F(ProjectRouting, ARouteBecomesATrackAlongTheRoads)
{
    Waypoint first = At(1);
    first.name = L"Start";
    first.elevation = 412.5;
    first.time = 1700000000;
    // The last point lies off the road: the track ends with a copy of it.
    Waypoint last = At(25);
    last.lat += 0.0002;
    last.name = L"Goal";
    Route* tour = AddRoute(L"Tour", {first, At(13), last});
    const std::vector<std::wstring> undoBefore = UndoNames();

    ASSERT_NO_FATAL_FAILURE(RouteInTree(MetaItem::OfRoute(tour)));
    EXPECT_TRUE(messages.empty()) << std::string(messages[0].begin(), messages[0].end());
    EXPECT_EQ(watchedUi->texts,
        (std::vector<std::wstring>{L"Calculating route segment 1/2.", L"Calculating route segment 2/2."}));
    EXPECT_TRUE(watchedUi->marqueeSeen);
    EXPECT_EQ(WatchedUi::FindProgressBar(), nullptr) << "the progress window is closed";

    ASSERT_EQ(Project().tracks.GetCount(), 2u);
    EXPECT_EQ(Project().tracks[0]->name, L"Existing");
    const Track& track = *LastTrack();
    EXPECT_EQ(track.name, L"Tour.Car");
    EXPECT_EQ(track.colour, 0x00123456u);
    ASSERT_EQ(track.GetCount(), 1u);
    const TrkSeg& seg = *track[0];
    ASSERT_GT(seg.GetCount(), 6u);
    EXPECT_EQ(seg[0]->name, L"Start");
    EXPECT_EQ(seg[0]->elevation, 412.5);
    EXPECT_EQ(seg[0]->time, 1700000000);
    EXPECT_EQ(seg[0]->lat, first.lat);
    EXPECT_EQ(seg[seg.GetCount() - 1]->name, L"Goal");
    EXPECT_EQ(seg[seg.GetCount() - 1]->lat, last.lat);
    for (std::size_t i = 1; i < seg.GetCount(); ++i)
        EXPECT_FALSE(std::fabs(seg[i]->lat - seg[i - 1]->lat) <= 2e-8 &&
                     std::fabs(seg[i]->lon - seg[i - 1]->lon) <= 2e-8)
            << "repeated at " << i;
    const Waypoint junction = At(13);
    int atJunction = 0;
    for (std::size_t i = 0; i < seg.GetCount(); ++i)
        atJunction += seg[i]->lat == junction.lat && seg[i]->lon == junction.lon;
    EXPECT_EQ(atJunction, 1);
    ExpectOnRoads(seg);

    std::vector<std::wstring> undoAfter = undoBefore;
    undoAfter.insert(undoAfter.begin(), L"Routing");
    EXPECT_EQ(UndoNames(), undoAfter);
    doc->OnEditUndo();
    ASSERT_EQ(Project().tracks.GetCount(), 1u);
    EXPECT_EQ(Project().tracks[0]->name, L"Existing");
    EXPECT_EQ(Project().routes.GetCount(), 1u);
    EXPECT_EQ(UndoNames(), undoBefore);
}

// Before any progress window: no Garmin map, then routing switched off. A
// route of one point is no path, without a leg routed.
TEST_F(ProjectRouting, MissingMapDisabledRoutingAndOnePointFailWithTheirMessages)
{
    Route* tour = AddRoute(L"Tour", {At(1), At(13)});
    Route* single = AddRoute(L"Single", {At(1)});

    ApplySettings([](AppSettings& s) { s.GarminMap.mapPath.clear(); });
    ASSERT_NO_FATAL_FAILURE(RouteInTree(MetaItem::OfRoute(tour)));
    EXPECT_EQ(messages, std::vector<std::wstring>{NoMap});
    EXPECT_EQ(watchedUi->opened, 0);

    ApplySettings([](AppSettings& s) {
        s.GarminMap.mapPath = kvtest::TestDataPath("data/garmin/routing_town.img").wstring();
        s.RoutingProfileType = 0;
    });
    ASSERT_NO_FATAL_FAILURE(RouteInTree(MetaItem::OfRoute(tour)));
    EXPECT_EQ(messages, std::vector<std::wstring>{Disabled});
    EXPECT_EQ(watchedUi->opened, 0);

    ApplySettings([](AppSettings& s) { s.RoutingProfileType = 1; });
    // The tree offers the command only for more than one point, the map for
    // any route: the document finds no leg to route.
    QTreeWidgetItem* row = Tree().FindItem(MetaItem::OfRoute(single));
    ASSERT_NE(row, nullptr);
    Tree().GetTreeCtrl().setCurrentItem(row);
    DocCommandState state;
    ASSERT_TRUE(Tree().OnUpdateCmdUI(CmdId::ProjectRouting, state));
    EXPECT_FALSE(state.enabled);
    CMapItem* item = View().FindMapItem(MetaItem::OfRoute(single));
    ASSERT_NE(item, nullptr);
    if (!item->IsSelected())
        Map().ToggleItemSelection(item);
    ASSERT_TRUE(View().OnUpdateCmdUI(CmdId::ProjectRouting, state));
    ASSERT_TRUE(state.enabled);
    messages.clear();
    watchedUi->texts.clear();
    ASSERT_TRUE(View().OnCmdMsg(CmdId::ProjectRouting));
    EXPECT_EQ(messages, std::vector<std::wstring>{NoPath});
    EXPECT_TRUE(watchedUi->texts.empty());

    EXPECT_FALSE(progressWindowAtMessage);
    EXPECT_EQ(Project().tracks.GetCount(), 1u);
    EXPECT_TRUE(UndoNames().empty());
}

// The settings name the profile, choose the roads and colour the track: the
// default profile names it "routed"; flags 5 keep the car off the track (the
// destination then attaches to another road) and the ferry (the island is
// out of reach) but on the toll road; flags 2 keep it off the toll road; a
// colour of its own wins over the route's.
TEST_F(ProjectRouting, SettingsChooseProfileRoadsAndColour)
{
    struct Case {
        const char* what;
        int type, flags;
        COLORREF colour;
        long from, to;
        const wchar_t* name;      // null: no path
        std::vector<long> via;    // nodes the track passes
        std::vector<long> avoid;  // nodes it does not pass
    };
    // The track runs from 1 through 66 to 67, the ferry from 25 to the pier
    // 68 of the island road to 70; row 3 (16 to 20 through 38 to 41) is the
    // toll road.
    const Case cases[] = {
        {"default profile", 9, 0, 0xFF000000u, 1, 13, L"Tour.routed", {}, {}},
        {"the track by car", 1, 0, 0xFF000000u, 13, 67, L"Tour.Car", {1, 66}, {}},
        {"the ferry by car", 1, 0, 0xFF000000u, 13, 70, L"Tour.Car", {25, 68}, {}},
        {"no track", 1, 5, 0xFF000000u, 13, 67, L"Tour.Car", {}, {66}},
        {"no ferry", 1, 5, 0xFF000000u, 13, 70, nullptr, {}, {}},
        {"toll roads kept", 1, 5, 0xFF000000u, 16, 20, L"Tour.Car", {38, 39, 40, 41}, {}},
        {"toll roads avoided", 1, 2, 0xFF000000u, 16, 20, L"Tour.Car", {}, {38, 39, 40, 41}},
        {"own colour", 5, 0, 0x00ABCDEFu, 1, 13, L"Tour.Pedestrian", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Project().routes.Free();
        Route* tour = AddRoute(L"Tour", {At(c.from), At(c.to)});
        ApplySettings([&](AppSettings& s) {
            s.RoutingProfileType = c.type;
            s.RoutingProfileFlags = c.flags;
            s.RoutingTrackColor = c.colour;
        });
        ASSERT_NO_FATAL_FAILURE(RouteInTree(MetaItem::OfRoute(tour)));
        if (!c.name) {
            EXPECT_EQ(messages, std::vector<std::wstring>{NoPath});
            EXPECT_EQ(Project().tracks.GetCount(), 1u);
            continue;
        }
        ASSERT_TRUE(messages.empty()) << std::string(messages[0].begin(), messages[0].end());
        ASSERT_EQ(Project().tracks.GetCount(), 2u);
        const Track& track = *LastTrack();
        EXPECT_EQ(track.name, c.name);
        EXPECT_EQ(track.colour, c.colour == 0xFF000000u ? 0x00123456u : c.colour);
        ExpectOnRoads(*track[0]);
        for (long node : c.via)
            EXPECT_TRUE(PassesNode(*track[0], node)) << node;
        for (long node : c.avoid)
            EXPECT_FALSE(PassesNode(*track[0], node)) << node;
        doc->OnEditUndo();
        ASSERT_EQ(Project().tracks.GetCount(), 1u);
    }
}

// A search bound too tight for the route's first leg: the lack of memory is
// said twice, by the command and, afterwards on the window's thread, with the
// memory status.
TEST_F(ProjectRouting, TooSmallABudgetSaysSoWithTheMemoryStatus)
{
    ApplySettings([](AppSettings& s) { s.GarminMap.mapPath.clear(); });
    ApplySettings([](AppSettings& s) {
        s.RoutingMaxFrameBytes = L"100";
        s.RoutingProfileType = 5;
        s.GarminMap.mapPath = kvtest::TestDataPath("data/garmin/routing_town.img").wstring();
    });
    // Between two junctions: two start entries for a budget of one.
    const Waypoint a = At(12), b = At(35);
    Waypoint between;
    between.lat = (a.lat + b.lat) / 2;
    between.lon = (a.lon + b.lon) / 2;
    Route* tour = AddRoute(L"Tour", {between, At(25)});
    ASSERT_NO_FATAL_FAILURE(RouteInTree(MetaItem::OfRoute(tour)));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], NoMemory);
    EXPECT_EQ(messages[1].rfind(L"dwTotalPhys:", 0), 0u) << std::string(messages[1].begin(), messages[1].end());
    EXPECT_EQ(Project().tracks.GetCount(), 1u);
}

// On the map: the selected route is routed the same way.
TEST_F(ProjectRouting, TheMapViewRoutesItsSelectedRoute)
{
    Route* tour = AddRoute(L"Tour", {At(1), At(13)});
    CMapItem* item = View().FindMapItem(MetaItem::OfRoute(tour));
    ASSERT_NE(item, nullptr);
    Map().ToggleItemSelection(item);
    DocCommandState state;
    ASSERT_TRUE(View().OnUpdateCmdUI(CmdId::ProjectRouting, state));
    ASSERT_TRUE(state.enabled);
    ASSERT_TRUE(View().OnCmdMsg(CmdId::ProjectRouting));
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(Project().tracks.GetCount(), 2u);
    EXPECT_EQ(LastTrack()->name, L"Tour.Car");
    ExpectOnRoads(*(*LastTrack())[0]);
}

// Drawing a route on the Garmin map with Ctrl held: every leg is routed
// along the roads before the click takes it.
TEST_F(ProjectRouting, DrawingWithCtrlFollowsTheRoads)
{
    ApplySettings([](AppSettings& s) { s.RoutingProfileType = 5; });
    ASSERT_TRUE(frame->OnCmdMsg(CmdId::MapGarminMap));
    GarminMapServer& garmin = GetGarminServer(View());
    ASSERT_EQ(Map().GetMapServer(), &garmin);
    ASSERT_TRUE(garmin.SetCenter(9.5040, 47.7040));
    ASSERT_TRUE(garmin.SetScale(12000, 1.0));
    auto pixel = [&](long node) {
        Point p{};
        const Waypoint w = At(node);
        EXPECT_TRUE(garmin.GeoToPixelPt(w.lon, w.lat, &p, false));
        return QPoint(p.x, p.y);
    };

    ASSERT_TRUE(View().OnCmdMsg(CmdId::MapDrawRoute));
    auto* stencil = dynamic_cast<CMapWayStencil*>(Map().GetStencil());
    ASSERT_NE(stencil, nullptr);
    stencil->SetModifierSource([](bool* ctrl, bool* shift) {
        *ctrl = true;
        *shift = false;
    });
    QTest::mouseClick(&Map(), Qt::LeftButton, Qt::NoModifier, pixel(1));
    for (long node : {13L, 25L}) {
        QTest::mouseMove(&Map(), pixel(node));
        stencil->WaitForWorker();
        ASSERT_EQ(stencil->GetLegState(), CMapWayStencil::LegRouted) << node;
        QTest::mouseClick(&Map(), Qt::LeftButton, Qt::NoModifier, pixel(node));
    }
    if (const char* keep = std::getenv("KV_KEEP_PICTURES")) {
        garmin.WaitForPicture();
        QImage image(Map().size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        Map().OnDraw(&painter);
        painter.end();
        image.save(QString::fromStdString(std::string(keep) + "/routed_drawing.png"));
    }
    QTest::mouseClick(&Map(), Qt::RightButton, Qt::NoModifier, pixel(25));
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(Project().routes.GetCount(), 1u);
    const Route& route = *Project().routes[0];
    // Clicked at three junctions, the route bends along the streets.
    ASSERT_GT(route.GetCount(), 6u);
    for (std::size_t i = 0; i < route.GetCount(); ++i)
        EXPECT_LT(DistanceToRoads(town, route[i]->lat, route[i]->lon), 3.0) << i;
    EXPECT_TRUE(std::fabs(route[route.GetCount() - 1]->lat - At(25).lat) < 2 * Unit);
}

} // namespace
