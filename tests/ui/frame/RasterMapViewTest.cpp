// The raster maps in the map view: a profile naming a folder of sheets and
// the raster maps as its map starts on them, without sheets it never does;
// the status panes, the sheet steps, the lock and the picked outline.

#include "app/commands/CommandIds.h"
#include "app/profile/Profile.h"
#include "mapview/draw/MapServerRegistry.h"
#include "raster/server/Top50MapFamily.h"
#include "support/TestSupport.h"
#include "support/raster/creator/GridSheets.h"
#include "support/raster/server/RasterSheets.h"
#include "support/qt/WhenModalShown.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/RouteMapView.h"
#include "app/docapi/ElevationSource.h"
#include "app/settings/AppSettings.h"
#include "controls/qt/TooltipStatusBar.h"
#include "garmin/server/GarminMapFamily.h"
#include "geo/calc/CoordinateText.h"
#include "mapview/core/Sheetline.h"
#include "raster/format/Top50Sheet.h"
#include "ProgramRun.h"
#include "support/ui/frame/RouteMapServers.h"

#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// An elevation source that answers the same height everywhere.
class FlatSource : public GeoElevServer {
public:
    FlatSource(bool offline, double height) : m_offline(offline), m_height(height) {}
    bool IsOffline() const override { return m_offline; }
    const wchar_t* GetDisplayName() const override { return L"flat"; }
    bool GetElevation(double& elevation, double, double) override
    {
        elevation = m_height;
        return true;
    }
    double GetGridSpacing() const override { return 0.001; }
    bool IsAvailable() override { return true; }

private:
    bool m_offline;
    double m_height;
};

class RasterMapViewTest : public uitest::ProgramRun<> {
protected:
    void SetUp() override
    {
        RegisterTop50MapFamily(MapServerRegistry::Global());
        ProgramRun::SetUp();
    }
    void TearDown() override
    {
        ProgramRun::TearDown();
        MapServerRegistry::Global().Remove(Top50MapServer::TypeId);
    }
    void Start() override {}

    // Starts the program on a profile whose raster folder is the given one
    // and whose last map was the raster maps.
    void StartWith(const std::string& folder, bool autoSwitch = true)
    {
        ASSERT_NO_FATAL_FAILURE(StartDocument([&folder, autoSwitch](Profile& p) {
            ProfileWriteInt(p, L"Settings", L"MapAutoSwitch", autoSwitch ? 1 : 0);
            ProfileWriteString(p, L"Settings", L"Top50Dir", PathToWide(folder));
            ProfileWriteInt(p, L"Settings", L"StartupRestoreMap", 1);
            ProfileWriteString(p, CRouteMapView::Section, L"ActiveMapServer", Top50MapServer::TypeId);
        }));
        ASSERT_NO_FATAL_FAILURE(StartMainWindow(1000, 720));
    }
    CRouteMapView& View() { return *frame->GetMapView(); }
    Top50MapServer& Raster() { return dynamic_cast<Top50MapServer&>(*View().FindServer(Top50MapServer::TypeId)); }
    std::wstring ActiveName()
    {
        const Top50Sheet* sheet = Raster().GetActiveSheet();
        if (sheet == nullptr)
            return L"(none)";
        const char* name = sheet->GetRecord().name;
        return std::wstring(name, name + std::strlen(name));
    }
    // The pane's text as the main window shows it.
    std::wstring Pane(unsigned id)
    {
        frame->UpdatePaneTexts();
        auto* label = frame->GetMapStatusBar()->findChild<QLabel*>(QStringLiteral("Pane-%1").arg(id));
        EXPECT_NE(label, nullptr);
        return label != nullptr ? label->text().toStdWString() : std::wstring();
    }
    bool Checked(unsigned id)
    {
        DocCommandState state;
        EXPECT_TRUE(View().OnUpdateCmdUI(id, state));
        return state.enabled && state.radio && state.checked;
    }
    bool Enabled(unsigned id)
    {
        DocCommandState state;
        EXPECT_TRUE(View().OnUpdateCmdUI(id, state));
        return state.enabled;
    }
};

