// The main window hands Edit and Project commands to the active list view:
// the same menu action deletes a route in the project tree and a waypoint in
// the points list, and the actions' enabled states follow the active view.
#include "app/commands/CommandIds.h"
#include "controls/qt/ColumnTreeView.h"
#include "support/geo/model/WayFixtures.h"
#include "ui/frame/MainFrame.h"
#include "ProgramRun.h"

#include <QAction>
#include <QTreeView>
#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace waytest;

class ViewCommandRoutingTest : public uitest::ProgramRun<> {
protected:
    void Start() override
    {
        ASSERT_NO_FATAL_FAILURE(StartDocument());
        ASSERT_NO_FATAL_FAILURE(StartMainWindow(1100, 700));
        ProjectContent& p = doc->GetProject();
        AddWayPoints(p.waypoints, {{0.0}, {100.0}, {200.0}});
        for (const wchar_t* name : {L"R1", L"R2"}) {
            auto route = std::make_unique<Route>(MakeWay({{0.0}, {1000.0}}));
            route->name = name;
            p.routes.Append(std::move(route));
        }
        doc->UpdateAllViews(nullptr, HintCode::All, nullptr);
        QCoreApplication::processEvents();
    }
    bool ActionEnabled(unsigned id)
    {
        frame->UpdateCommandUi();
        QAction* action = frame->GetAction(id);
        return action != nullptr && action->isEnabled();
    }
};

TEST_F(ViewCommandRoutingTest, MenuCommandsReachTheActiveListView)
{
    ProjectContent& p = doc->GetProject();
    CProjectView* tree = frame->GetProjectView();
    CPtsView* list = frame->GetPtsView();

    // The project tree: a route is selected, Delete removes it.
    frame->SetActiveView(tree);
    tree->GetTreeCtrl().setCurrentItem(tree->FindItem(MetaItem::OfRoute(p.routes[0])));
    EXPECT_TRUE(ActionEnabled(CmdId::ProjectMoveDown));
    EXPECT_FALSE(ActionEnabled(CmdId::ProjectMoveUp));
    ASSERT_TRUE(ActionEnabled(CmdId::EditDelete));
    frame->GetAction(CmdId::EditDelete)->trigger();
    ASSERT_EQ(p.routes.size(), 1u);
    EXPECT_EQ(p.routes[0]->name, L"R2");

    // The points list of the waypoints: the same action deletes the selected point.
    doc->SelectItem(MetaItem::WaypointList(&p.waypoints), nullptr);
    frame->SetActiveView(list);
    EXPECT_FALSE(ActionEnabled(CmdId::EditDelete)); // no row selected
    EXPECT_FALSE(ActionEnabled(CmdId::ProjectMoveDown)); // a tree command: nobody answers it here
    list->SelectRows({1});
    EXPECT_TRUE(ActionEnabled(CmdId::EditDelete));
    EXPECT_TRUE(ActionEnabled(CmdId::EditCopyCsv));
    frame->GetAction(CmdId::EditDelete)->trigger();
    EXPECT_EQ(p.waypoints.size(), 2u);

    // Undo goes to the document whichever view is active.
    ASSERT_TRUE(ActionEnabled(CmdId::EditUndo));
    frame->GetAction(CmdId::EditUndo)->trigger();
    EXPECT_EQ(p.waypoints.size(), 3u);
}

} // namespace
