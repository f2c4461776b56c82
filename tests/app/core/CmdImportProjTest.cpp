/*
 * Runs project imports through a CmdProcessor and checks both the project lists and the
 * notifications sent to the views. Content builds the elements to import, and the command takes
 * them over and appends them to the waypoint, route and track lists. Undo takes them out again and
 * redo puts the same objects back. RecordingDocView logs each notification in order, so the tests
 * read its log by position and clear it before a phase they want to count from zero.
 */
#include "app/core/CmdImportProj.h"

#include "app/core/CmdMacro.h"
#include "app/core/CmdProcessor.h"
#include "app/docapi/DocView.h"
#include "geo/model/MetaItem.h"
#include "geo/model/ProjectContent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Holds copies of the hint's values, so they can be checked after the notification has returned.
struct Broadcast {
    HintCode code;
    MetaItemKind kind;
    IndexSet children;
};

class RecordingDocView : public IDocView {
public:
    std::vector<Broadcast> log;
    int modified = 0;
    void UpdateAllViews(HintCode code, CUpdateHint* hint) override
    {
        // The hint is read without a check, so the recorder works only for notifications that
        // carry one.
        log.push_back({code, hint->item.kind, hint->children});
    }
    void SetModified() override { ++modified; }
};

// Names are made of the tag, a letter and an index: tag "a" with two waypoints gives "aw0" and
// "aw1". Tracks get no name, so tests tell them apart by count or address.
std::unique_ptr<ProjectContent> Content(int waypoints, int routes, int tracks, const std::wstring& tag)
{
    auto content = std::make_unique<ProjectContent>();
    content->name = tag;
    for (int i = 0; i < waypoints; ++i) {
        auto point = std::make_unique<Waypoint>();
        point->name = tag + L"w" + std::to_wstring(i);
        content->waypoints.Append(std::move(point));
    }
    for (int i = 0; i < routes; ++i) {
        auto route = std::make_unique<Route>();
        route->name = tag + L"r" + std::to_wstring(i);
        content->routes.Append(std::move(route));
    }
    for (int i = 0; i < tracks; ++i)
        content->tracks.Append(std::make_unique<Track>());
    return content;
}

} // namespace

TEST(CmdImportProj, AppendsAndAnnouncesEveryList)
{
    ProjectContent project;
    // The existing waypoint and route move the start of the imported elements to index 1 in those
    // lists, while the first track lands at 0.
    project.waypoints.Append(std::make_unique<Waypoint>());
    project.routes.Append(std::make_unique<Route>());
    RecordingDocView view;
    CmdProcessor processor;
    ASSERT_TRUE(processor.Execute(std::make_unique<CmdImportProj>(L"Import", &view, &project, Content(2, 0, 1, L"a"))));

    ASSERT_EQ(project.waypoints.size(), 3u);
    EXPECT_EQ(project.waypoints[1]->name, L"aw0");
    EXPECT_EQ(project.tracks.size(), 1u);
    EXPECT_TRUE(project.name.empty()) << "the imported name is not used";
    ASSERT_EQ(view.log.size(), 3u);
    EXPECT_EQ(view.log[0].code, HintCode::ChildrenInserted);
    EXPECT_EQ(view.log[0].kind, MetaItemKind::WaypointList);
    EXPECT_EQ(view.log[0].children, (IndexSet{1, 2}));
    EXPECT_EQ(view.log[1].kind, MetaItemKind::RouteList);
    EXPECT_TRUE(view.log[1].children.empty()) << "announced also when nothing came";
    EXPECT_EQ(view.log[2].kind, MetaItemKind::TrackList);
    EXPECT_EQ(view.log[2].children, (IndexSet{0}));
    // One command marks the document as modified once, not once per list.
    EXPECT_EQ(view.modified, 1);

    view.log.clear();
    ASSERT_TRUE(processor.Undo());
    EXPECT_EQ(project.waypoints.size(), 1u);
    EXPECT_EQ(project.routes.size(), 1u);
    EXPECT_TRUE(project.tracks.empty());
    // Each of the three lists is announced twice on undo, before and after the removal, also when
    // it has nothing to remove.
    ASSERT_EQ(view.log.size(), 6u);
    EXPECT_EQ(view.log[0].code, HintCode::ChildrenRemoving);
    EXPECT_EQ(view.log[1].code, HintCode::ChildrenRemoved);
    EXPECT_EQ(view.log[1].children, (IndexSet{1, 2}));

    ASSERT_TRUE(processor.Redo());
    EXPECT_EQ(project.waypoints[2]->name, L"aw1");
}