TEST_F(RasterMapViewTest, StartsOnTheSheetsOfTheFolder)
{
    kvtest::TempFolder folder;
    kvtest::raster::WriteSheet(folder.Path(), "west", 50.0, 10.0, 0.1, 0.2, 50000);
    ASSERT_NO_FATAL_FAILURE(StartWith(folder.Path()));
    IMapServer* server = View().GetMap().GetMapServer();
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->GetTypeId(), Top50MapServer::TypeId);
    std::wstring name;
    EXPECT_TRUE(server->GetName(name));
    EXPECT_EQ(name, L"west");
    EXPECT_TRUE(Checked(CmdId::MapRasterMaps));
    EXPECT_TRUE(Enabled(CmdId::MapInfo));
    // The window shows the sheet's pixels.
    const QImage shot = View().GetMap().grab().toImage();
    const QRgb middle = shot.pixel(shot.width() / 2, shot.height() / 2) & 0xFFFFFF;
    bool sheetColour = false;
    for (int i = 0; i < 16; ++i)
        sheetColour = sheetColour || middle == kvtest::raster::PatternRgb(i);
    EXPECT_TRUE(sheetColour) << std::hex << middle;

    std::wstring pane;
    ASSERT_TRUE(View().GetPaneText(PaneId::MapLock, &pane));
    EXPECT_EQ(pane, L"");

    // The world map and back again.
    ASSERT_TRUE(View().OnCmdMsg(CmdId::MapWorldMap));
    EXPECT_FALSE(Checked(CmdId::MapRasterMaps));
    ASSERT_TRUE(View().OnCmdMsg(CmdId::MapRasterMaps));
    EXPECT_EQ(View().GetMap().GetMapServer(), server);
}

TEST_F(RasterMapViewTest, SwitchingOffLocksTheMap)
{
    kvtest::TempFolder folder;
    kvtest::raster::WriteSheet(folder.Path(), "west", 50.0, 10.0, 0.1, 0.2, 50000);
    ASSERT_NO_FATAL_FAILURE(StartWith(folder.Path(), false));
    std::wstring pane;
    ASSERT_TRUE(View().GetPaneText(PaneId::MapLock, &pane));
    EXPECT_EQ(pane, L" MAP LOCKED");
}

TEST_F(RasterMapViewTest, NeverStartsOnRasterMapsWithoutSheets)
{
    kvtest::TempFolder folder;
    folder.Write("broken.mph", std::string(64, 'x'));
    ASSERT_NO_FATAL_FAILURE(StartWith(folder.Path()));
    IMapServer* server = View().GetMap().GetMapServer();
    ASSERT_NE(server, nullptr);
    EXPECT_NE(server->GetTypeId(), Top50MapServer::TypeId);
    EXPECT_FALSE(Checked(CmdId::MapRasterMaps));
}

