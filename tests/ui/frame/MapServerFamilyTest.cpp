// A map family the frame has never heard of: registered like the world and
// Garmin maps, it must be reached by the view, the map commands and a dropped
// file through the registry and the capability interfaces alone.

#include "app/commands/CommandIds.h"
#include "app/commands/Menu.h"
#include "app/profile/Profile.h"
#include "mapview/core/MapViewState.h"
#include "mapview/draw/MapServerCapabilities.h"
#include "mapview/draw/MapServerRegistry.h"
#include "support/mapview/draw/LinearMapServer.h"
#include "support/TestSupport.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/RouteMapView.h"
#include "ProgramRun.h"
#include "support/ui/frame/RouteMapServers.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

const std::wstring kFakeTypeId = L"0f5c2a77-fake-family";
const std::wstring kFakeSection = L"FakeMap";
constexpr unsigned kFakeCommand = CmdId::MapRasterMaps;

// What the fake family saw.
struct FakeLog {
    std::vector<std::pair<HintCode, bool>> hints; // (settings hint, shown at the time)
    std::vector<std::wstring> adopted;            // the dropped paths it took
    Rect client;                                  // the client area the last settings hint gave
    bool hasInfo = true;
    bool locked = false;
};

class FakeMapServer : public LinearMapServer,
                      public IMapSettingsClient,
                      public IMapItemInfo,
                      public IMapLevelLock {
public:
    explicit FakeMapServer(FakeLog& log) : m_log(log) {}

    const std::wstring& GetTypeId() const override { return kFakeTypeId; }
    bool GetViewState(MapViewState& state) const override
    {
        state = MapViewState{};
        return true;
    }
    bool ApplyMapSettings(const AppSettings&, HintCode code, bool current, const Rect& client) override
    {
        m_log.hints.emplace_back(code, current);
        m_log.client = client;
        return false;
    }
    bool HasItemInfo() const override { return m_log.hasInfo; }
    bool FormatItemInfo(const Point&, const AppSettings&, std::wstring*) const override { return false; }
    std::wstring ItemInfoCaption() const override { return L"Fake Map Item Info"; }
    std::wstring ItemInfoSection() const override { return L"Appearance\\DlgFakeItemInfo"; }
    bool IsLevelLocked() const override { return m_log.locked; }

private:
    FakeLog& m_log;
};

bool HasCommand(const Menu& menu, unsigned id)
{
    for (int i = 0; i < menu.GetItemCount(); ++i) {
        if (menu.GetItem(i).id == id)
            return true;
    }
    return false;
}