TEST(CmdImportProj, StepsOfAMacroLandAfterEachOther)
{
    ProjectContent project;
    RecordingDocView view;
    // All three steps are built while the project is still empty. Their places must therefore be
    // worked out when each one runs; otherwise the second import would not land behind the first.
    auto macro = std::make_unique<CmdMacro>(L"Import");
    macro->Add(std::make_unique<CmdImportProj>(EmptyCmdName(), &view, &project, Content(1, 1, 0, L"a")));
    macro->Add(std::make_unique<CmdImportProj>(EmptyCmdName(), &view, &project, Content(0, 0, 0, L"empty")));
    macro->Add(std::make_unique<CmdImportProj>(EmptyCmdName(), &view, &project, Content(2, 1, 0, L"b")));
    CmdProcessor processor;
    ASSERT_TRUE(processor.Execute(std::move(macro)));
    ASSERT_EQ(project.waypoints.size(), 3u);
    EXPECT_EQ(project.waypoints[0]->name, L"aw0");
    EXPECT_EQ(project.waypoints[2]->name, L"bw1");
    EXPECT_EQ(project.routes[1]->name, L"br0");
    // The first step logs entries 0 to 2 and the empty one logs nothing, so entry 3 is the
    // waypoint list of the last step, whose two waypoints follow "aw0".
    EXPECT_EQ(view.log[3].children, (IndexSet{1, 2}));

    // The macro counts as one step in the history, so a single undo empties the project.
    ASSERT_TRUE(processor.Undo());
    EXPECT_TRUE(project.IsEmpty());
    ASSERT_TRUE(processor.Redo());
    EXPECT_EQ(project.waypoints[1]->name, L"bw0");
}

TEST(CmdImportProj, EmptyImportIsDropped)
{
    ProjectContent project;
    RecordingDocView view;
    CmdProcessor processor;
    // Success here does not mean a history entry: with nothing to import, the command runs, is
    // dropped and tells no view.
    EXPECT_TRUE(processor.Execute(std::make_unique<CmdImportProj>(L"Import", &view, &project, Content(0, 0, 0, L"e"))));
    EXPECT_FALSE(processor.CanUndo());
    EXPECT_TRUE(view.log.empty());
}

TEST(CmdImportProj, UndoAndRedoMoveTheSameElementsToTheRecordedPlaces)
{
    ProjectContent project;
    project.routes.Append(std::make_unique<Route>());
    auto imported = Content(1, 2, 1, L"a");
    // The addresses are noted before the content moves into the command. They stay comparable only
    // because the elements change owner and are not copied.
    const Waypoint* w = imported->waypoints[0];
    const Route* r0 = imported->routes[0];
    const Route* r1 = imported->routes[1];
    const Track* t = imported->tracks[0];
    RecordingDocView view;
    CmdProcessor processor;
    ASSERT_TRUE(processor.Execute(std::make_unique<CmdImportProj>(L"Import", &view, &project, std::move(imported))));
    EXPECT_EQ(project.waypoints[0], w);
    EXPECT_EQ(project.routes[1], r0);
    EXPECT_EQ(project.routes[2], r1);
    EXPECT_EQ(project.tracks[0], t);

    ASSERT_TRUE(processor.Undo());
    EXPECT_EQ(project.routes.size(), 1u);
    // IndexOf gives -1 for an element no longer in the list. It has to stay alive outside the
    // project meanwhile, since redo must bring back the same address.
    EXPECT_EQ(project.routes.IndexOf(r0), -1);
    ASSERT_TRUE(processor.Redo());
    EXPECT_EQ(project.waypoints[0], w);
    EXPECT_EQ(project.routes[1], r0);
    EXPECT_EQ(project.routes[2], r1);
    EXPECT_EQ(project.tracks[0], t);

    // Undone once more, a new import takes the same places.
    ASSERT_TRUE(processor.Undo());
    view.log.clear();
    ASSERT_TRUE(processor.Execute(std::make_unique<CmdImportProj>(L"Import", &view, &project, Content(0, 2, 0, L"b"))));
    // Entry 1 is the route list. Its indexes start at 1 again, behind the one route that was there
    // from the beginning.
    EXPECT_EQ(view.log[1].children, (IndexSet{1, 2}));
    EXPECT_EQ(project.routes[1]->name, L"br0");
}