TEST_F(RasterMapViewTest, PanesTellSheetPositionAndScale)
{
    kvtest::TempFolder folder;
    kvtest::raster::WriteSheet(folder.Path(), "west", 50.0, 10.0, 0.1, 0.2, 50000);
    ASSERT_NO_FATAL_FAILURE(StartWith(folder.Path()));
    frame->SetActiveView(&View());
    EXPECT_EQ(Pane(PaneId::MapInfo), L"west");
    EXPECT_EQ(Pane(PaneId::ZoomLevel), L"1:50 000 (100%)");
    ASSERT_TRUE(Raster().SetZoomFactor(2.0));
    EXPECT_EQ(Pane(PaneId::ZoomLevel), L"1:50 000 (50%)");
    ASSERT_TRUE(Raster().SetZoomFactor(0.5));
    EXPECT_EQ(Pane(PaneId::ZoomLevel), L"1:50 000 (200%)");

    // The position under the mouse, latitude first even when the settings
    // swap the order elsewhere.
    AppSettings settings = doc->GetSettings();
    settings.UnitsSwapLatLon = true;
    doc->ApplySettings(settings);
    QTest::mouseMove(&View().GetMap(), QPoint(30, 40));
    double lon = 0;
    double lat = 0;
    ASSERT_TRUE(Raster().PixelToGeoPt(Point{30, 40}, &lon, &lat, false));
    const std::wstring latFirst = FormatLatLon(lat, lon, false, settings.UnitsLatFormat, settings.UnitsLonFormat);
    ASSERT_NE(latFirst, FormatLatLon(lat, lon, true, settings.UnitsLatFormat, settings.UnitsLonFormat));
    EXPECT_EQ(Pane(PaneId::Position), latFirst);

    // With an elevation model at hand its height follows; a source on the
    // network is never asked while the mouse moves.
    for (std::size_t i = 0; i < settings.ElevSources.size(); ++i)
        settings.ElevSources[i] = static_cast<int>(20 + i) * 2; // disabled
    settings.ElevSources[6] = 1; // first: an online source
    settings.ElevSources[0] = 3; // then the local model
    doc->ApplySettings(settings);
    doc->SetElevationServerFactory([](const GeoElevServerArgs& args) -> std::unique_ptr<GeoElevServer> {
        if (args.source == 0)
            return std::make_unique<FlatSource>(true, 123.0);
        if (args.source == 6)
            return std::make_unique<FlatSource>(false, 999.0);
        return nullptr;
    });
    EXPECT_EQ(Pane(PaneId::Position), latFirst + L", 123 m");

    // On the world map the pane names it; the zoom pane follows its scale.
    ASSERT_TRUE(frame->OnCmdMsg(CmdId::MapWorldMap));
    EXPECT_NE(Pane(PaneId::MapInfo), L"west");
    EXPECT_NE(Pane(PaneId::ZoomLevel).find(L"1:"), std::wstring::npos);
}

TEST_F(RasterMapViewTest, RoutingPaneShowsTheIconOfTheProfile)
{
    kvtest::TempFolder folder;
    kvtest::raster::WriteSheet(folder.Path(), "west", 50.0, 10.0, 0.1, 0.2, 50000);
    ASSERT_NO_FATAL_FAILURE(StartWith(folder.Path()));
    auto* label = frame->GetMapStatusBar()->findChild<QLabel*>(QStringLiteral("Pane-35005"));
    ASSERT_NE(label, nullptr);
    std::vector<QImage> shown;
    for (int type : {0, 1, 2, 3, 4, 5, 6, -1}) {
        AppSettings settings = doc->GetSettings();
        settings.RoutingProfileType = type;
        doc->ApplySettings(settings);
        frame->UpdatePaneTexts();
        shown.push_back(label->pixmap().toImage());
    }
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_FALSE(shown[i].isNull()) << "profile " << i;
        EXPECT_GE(label->minimumWidth(), shown[i].width());
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(shown[i], shown[j]) << "profiles " << i << " and " << j << " look alike";
    }
    EXPECT_TRUE(shown[6].isNull()) << "no icon beyond the six profiles";
    EXPECT_TRUE(shown[7].isNull());
}

