// The raster maps in the map view: a profile naming a folder of sheets and
// the raster maps as its map starts on them; without sheets it never does.

#include "app/commands/CommandIds.h"
#include "app/profile/Profile.h"
#include "mapview/draw/MapServerRegistry.h"
#include "raster/server/Top50MapFamily.h"
#include "support/TestSupport.h"
#include "support/raster/server/RasterSheets.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/RouteMapView.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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

} // namespace
