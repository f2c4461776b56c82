// The map view's features (bookmarks, live tracking, map files, relief,
// sheets, map information, navigation) answer their
// commands from tables of their own, which the view asks after its own and
// after its tool table's modes: an id in two tables would be answered by the
// first only, and a feature row the view does not reach would leave its menu
// entry dead.
#include "app/commands/CommandHandlers.h"
#include "app/commands/CommandIds.h"
#include "ui/frame/RouteMapToolTable.h"
#include "ui/frame/RouteMapView.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every id each table answers, by the table's name.
template <class Owner>
void Collect(const CommandHandlers<Owner>& table, const char* name, std::multimap<unsigned, std::string>& ids)
{
    for (const CommandRow<Owner>& row : table.Rows()) {
        for (unsigned id = row.first; id <= row.last; ++id)
            ids.emplace(id, name);
    }
}

std::multimap<unsigned, std::string> AllIds()
{
    std::multimap<unsigned, std::string> ids;
    Collect(CRouteMapView::Commands(), "view", ids);
    for (const MapToolRow& row : RouteMapToolRows()) {
        if (row.commandId != 0)
            ids.emplace(row.commandId, "tools");
    }
    Collect(CRouteMapBookmarks::Commands(), "bookmarks", ids);
    Collect(CRouteMapLiveTracking::Commands(), "live tracking", ids);
    Collect(CRouteMapDownload::Commands(), "map files", ids);
    Collect(CRouteMapRelief::Commands(), "relief", ids);
    Collect(CRouteMapSheets::Commands(), "sheets", ids);
    Collect(CRouteMapNavigation::Commands(), "navigation", ids);
    Collect(CRouteMapInfo::Commands(), "map information", ids);
    return ids;
}

TEST(RouteMapFeatureTables, NoIdIsAnsweredByTwoTables)
{
    const std::multimap<unsigned, std::string> ids = AllIds();
    for (auto it = ids.begin(); it != ids.end();) {
        const auto [first, last] = ids.equal_range(it->first);
        std::string owners;
        for (auto o = first; o != last; ++o)
            owners += o->second + " ";
        EXPECT_EQ(std::distance(first, last), 1) << "id " << it->first << ": " << owners;
        it = last;
    }
}

class RouteMapFeatures : public uitest::ProgramRun<> {
protected:
    void Start() override
    {
        ASSERT_NO_FATAL_FAILURE(StartDocument());
        view = std::make_unique<CRouteMapView>(*doc, *profile);
        doc->OnNewDocument();
    }
    void Stop() override
    {
        view.reset();
        ProgramRun::Stop();
    }

    std::unique_ptr<CRouteMapView> view;
};

// Each feature's rows reach the menu through the view, with the feature's state.
TEST_F(RouteMapFeatures, TheViewAnswersEveryFeatureRow)
{
    struct Case {
        unsigned id;
        bool enabled; // with an empty project, no bookmark, no tracker, the world map on view
    };
    const Case cases[] = {
        {CmdId::BookmarkToggle, true},          {CmdId::BookmarkNext, false},
        {CmdId::BookmarkPreviousInMap, false},  {CmdId::DeviceStartLiveTracking, true},
        {CmdId::DeviceStopLiveTracking, false}, {CmdId::MapDownload, true},
        {CmdId::MapExport, false},              {CmdId::MapRecalibrate, false},
        {CmdId::MapShadingEnable, false}, // no elevation model
        {CmdId::MapNextMap, false},       {CmdId::MapLock, false},
        {CmdId::MapInfo, true},           {CmdId::ToolsShowSubdivisions, false},
        {CmdId::MapZoom100, true},        {CmdId::MapGotoPosition, true},
    };
    for (const Case& c : cases) {
        DocCommandState state;
        ASSERT_TRUE(view->OnUpdateCmdUI(c.id, state)) << c.id;
        EXPECT_EQ(state.enabled, c.enabled) << c.id;
    }
    // A row run through the view changes the feature's state.
    ASSERT_TRUE(view->OnCmdMsg(CmdId::BookmarkToggle));
    EXPECT_EQ(view->Bookmarks().GetBookmarks().size(), 1u);
    DocCommandState next;
    ASSERT_TRUE(view->OnUpdateCmdUI(CmdId::BookmarkNext, next));
    EXPECT_TRUE(next.enabled);
}

} // namespace