TEST_F(RasterMapViewTest, LockMapInvertsTheSwitchAndKeepsItAtExit)
{
    kvtest::TempFolder folder;
    kvtest::raster::WriteSheet(folder.Path(), "west", 50.0, 10.0, 0.1, 0.2, 50000);
    ASSERT_NO_FATAL_FAILURE(StartWith(folder.Path()));
    frame->SetActiveView(&View());
    DocCommandState state;
    ASSERT_TRUE(frame->OnUpdateCmdUI(CmdId::MapLock, state));
    EXPECT_TRUE(state.enabled);
    EXPECT_FALSE(state.checked);
    ASSERT_TRUE(frame->OnCmdMsg(CmdId::MapLock));
    EXPECT_EQ(Pane(PaneId::MapLock), L" MAP LOCKED");
    EXPECT_FALSE(Raster().GetAutoSwitch());
    EXPECT_FALSE(doc->GetSettings().MapAutoSwitch);
    state = {};
    ASSERT_TRUE(frame->OnUpdateCmdUI(CmdId::MapLock, state));
    EXPECT_TRUE(state.enabled && state.checked);

    // The world map has no lock.
    ASSERT_TRUE(frame->OnCmdMsg(CmdId::MapWorldMap));
    state = {};
    ASSERT_TRUE(frame->OnUpdateCmdUI(CmdId::MapLock, state));
    EXPECT_FALSE(state.enabled || state.checked);
    ASSERT_TRUE(frame->OnCmdMsg(CmdId::MapLock));
    EXPECT_FALSE(doc->GetSettings().MapAutoSwitch);

    // The Garmin map keeps its own lock, not the setting.
    ASSERT_TRUE(frame->OnCmdMsg(CmdId::MapGarminMap));
    ASSERT_TRUE(frame->OnCmdMsg(CmdId::MapLock));
    EXPECT_TRUE(GetGarminServer<GarminMapViewServer>(View()).GetLevelLock());
    EXPECT_FALSE(doc->GetSettings().MapAutoSwitch);

    Stop();
    Profile reread;
    ASSERT_TRUE(reread.UseIniFile(iniPath));
    EXPECT_EQ(ProfileGetInt(reread, L"Settings", L"MapAutoSwitch", 1), 0);
}

TEST_F(RasterMapViewTest, NextAndPrevMapStepThroughTheCoveringSheets)
{
    kvtest::TempFolder folder;
    kvtest::raster::WriteSheet(folder.Path(), "west", 50.0, 10.0, 0.1, 0.2, 50000);
    // A 1:25,000 sheet over the middle of the 1:50,000 one.
    kvtest::raster::WriteSheet(folder.Path(), "detail", 49.98, 10.05, 0.06, 0.1, 25000);
    ASSERT_NO_FATAL_FAILURE(StartWith(folder.Path()));
    EXPECT_EQ(ActiveName(), L"west");
    double lon0 = 0;
    double lat0 = 0;
    ASSERT_TRUE(Raster().GetCenter(&lon0, &lat0));

    // The covering list holds the 1:25,000 sheet, then the 1:50,000 one. Next
    // Map steps back in it (towards more detail, as it steps to a lower level
    // on the Garmin map), Prev Map forward; neither wraps.
    EXPECT_TRUE(Enabled(CmdId::MapNextMap));
    EXPECT_FALSE(Enabled(CmdId::MapPrevMap)) << "the last covering sheet";
    ASSERT_TRUE(frame->OnCmdMsg(CmdId::MapNextMap));
    EXPECT_EQ(ActiveName(), L"detail");
    EXPECT_EQ(Raster().GetScale(), 25000);
    double lon = 0;
    double lat = 0;
    ASSERT_TRUE(Raster().GetCenter(&lon, &lat));
    EXPECT_NEAR(lon, lon0, 1e-4) << "the middle of the view stays where it was";
    EXPECT_NEAR(lat, lat0, 1e-4);
    EXPECT_FALSE(Enabled(CmdId::MapNextMap)) << "the last sheet Next Map reaches";
    EXPECT_TRUE(Enabled(CmdId::MapPrevMap));
    ASSERT_TRUE(frame->OnCmdMsg(CmdId::MapNextMap));
    EXPECT_EQ(ActiveName(), L"detail");
    ASSERT_TRUE(frame->OnCmdMsg(CmdId::MapPrevMap));
    EXPECT_EQ(ActiveName(), L"west");

    // Outside the detail sheet only the 1:50,000 sheet covers the middle.
    ASSERT_TRUE(Raster().SetCenter(10.02, 49.91));
    EXPECT_FALSE(Enabled(CmdId::MapNextMap));
    EXPECT_FALSE(Enabled(CmdId::MapPrevMap));

    // The Garmin map steps through its levels 0 to 15.
    ASSERT_TRUE(frame->OnCmdMsg(CmdId::MapGarminMap));
    auto& garmin = GetGarminServer<GarminMapViewServer>(View());
    garmin.SetLevelLock(true);
    ASSERT_TRUE(garmin.SetLevel(15));
    EXPECT_FALSE(Enabled(CmdId::MapPrevMap)) << "level 15 is the last";
    EXPECT_TRUE(Enabled(CmdId::MapNextMap));
    ASSERT_TRUE(frame->OnCmdMsg(CmdId::MapNextMap));
    EXPECT_EQ(garmin.GetLevel(), 14u) << "Next Map goes to the next lower level";
    ASSERT_TRUE(garmin.SetLevel(0));
    EXPECT_FALSE(Enabled(CmdId::MapNextMap));
    ASSERT_TRUE(frame->OnCmdMsg(CmdId::MapPrevMap));
    EXPECT_EQ(garmin.GetLevel(), 1u);

    // The world map has neither sheets nor levels.
    ASSERT_TRUE(frame->OnCmdMsg(CmdId::MapWorldMap));
    EXPECT_FALSE(Enabled(CmdId::MapNextMap));
    EXPECT_FALSE(Enabled(CmdId::MapPrevMap));
}

