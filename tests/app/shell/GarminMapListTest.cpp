// The arrow of the toolbar's Garmin map button in the running program: the
// saved map configurations drop down at the button, and choosing one shows
// that map.
#include "app/shell/App.h"

#include "app/doc/AppDoc.h"
#include "app/profile/Profile.h"
#include "app/settings/GarminMapConfigList.h"
#include "dialogs/maplist/DlgMapList.h"
#include "garmin/server/GarminMapFamily.h"
#include "geo/base/TextConvert.h"
#include "support/TestSupport.h"
#include "support/app/profile/ProfileFixtures.h"
#include "support/qt/MessageBoxCapture.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/RouteMapView.h"
#include "support/ui/frame/RouteMapServers.h"

#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using profiletest::ScopedEnv;
using profiletest::TempFolder;

// Only the path is set and the other fields keep their defaults. The same path is what the test
// later looks for in the document's settings and in the title of the map server.
GarminMapConfig MapAt(const char* relative)
{
    GarminMapConfig config;
    config.mapPath = kvtest::TestDataPath(relative).wstring();
    return config;
}

// The program runs on a profile and on XDG directories inside a temporary folder of the test's
// own. Members are destroyed in reverse order, so the two environment holders go before the folder
// their values point into.
class GarminMapListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_folder.File("profile"));
        // The optionals let the variables be set here, once the folder has its path, and hold them
        // until the fixture goes. They must be in place before a test constructs CApp.
        m_config.emplace("XDG_CONFIG_HOME", m_folder.File("config"));
        m_data.emplace("XDG_DATA_HOME", m_folder.File("data"));
        // This writes the file from scratch, so it has to come before SaveConfigurations, which
        // adds its key to the same file.
        profiletest::WriteBytes(IniPath(), "[Settings]\nEulaConfirmed=1\n");
    }

    std::string IniPath() const { return m_folder.File("profile/Korvalinde.ini"); }

    // The saved configurations as the Garmin Map page leaves them.
    void SaveConfigurations(const std::vector<TitledGarminMapConfig>& configs) const
    {
        Profile profile;
        ASSERT_TRUE(profile.UseIniFile(IniPath()));
        // The whole list goes into one text value under a single key, in the order given.
        ProfileWriteText(profile, L"Settings", L"GarminRecentMaps", FormatGarminMapConfigs(configs));
        // The program reads the file itself, so the change has to be on disk before CApp starts.
        ASSERT_TRUE(profile.Flush());
    }

    // The visible "Garmin Map Select" list, if any.
    static CDlgMapList* OpenList()
    {
        CDlgMapList* found = nullptr;
        // The search runs on after a hit, so that a second visible list is reported. Lists that
        // are hidden but not yet deleted do not count.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* list = qobject_cast<CDlgMapList*>(widget); list != nullptr && list->isVisible()) {
                EXPECT_EQ(found, nullptr) << "more than one list";
                found = list;
            }
        }
        return found;
    }

private:
    TempFolder m_folder;
    std::optional<ScopedEnv> m_config;
    std::optional<ScopedEnv> m_data;
};

TEST_F(GarminMapListTest, TheButtonsArrowListsTheSavedMapsAndTheChosenOneIsShown)
{
    const GarminMapConfig town = MapAt("data/garmin/town6.img");
    const GarminMapConfig hills = MapAt("data/garmin/routing_grid.img");
    // An ASSERT inside the helper leaves only the helper, so this wrapper is what stops the test
    // when saving fails.
    ASSERT_NO_FATAL_FAILURE(SaveConfigurations({{L"Town", town}, {L"Hills", hills}}));
    qttest::MessageBoxCapture boxes;
    CApp app(std::vector<std::wstring>{L"-IniFile", Utf8ToWide(IniPath())});
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.GetMainFrame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    CRouteMapView& view = *frame->GetMapView();
    ASSERT_EQ(view.GetMap().GetMapServer(), &view.GetWorldServer()) << "the program starts on the world map";

    // A press on the arrow at the button's right edge.
    auto* button = frame->findChild<QToolButton*>(QStringLiteral("GarminMapButton"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    ASSERT_EQ(OpenList(), nullptr);
    // A press without a release is enough to open the list. The point lies two pixels in from the
    // right edge at half height: (38, 12) on a button of 40 by 24.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(button->width() - 2, button->height() / 2));
    CDlgMapList* list = OpenList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Garmin Map Select"));
    EXPECT_EQ(list->geometry().topLeft(), button->mapToGlobal(QPoint(0, button->height())));
    QListWidget* items = list->GetList();
    // Two saved maps and the closing <Preferences...> entry make three.
    ASSERT_EQ(items->count(), 3);
    EXPECT_EQ(items->item(0)->text(), QStringLiteral("Town"));
    EXPECT_EQ(items->item(1)->text(), QStringLiteral("Hills"));
    EXPECT_EQ(items->currentRow(), 2) << "no saved map is open: <Preferences...>";
    EXPECT_EQ(view.GetMap().GetMapServer(), &view.GetWorldServer()) << "opening the list changes nothing";

    // A click on "Hills" chooses it; the map command the document posts
    // brings the Garmin map with that map into view.
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualItemRect(items->item(1)).center());
    QCoreApplication::sendPostedEvents();
    // Outside an event loop the plain call above leaves deferred deletions waiting, so they are
    // asked for by type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(OpenList(), nullptr);
    EXPECT_EQ(app.GetDocument()->GetSettings().GarminMap.mapPath, hills.mapPath);
    auto* garmin = dynamic_cast<GarminMapViewServer*>(view.FindServer(GarminMapServer::TypeId));
    ASSERT_NE(garmin, nullptr);
    EXPECT_EQ(view.GetMap().GetMapServer(), garmin);
    EXPECT_TRUE(garmin->IsMapOpen());
    EXPECT_EQ(garmin->GetTitle(), hills.mapPath);
    EXPECT_TRUE(boxes.shown.empty());
    app.ExitInstance(0);
}

} // namespace
