// The Garmin map of the profile in the running program: where
// Map/Navigation/Garmin Map shows it after a start, with and without a
// position saved for it.
#include "app/shell/App.h"

#include "app/commands/CommandIds.h"
#include "app/profile/Profile.h"
#include "garmin/server/GarminMapFamily.h"
#include "geo/base/TextConvert.h"
#include "support/TestSupport.h"
#include "support/app/profile/ProfileFixtures.h"
#include "support/qt/MessageBoxCapture.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/RouteMapView.h"
#include "support/ui/frame/RouteMapServers.h"

#include <QAction>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using profiletest::ScopedEnv;
using profiletest::TempFolder;

// A point of the town map, and a place well away from it.
constexpr double TownLon = 9.404;
constexpr double TownLat = 47.604;
constexpr double AwayLon = 11.5;
constexpr double AwayLat = 48.1;

bool Shows(const IMapServer& server, double longitude, double latitude)
{
    Point pixel;
    return server.GeoToPixelPt(longitude, latitude, &pixel, true) && server.GetClientRect().Contains(pixel);
}

// The view is on the town, at a scale that shows it: the place away from it
// lies outside (a view of the world would hold both).
bool OnTheTown(const IMapServer& server)
{
    return Shows(server, TownLon, TownLat) && !Shows(server, AwayLon, AwayLat);
}

class GarminMapStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_folder.File("profile"));
        m_config.emplace("XDG_CONFIG_HOME", m_folder.File("config"));
        m_data.emplace("XDG_DATA_HOME", m_folder.File("data"));
    }

    std::string IniPath() const { return m_folder.File("profile/Korvalinde.ini"); }

    // A profile that names the town map and holds nothing else of the map view.
    void ProfileWithTheTownMap() const
    {
        profiletest::WriteBytes(IniPath(), "[Settings]\nEulaConfirmed=1\n");
        Profile profile;
        ASSERT_TRUE(profile.UseIniFile(IniPath()));
        ProfileWriteString(profile, L"Settings", L"GarminMapPath", m_town);
        ASSERT_TRUE(profile.Flush());
    }

    void WriteInt(const wchar_t* section, const wchar_t* key, int value) const
    {
        Profile profile;
        ASSERT_TRUE(profile.UseIniFile(IniPath()));
        ProfileWriteInt(profile, section, key, value);
        ASSERT_TRUE(profile.Flush());
    }

    std::wstring SavedGarminPosition() const
    {
        Profile profile;
        EXPECT_TRUE(profile.UseIniFile(IniPath()));
        return ProfileGetString(profile, std::wstring(CRouteMapView::Section) + L"\\" + GarminMapServer::TypeId,
                                L"MapContext", L"");
    }

    // Starts the program on the profile, shows the Garmin map from the Map
    // menu and hands it to the check; the program ends (saving the view)
    // after it.
    void RunAndShowTheGarminMap(const std::function<void(CRouteMapView&, GarminMapViewServer&)>& check) const
    {
        qttest::MessageBoxCapture boxes;
        CApp app(std::vector<std::wstring>{L"-IniFile", Utf8ToWide(IniPath())});
        ASSERT_TRUE(app.InitInstance());
        CMainFrame* frame = app.GetMainFrame();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        CRouteMapView& view = *frame->GetMapView();
        QAction* garminMap = frame->GetAction(CmdId::MapGarminMap);
        ASSERT_NE(garminMap, nullptr);
        garminMap->trigger();
        auto& garmin = GetGarminServer<GarminMapViewServer>(view);
        EXPECT_EQ(view.GetMap().GetMapServer(), &garmin);
        EXPECT_TRUE(garmin.IsMapOpen());
        EXPECT_EQ(garmin.GetTitle(), m_town);
        EXPECT_FALSE(garmin.GetClientRect().IsEmpty());
        check(view, garmin);
        EXPECT_TRUE(boxes.shown.empty());
        app.ExitInstance(0);
    }

    const std::wstring m_town = kvtest::TestDataPath("data/garmin/town6.img").wstring();

private:
    TempFolder m_folder;
    std::optional<ScopedEnv> m_config;
    std::optional<ScopedEnv> m_data;
};