// With sheet switching on, a drag of the map in the move mode that puts the
// view's centre 100 pixels past the west sheet's east edge shows the east
// sheet that holds the centre.
TEST_F(RasterMapViewTest, DraggingPastTheSheetsEdgeShowsTheNeighbour)
{
    kvtest::TempFolder folder;
    kvtest::raster::WriteSheet(folder.Path(), "west", 50.0, 10.0, 0.1, 0.2, 50000);
    kvtest::raster::WriteSheet(folder.Path(), "east", 50.0, 10.2, 0.1, 0.2, 50000);
    ASSERT_NO_FATAL_FAILURE(StartWith(folder.Path()));
    // The folder lists the sheets in the file system's order: start in the
    // west sheet's middle whichever came first.
    ASSERT_TRUE(Raster().SetCenter(10.1, 49.95));
    ASSERT_EQ(ActiveName(), L"west");
    ASSERT_TRUE(Raster().SetCenterPixel(512, 384));
    CMapView& map = View().GetMap();
    const Rect client = Raster().GetClientRect();
    map.EnterMode(CMapView::ModeMove);
    // 512 sheet pixels to the edge and 100 beyond, in steps of 30 pixels.
    const int distance = kvtest::raster::SheetWidth - 512 + 100;
    QPoint at(client.right - 20, client.Height() / 2);
    QTest::mousePress(&map, Qt::LeftButton, Qt::NoModifier, at);
    for (int moved = 0; moved < distance;) {
        const int step = std::min(30, distance - moved);
        if (at.x() - step < client.left + 20) {
            QTest::mouseRelease(&map, Qt::LeftButton, Qt::NoModifier, at);
            at.setX(client.right - 20);
            QTest::mousePress(&map, Qt::LeftButton, Qt::NoModifier, at);
        }
        at.rx() -= step;
        QTest::mouseMove(&map, at);
        moved += step;
    }
    QTest::mouseRelease(&map, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(ActiveName(), L"east");
    double lon = 0;
    double lat = 0;
    ASSERT_TRUE(Raster().GetCenter(&lon, &lat));
    double px = 0;
    double py = 0;
    ASSERT_TRUE(Raster().GetActiveSheet()->GetHeader().GeoToPixel(lon, lat, px, py, false));
    EXPECT_NEAR(px, 100, 1.0);
    EXPECT_NEAR(py, 384, 1.0);
    // And the window shows the east sheet's pixels around the centre.
    // Two and three pixels off the middle the sheet pixel lies well inside
    // its block of colour.
    const QImage shot = map.grab().toImage();
    const QPoint near(client.Width() / 2 + 2, client.Height() / 2 + 3);
    EXPECT_EQ(shot.pixel(near) & 0xFFFFFF,
              kvtest::raster::PatternRgb(kvtest::raster::PatternIndex(static_cast<int>(std::lround(px)) + 2,
                                                                      static_cast<int>(std::lround(py)) + 3)));
}

// Two UTM sheets of 1600 x 1000 pixels side by side, 8 km wide each. Their
// tiles are 256 pixels, so the west sheet's last column of tiles runs 192
// pixels into the east sheet's ground, and beyond it the view shows no pixel
// of the active sheet. Panned east in the move mode (the mouse dragging the
// map westwards) in three drags of small steps, the map follows the mouse
// onto the east sheet, which becomes active: the pane and the explorer name
// it. The map is gripped on the west sheet's picture and beside it, and so
// is it by the middle button's pan in the select mode.
TEST_F(RasterMapViewTest, DraggingOntoTheNeighbouringSheetFollowsTheMouseAndSwitches)
{
    kvtest::TempFolder folder;
    for (const bool east : {false, true}) {
        kvtest::raster::GridSheet sheet;
        sheet.name = east ? "sheet_b" : "sheet_a";
        sheet.width = 1600;
        sheet.height = 1000;
        sheet.east = east ? 508000 : 500000;
        sheet.north = 5400000;
        sheet.firstColour = east ? 29 : 1;
        kvtest::raster::WriteGridSheet(folder.Path(), sheet);
    }
    ASSERT_NO_FATAL_FAILURE(StartWith(folder.Path()));
    frame->SetActiveView(&View());
    CMapView& map = View().GetMap();
    map.setFixedSize(1000, 500);
    frame->resize(1400, 1000);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Raster().GetClientRect() == Rect{0, 0, 1000, 500}; }));
    Top50Header west;
    ASSERT_TRUE(west.Load(PathToWide(folder.Path("sheet_a.mph"))));

    // Centred on the west sheet's pixel (1550, 600), the view shows its last
    // column of pixels (1791) at x 741 and none of its pixels right of that.
    struct Case {
        const char* what;
        int pressX;
        CMapView::ToolMode mode;
        Qt::MouseButton button;
    };
    const Case cases[] = {
        {"on the sheet", 700, CMapView::ModeMove, Qt::LeftButton},
        {"beside the sheet", 950, CMapView::ModeMove, Qt::LeftButton},
        {"beside the sheet, middle button", 950, CMapView::ModeSelect, Qt::MiddleButton},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        map.EnterMode(c.mode);
        double lon = 0;
        double lat = 0;
        ASSERT_TRUE(west.PixelToGeo(1550, 600, lon, lat, false));
        ASSERT_TRUE(Raster().SetCenter(lon, lat));
        ASSERT_EQ(ActiveName(), L"sheet_a");
        ASSERT_TRUE(Raster().SetCenterPixel(1550, 600));
        map.update();

        const std::vector<std::vector<int>> drags = {{50, 50, 50}, {100}, {300}};
        for (const std::vector<int>& steps : drags) {
            QPoint at(c.pressX, 250);
            double pressLon = 0;
            double pressLat = 0;
            ASSERT_TRUE(Raster().PixelToGeo(at.x(), at.y(), &pressLon, &pressLat, true));
            QTest::mousePress(&map, c.button, Qt::NoModifier, at);
            for (const int step : steps) {
                at.rx() -= step;
                QTest::mouseMove(&map, at);
            }
            QTest::mouseRelease(&map, c.button, Qt::NoModifier, at);
            // The ground under the mouse at the press is under it at the release.
            double x = 0;
            double y = 0;
            ASSERT_TRUE(Raster().GeoToPixel(pressLon, pressLat, &x, &y, true));
            EXPECT_NEAR(x, at.x(), 0.5);
            EXPECT_NEAR(y, at.y(), 0.5);
        }
        EXPECT_EQ(ActiveName(), L"sheet_b");
        ASSERT_TRUE(Raster().GetCenter(&lon, &lat));
        double px = 0;
        double py = 0;
        ASSERT_TRUE(Raster().GetActiveSheet()->GetHeader().GeoToPixel(lon, lat, px, py, false));
        EXPECT_NEAR(px, 1550 + 550 - 1600, 0.5);
        EXPECT_NEAR(py, 600, 0.5);
        EXPECT_EQ(Pane(PaneId::MapInfo), L"sheet_b");
        // The window shows the east sheet's tile there.
        const QImage shot = map.grab().toImage();
        EXPECT_EQ(shot.pixel(500 + 30, 250 + 30) & 0xFFFFFF,
                  kvtest::raster::GridRgb(29 + (500 + 30) / kvtest::raster::GridTile +
                                          7 * ((600 + 30) / kvtest::raster::GridTile)));
        qttest::WhenModalShown explorer(
            [](QDialog* dialog) {
                auto* list = dialog->findChild<QTreeWidget*>();
                ASSERT_NE(list, nullptr);
                QStringList marked;
                for (int row = 0; row < list->topLevelItemCount(); ++row)
                    if (list->topLevelItem(row)->text(0).startsWith(QStringLiteral(">>")))
                        marked << list->topLevelItem(row)->text(0);
                EXPECT_EQ(marked, QStringList{QStringLiteral(">> sheet_b <<")});
            },
            qttest::WhenModalShown::Then::Reject, "DlgMapExplorer");
        ASSERT_TRUE(View().OnCmdMsg(CmdId::MapRasterExplorer));
        EXPECT_TRUE(explorer.Done());
    }
}