bool EndsWith(const std::wstring& text, const std::wstring& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class MapServerFamilyTest : public uitest::ProgramRun<> {
protected:
    void SetUp() override
    {
        // Registered after the program's families, so that a file both open
        // goes to the earlier one.
        MapServerFamily family;
        family.typeId = kFakeTypeId;
        family.section = kFakeSection;
        family.command = kFakeCommand;
        family.create = [this](const AppSettings&) { return std::make_unique<FakeMapServer>(log); };
        family.canOpen = [](const std::wstring& path) { return EndsWith(path, L".fakemap") || EndsWith(path, L".img"); };
        family.adoptPath = [this](const std::wstring& path, AppSettings&) {
            log.adopted.push_back(path);
            return false;
        };
        MapServerRegistry::Global().Add(std::move(family));
        ProgramRun::SetUp();
    }
    void TearDown() override
    {
        ProgramRun::TearDown();
        MapServerRegistry::Global().Remove(kFakeTypeId);
    }
    void Start() override
    {
        ASSERT_NO_FATAL_FAILURE(StartDocument());
        ASSERT_NO_FATAL_FAILURE(StartMainWindow(1000, 720));
    }
    MessageResult AnswerMessageBox(const MessageBoxRequest& request) override
    {
        shownBoxes.push_back(request);
        return MessageResult::Ok;
    }

    CRouteMapView& View() { return *frame->GetMapView(); }
    IMapServer* Fake() { return View().FindServer(kFakeTypeId); }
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

    FakeLog log;
    std::vector<MessageBoxRequest> shownBoxes;
};

TEST_F(MapServerFamilyTest, ItsCommandShowsItsMapAndItsCapabilitiesAreAskedFor)
{
    ASSERT_NE(Fake(), nullptr);
    // The world map stays the default; the family's command is a radio entry.
    EXPECT_EQ(View().GetMap().GetMapServer(), &View().GetWorldServer());
    EXPECT_TRUE(Checked(CmdId::MapWorldMap));
    EXPECT_FALSE(Checked(kFakeCommand));
    EXPECT_TRUE(Enabled(CmdId::MapInfo));
    std::wstring pane;
    ASSERT_TRUE(View().GetPaneText(PaneId::MapLock, &pane));
    EXPECT_EQ(pane, L"");

    ASSERT_TRUE(View().OnCmdMsg(kFakeCommand));
    EXPECT_EQ(View().GetMap().GetMapServer(), Fake());
    EXPECT_TRUE(Checked(kFakeCommand));
    EXPECT_FALSE(Checked(CmdId::MapWorldMap));
    EXPECT_FALSE(Checked(CmdId::MapGarminMap));
    // Map Info belongs to the families that ask for it.
    EXPECT_FALSE(Enabled(CmdId::MapInfo));

    // The level lock and the item information are the family's.
    log.locked = true;
    ASSERT_TRUE(View().GetPaneText(PaneId::MapLock, &pane));
    EXPECT_EQ(pane, L" MAP LOCKED");
    const Point middle = View().GetMap().GetMapServer()->GetClientRect().Centre();
    EXPECT_TRUE(HasCommand(View().BuildContextMenu(&middle), CmdId::ToolsMapItemInfo));
    log.hasInfo = false;
    EXPECT_FALSE(HasCommand(View().BuildContextMenu(&middle), CmdId::ToolsMapItemInfo));
    log.hasInfo = true;
    View().Info().ShowItemInfoAt(&middle);
    ASSERT_EQ(shownBoxes.size(), 1u);
    EXPECT_EQ(shownBoxes[0].text, L"No items found.");
    EXPECT_EQ(shownBoxes[0].caption, L"Fake Map Item Info");

    // The settings hints reach it, knowing whether it is on view.
    log.hints.clear();
    doc->UpdateAllViews(nullptr, HintCode::ReloadMap, nullptr);
    ASSERT_TRUE(View().OnCmdMsg(CmdId::MapWorldMap));
    doc->UpdateAllViews(nullptr, HintCode::ReloadMap, nullptr);
    const std::vector<std::pair<HintCode, bool>> expected = {{HintCode::ReloadMap, true}, {HintCode::ReloadMap, false}};
    EXPECT_EQ(log.hints, expected);
}

// A map reopened by the settings gets the view's client area, also when the
// view was resized while another map than the default one was shown (the
// default map then still has the size it had before).
TEST_F(MapServerFamilyTest, AReopenedMapGetsTheViewsCurrentClientArea)
{
    ASSERT_NE(Fake(), nullptr);
    ASSERT_TRUE(View().OnCmdMsg(kFakeCommand));
    ASSERT_EQ(View().GetMap().GetMapServer(), Fake());
    QWidget& map = View().GetMap();
    const QSize size = map.size() - QSize(37, 23);
    map.resize(size);
    ASSERT_EQ(Fake()->GetClientRect().Width(), size.width());
    doc->UpdateAllViews(nullptr, HintCode::ReloadMap, nullptr);
    EXPECT_EQ(log.client.Width(), size.width());
    EXPECT_EQ(log.client.Height(), size.height());
}

TEST_F(MapServerFamilyTest, ADroppedFileGoesToTheFirstFamilyThatOpensIt)
{
    ASSERT_NE(Fake(), nullptr);
    frame->OnDropFiles({L"/nowhere/tour.fakemap"}, false);
    EXPECT_EQ(log.adopted, std::vector<std::wstring>{L"/nowhere/tour.fakemap"});
    EXPECT_EQ(View().GetMap().GetMapServer(), Fake());

    // A Garmin map is the Garmin family's, registered before this one.
    const std::wstring town = kvtest::TestDataPath("data/garmin/townutf8.img").wstring();
    frame->OnDropFiles({town}, false);
    QCoreApplication::sendPostedEvents(); // the map command the document posted
    EXPECT_EQ(log.adopted.size(), 1u);
    EXPECT_EQ(doc->GetSettings().GarminMap.mapPath, town);
    EXPECT_EQ(View().GetMap().GetMapServer(), View().FindServer(GarminMapServer::TypeId));
}

TEST_F(MapServerFamilyTest, ItsViewStateIsKeptInItsOwnSection)
{
    ASSERT_NE(Fake(), nullptr);
    ASSERT_TRUE(View().OnCmdMsg(kFakeCommand));
    View().SaveMapState();
    const std::wstring section = std::wstring(CRouteMapView::Section) + L"\\" + kFakeSection;
    EXPECT_FALSE(ProfileGetString(*profile, section, L"MapContext", L"").empty());
    EXPECT_EQ(ProfileGetString(*profile, CRouteMapView::Section, L"ActiveMapServer", L""), kFakeTypeId);
}

} // namespace