// A Garmin map the profile names is brought into view when it is first shown
// and no saved position applies: none was saved, or restoring it is off.
// A position the program restores is kept, even off the map.
TEST_F(GarminMapStartTest, TheProfilesMapIsBroughtIntoViewUnlessASavedPositionIsRestored)
{
    // No position saved for the map: the town comes into view. The user then
    // moves away from it and ends the program, which saves that position.
    ASSERT_NO_FATAL_FAILURE(ProfileWithTheTownMap());
    ASSERT_TRUE(SavedGarminPosition().empty());
    MapViewState away;
    RunAndShowTheGarminMap([&](CRouteMapView&, GarminMapViewServer& garmin) {
        EXPECT_TRUE(OnTheTown(garmin)) << "no saved position: the map is brought into view";
        ASSERT_TRUE(garmin.SetCenter(AwayLon, AwayLat));
        EXPECT_FALSE(Shows(garmin, TownLon, TownLat));
        ASSERT_TRUE(garmin.GetViewState(away));
    });
    ASSERT_EQ(SavedGarminPosition(), away.ToText());

    // The next start restores that position: it stays.
    RunAndShowTheGarminMap([&](CRouteMapView&, GarminMapViewServer& garmin) {
        MapViewState state;
        ASSERT_TRUE(garmin.GetViewState(state));
        EXPECT_NEAR(state.longitude, away.longitude, 1e-5) << "the restored position wins";
        EXPECT_NEAR(state.latitude, away.latitude, 1e-5);
        EXPECT_EQ(state.scale, away.scale);
        EXPECT_NEAR(state.zoomFactor, away.zoomFactor, 1e-5);
        EXPECT_FALSE(Shows(garmin, TownLon, TownLat));
    });

    // With restoring the position turned off, the saved one does not apply.
    ASSERT_NO_FATAL_FAILURE(WriteInt(L"Settings", L"StartupRestoreMapPos", 0));
    RunAndShowTheGarminMap([&](CRouteMapView&, GarminMapViewServer& garmin) {
        EXPECT_TRUE(OnTheTown(garmin)) << "restoring off: the map is brought into view";
    });
}

// A run that never shows the Garmin map saves no position for it, so the
// next start still brings the map into view.
TEST_F(GarminMapStartTest, ARunWithoutTheGarminMapSavesNoPositionForIt)
{
    ASSERT_NO_FATAL_FAILURE(ProfileWithTheTownMap());
    {
        CApp app(std::vector<std::wstring>{L"-IniFile", Utf8ToWide(IniPath())});
        ASSERT_TRUE(app.InitInstance());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.GetMainFrame()));
        app.ExitInstance(0);
    }
    EXPECT_TRUE(SavedGarminPosition().empty());
    RunAndShowTheGarminMap([&](CRouteMapView&, GarminMapViewServer& garmin) {
        EXPECT_TRUE(OnTheTown(garmin)) << "the map not shown in the run before is brought into view";
    });
}

// The program that starts on the Garmin map (the map shown last restored,
// no position saved for it) shows the town without a menu command.
TEST_F(GarminMapStartTest, AStartOnTheGarminMapWithoutSavedPositionShowsTheMap)
{
    ASSERT_NO_FATAL_FAILURE(ProfileWithTheTownMap());
    ASSERT_NO_FATAL_FAILURE(WriteInt(L"Settings", L"StartupRestoreMap", 1));
    Profile profile;
    ASSERT_TRUE(profile.UseIniFile(IniPath()));
    ProfileWriteString(profile, CRouteMapView::Section, L"ActiveMapServer", GarminMapServer::TypeId);
    ASSERT_TRUE(profile.Flush());

    qttest::MessageBoxCapture boxes;
    CApp app(std::vector<std::wstring>{L"-IniFile", Utf8ToWide(IniPath())});
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.GetMainFrame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    CRouteMapView& view = *frame->GetMapView();
    auto& garmin = GetGarminServer<GarminMapViewServer>(view);
    ASSERT_EQ(view.GetMap().GetMapServer(), &garmin) << "the program starts on the Garmin map";
    EXPECT_TRUE(garmin.IsMapOpen());
    EXPECT_FALSE(garmin.GetClientRect().IsEmpty());
    EXPECT_TRUE(OnTheTown(garmin));
    EXPECT_TRUE(boxes.shown.empty());
    app.ExitInstance(0);
}

} // namespace