TEST_F(RasterMapViewTest, RoutesAskedOfTheRasterMapsGoToTheGarminMap)
{
    kvtest::TempFolder folder;
    kvtest::raster::WriteSheet(folder.Path(), "west", 50.0, 10.0, 0.1, 0.2, 50000);
    ASSERT_NO_FATAL_FAILURE(StartWith(folder.Path()));
    const double from[2] = {10.05, 49.95};
    const double to[2] = {10.15, 49.92};
    // The raster maps have no roads: without the link they would answer
    // "no routing"; the Garmin map refuses a search without a profile.
    EXPECT_EQ(Raster().Route(from, to, nullptr, nullptr, nullptr).status, RouteStatus::Failed);
}

TEST_F(RasterMapViewTest, ShowSubdivisionsOnlyOnTheGarminMap)
{
    kvtest::TempFolder folder;
    kvtest::raster::WriteSheet(folder.Path(), "west", 50.0, 10.0, 0.1, 0.2, 50000);
    ASSERT_NO_FATAL_FAILURE(StartWith(folder.Path()));
    auto& garmin = GetGarminServer<GarminMapViewServer>(View());
    EXPECT_FALSE(Enabled(CmdId::ToolsShowSubdivisions));
    ASSERT_TRUE(frame->OnCmdMsg(CmdId::ToolsShowSubdivisions));
    EXPECT_FALSE(garmin.GetShowSubdivisions()) << "not on the raster maps";

    ASSERT_TRUE(frame->OnCmdMsg(CmdId::MapGarminMap));
    DocCommandState state;
    ASSERT_TRUE(frame->OnUpdateCmdUI(CmdId::ToolsShowSubdivisions, state));
    EXPECT_TRUE(state.enabled);
    EXPECT_FALSE(state.checked);
    ASSERT_TRUE(frame->OnCmdMsg(CmdId::ToolsShowSubdivisions));
    EXPECT_TRUE(garmin.GetShowSubdivisions());
    state = {};
    ASSERT_TRUE(frame->OnUpdateCmdUI(CmdId::ToolsShowSubdivisions, state));
    EXPECT_TRUE(state.enabled && state.checked);
    ASSERT_TRUE(frame->OnCmdMsg(CmdId::ToolsShowSubdivisions));
    EXPECT_FALSE(garmin.GetShowSubdivisions());
}

TEST_F(RasterMapViewTest, PickedOutlineShowsItsSheet)
{
    kvtest::TempFolder folder;
    kvtest::raster::WriteSheet(folder.Path(), "west", 50.0, 10.0, 0.1, 0.2, 50000);
    kvtest::raster::WriteSheet(folder.Path(), "east", 50.0, 10.2, 0.1, 0.2, 50000);
    ASSERT_NO_FATAL_FAILURE(StartWith(folder.Path()));
    frame->SetActiveView(&View());
    ASSERT_EQ(View().GetMap().GetSheetlines().size(), 2u) << "the outlines come with the sheets";
    EXPECT_FALSE(Enabled(CmdId::MapGotoSelectedMap));

    // The world map, Map Select mode, the east sheet's outline picked.
    ASSERT_TRUE(frame->OnCmdMsg(CmdId::MapWorldMap));
    ASSERT_TRUE(frame->OnCmdMsg(CmdId::MapModeMapSelect));
    ASSERT_TRUE(View().GetMap().HighlightNextSheetline());
    Sheetline* picked = View().GetMap().GetHighlightedSheetline();
    ASSERT_NE(picked, nullptr);
    if (picked->GetCaption().find(L"east") == std::wstring::npos) {
        ASSERT_TRUE(View().GetMap().HighlightNextSheetline());
        picked = View().GetMap().GetHighlightedSheetline();
    }
    EXPECT_EQ(Pane(PaneId::MapInfo), L"Sel: [Raster] east (1:50000)");
    EXPECT_TRUE(Enabled(CmdId::MapGotoSelectedMap));
    ASSERT_TRUE(frame->OnCmdMsg(CmdId::MapGotoSelectedMap));
    EXPECT_TRUE(Checked(CmdId::MapRasterMaps)) << "the raster maps became current";
    EXPECT_EQ(ActiveName(), L"east");

    // Reloading the folder without the east sheet drops its outline.
    std::filesystem::remove(folder.Path("east.mph"));
    std::filesystem::remove(folder.Path("east.mpr"));
    ASSERT_TRUE(frame->OnCmdMsg(CmdId::MapReload));
    EXPECT_EQ(View().GetMap().GetSheetlines().size(), 1u);
    EXPECT_EQ(ActiveName(), L"west");
}

TEST_F(RasterMapViewTest, MapUpdateLetsGoOfTheSheetAndShowsItAfterwards)
{
    kvtest::TempFolder folder;
    kvtest::raster::WriteSheet(folder.Path(), "west", 50.0, 10.0, 0.1, 0.2, 50000);
    const std::string east = kvtest::raster::WriteSheet(folder.Path(), "east", 50.0, 10.2, 0.1, 0.2, 50000);
    ASSERT_NO_FATAL_FAILURE(StartWith(folder.Path()));
    ASSERT_TRUE(frame->OnCmdMsg(CmdId::MapWorldMap));
    std::wstring path = PathToWide(east);
    EXPECT_TRUE(doc->BeginMapUpdate(&path)) << "the raster maps held the sheet";
    std::vector<const Top50Sheet*> sheets;
    EXPECT_EQ(Raster().EnumSheets(&sheets), 1u);
    EXPECT_FALSE(doc->BeginMapUpdate(&path)) << "nobody holds it now";
    EXPECT_TRUE(doc->EndMapUpdate(&path, 1));
    EXPECT_EQ(Raster().EnumSheets(&sheets), 2u);
    EXPECT_TRUE(Checked(CmdId::MapRasterMaps));
    EXPECT_EQ(ActiveName(), L"east");
}

} // namespace
