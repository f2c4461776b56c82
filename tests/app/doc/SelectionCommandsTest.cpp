// The commands every view shares, answered once over a view's selection:
// which views answer them, how a busy view keeps them from running, and in
// which form each hands a selection of whole elements or of points to the
// document.
#include "DocTestSupport.h"
#include "support/app/core/StructureFixtures.h"

#include "app/commands/CommandIds.h"
#include "app/doc/SelectionCommands.h"
#include "geo/model/Route.h"
#include "geo/model/Track.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kvtest;

namespace {

namespace K = SelectionKind;

// A view with a scripted selection that counts the elements it is asked to
// keep selected.
class ScriptedView : public IViewSelection {
public:
    ItemPointSelections GetSelection() const override { return selection; }
    SelectionKinds GetSelectionKinds() const override
    {
        SelectionKinds kinds;
        kinds.holds = holds;
        kinds.element = listed;
        for (const ItemPointSelection& entry : selection) {
            if (kinds.count++ == 0 && listed.IsNone())
                kinds.element = entry.item;
            kinds.selected |= entry.indices.empty() ? K::Of(entry.item.kind) : K::Points;
        }
        return kinds;
    }
    ViewBusy GetBusy() const override { return busy; }
    void KeepSelected(const MetaItem& element) const override { kept.push_back(element); }

    unsigned holds = K::Waypoint | K::Route | K::Track;
    ItemPointSelections selection;
    ViewBusy busy = ViewBusy::Free;
    // The points list's listed element: the element whatever rows are selected.
    MetaItem listed;
    mutable std::vector<MetaItem> kept;
};

class SelectionCommandsTest : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        ProjectContent& p = Project();
        AddPoints(p.waypoints, {L"w0", L"w1", L"w2"});
        route = AddRoute(p, L"R", {L"a", L"b", L"c"});
        track = AddTrack(p, L"T", {{L"s", L"t"}, {L"u", L"v"}});
        for (Waypoint* point : AllPoints())
            point->elevation = 100.0;
    }
    ProjectContent& Project() { return doc->GetProject(); }
    MetaItem Wpt(std::size_t i) { return MetaItem::OfPoint(Project().waypoints[i]); }
    std::vector<Waypoint*> AllPoints()
    {
        std::vector<Waypoint*> points;
        for (std::size_t i = 0; i < Project().waypoints.size(); ++i)
            points.push_back(Project().waypoints[i]);
        for (std::size_t i = 0; i < route->size(); ++i)
            points.push_back((*route)[i]);
        for (std::size_t s = 0; s < track->size(); ++s) {
            for (std::size_t i = 0; i < (*track)[s]->size(); ++i)
                points.push_back((*(*track)[s])[i]);
        }
        return points;
    }
    // "x" for a point without elevation, "e" with one, in the order waypoints, route, track.
    std::string Elevations()
    {
        std::string marks;
        for (const Waypoint* point : AllPoints())
            marks += point->HasElevation() ? 'e' : 'x';
        return marks;
    }
    bool Enabled(unsigned id, bool* answered = nullptr)
    {
        DocCommandState state;
        const bool known = UpdateSelectionCommand(*doc, scripted, id, state);
        if (answered != nullptr)
            *answered = known;
        return known && state.enabled;
    }

    ScriptedView scripted;
    Route* route = nullptr;
    Track* track = nullptr;
};

TEST_F(SelectionCommandsTest, ACommandAnswersOnlyTheViewsThatCanHoldWhatItActsOn)
{
    struct Case {
        const char* what;
        unsigned holds;
        unsigned id;
        bool answered;
    };
    const Case cases[] = {
        {"heights of points", K::Points, CmdId::ProjectClearElevation, true},
        {"times of points", K::Points, CmdId::ProjectTimestampCorrection, true},
        {"smoothing needs ways", K::Points, CmdId::ProjectSmoothElevation, false},
        {"inverting needs ways", K::Points, CmdId::ProjectInvert, false},
        {"showing needs elements", K::Points, CmdId::ProjectShowExclusively, false},
        {"the map smooths", K::Waypoint | K::Route | K::Track, CmdId::ProjectSmoothElevation, true},
        {"the tree shows", K::Project | K::Lists | K::Ways, CmdId::ProjectShowExclusively, true},
        {"a view's own command", K::Elements | K::Points, CmdId::ViewArrangeFields, false},
    };
    for (const Case& c : cases) {
        scripted.holds = c.holds;
        bool answered = false;
        Enabled(c.id, &answered);
        EXPECT_EQ(answered, c.answered) << c.what;
    }
}

TEST_F(SelectionCommandsTest, ADrawingStopsTheProjectCommandsAToolActionDoesNot)
{
    scripted.selection = {{MetaItem::OfRoute(route), {}}};
    const unsigned ids[] = {CmdId::ProjectClearElevation, CmdId::ProjectTimestampCorrection,
                            CmdId::ProjectSmoothElevation, CmdId::ProjectInvert,
                            CmdId::ProjectStraighten,     CmdId::ProjectShowExclusively};
    for (const unsigned id : ids) {
        scripted.busy = ViewBusy::Free;
        EXPECT_TRUE(Enabled(id)) << id;
        scripted.busy = ViewBusy::Acting;
        EXPECT_TRUE(Enabled(id)) << id;
        scripted.busy = ViewBusy::Drawing;
        EXPECT_FALSE(Enabled(id)) << id;
    }
    // Typed anyway while the drawing runs: answered, nothing changes.
    EXPECT_TRUE(RunSelectionCommand(*doc, scripted, CmdId::ProjectClearElevation));
    EXPECT_EQ(Elevations(), "eeeeeeeeee");
}

TEST_F(SelectionCommandsTest, ElevationRulesFollowTheKindsSelected)
{
    struct Case {
        const char* what;
        ItemPointSelections selection;
        bool clear;
        bool times;
        bool smooth;
        bool straighten;
    };
    MetaItem emptyList = MetaItem::RouteList(&Project().routes);
    const Case cases[] = {
        {"nothing", {}, false, false, false, false},
        {"a waypoint", {{Wpt(0), {}}}, true, true, false, false},
        {"points of a route", {{MetaItem::OfRoute(route), {1}}}, true, true, false, false},
        {"a segment", {{MetaItem::TrackSegment((*track)[0], track), {}}}, true, true, true, false},
        {"the waypoint list", {{MetaItem::WaypointList(&Project().waypoints), {}}}, true, true, false, false},
        {"the route list", {{emptyList, {}}}, false, false, false, false},
        {"the project", {{MetaItem::Project(&Project()), {}}}, false, false, false, false},
        {"a waypoint and a track", {{Wpt(1), {}}, {MetaItem::OfTrack(track), {}}}, true, true, true, true},
    };
    scripted.holds = K::Elements | K::Points;
    for (const Case& c : cases) {
        scripted.selection = c.selection;
        EXPECT_EQ(Enabled(CmdId::ProjectClearElevation), c.clear) << c.what;
        EXPECT_EQ(Enabled(CmdId::ProjectTimestampCorrection), c.times) << c.what;
        EXPECT_EQ(Enabled(CmdId::ProjectSmoothElevation), c.smooth) << c.what;
        EXPECT_EQ(Enabled(CmdId::ProjectStraighten), c.straighten) << c.what;
    }
}

TEST_F(SelectionCommandsTest, ClearingTakesWaypointsByTheirListAndWaysWholeInOneStep)
{
    struct Case {
        const char* what;
        ItemPointSelections selection;
        const char* after; // waypoints, route, track
    };
    const Case cases[] = {
        {"a waypoint and a track", {{Wpt(1), {}}, {MetaItem::OfTrack(track), {}}}, "exe" "eee" "xxxx"},
        {"points of a route", {{MetaItem::OfRoute(route), {0, 2}}}, "eee" "xex" "eeee"},
        {"the waypoint list", {{MetaItem::WaypointList(&Project().waypoints), {}}}, "xxx" "eee" "eeee"},
        {"a segment", {{MetaItem::TrackSegment((*track)[1], track), {}}}, "eee" "eee" "eexx"},
    };
    for (const Case& c : cases) {
        scripted.selection = c.selection;
        ASSERT_TRUE(RunSelectionCommand(*doc, scripted, CmdId::ProjectClearElevation)) << c.what;
        EXPECT_EQ(Elevations(), c.after) << c.what;
        doc->OnEditUndo();
        EXPECT_EQ(Elevations(), "eeeeeeeeee") << c.what << ": one undo step";
    }
}

TEST_F(SelectionCommandsTest, InvertTakesTheWaysOnlyAndKeepsAOneElementSelection)
{
    AddRoute(Project(), L"Q", {L"x", L"y"});
    Route* second = Project().routes[1];
    scripted.selection = {{Wpt(0), {}}, {MetaItem::OfRoute(route), {}}, {MetaItem::OfRoute(second), {}}};
    ASSERT_TRUE(RunSelectionCommand(*doc, scripted, CmdId::ProjectInvert));
    EXPECT_EQ(Names(*route), "c b a");
    EXPECT_EQ(Names(*second), "y x");
    EXPECT_EQ(Names(Project().waypoints), "w0 w1 w2");
    EXPECT_TRUE(scripted.kept.empty()) << "several elements: the view keeps its own selection";

    scripted.selection = {{MetaItem::OfRoute(route), {}}};
    ASSERT_TRUE(RunSelectionCommand(*doc, scripted, CmdId::ProjectInvert));
    EXPECT_EQ(Names(*route), "a b c");
    ASSERT_EQ(scripted.kept.size(), 1u);
    EXPECT_TRUE(scripted.kept.front().IsEqual(MetaItem::OfRoute(route)));

    // Only waypoints: nothing to invert, no undo step.
    scripted.selection = {{Wpt(0), {}}};
    std::vector<Cmd*> steps;
    const std::size_t before = doc->GetCmdProcessor().GetUndoCmds(steps);
    EXPECT_TRUE(RunSelectionCommand(*doc, scripted, CmdId::ProjectInvert));
    EXPECT_EQ(doc->GetCmdProcessor().GetUndoCmds(steps), before);
}

TEST_F(SelectionCommandsTest, ToolAndDeviceRulesReadTheOneElementOrTheListedOne)
{
    AddRoute(Project(), L"Single", {L"only"});
    const MetaItem single = MetaItem::OfRoute(Project().routes[1]);
    const unsigned tree = K::Project | K::Lists | K::Ways;
    const unsigned map = K::Waypoint | K::Route | K::Track;
    const unsigned list = K::Points;
    struct Case {
        const char* what;
        unsigned holds;
        ItemPointSelections selection;
        unsigned id;
        bool enabled;
    };
    const Case cases[] = {
        {"the tree routes along more than one point", tree, {{single, {}}}, CmdId::ProjectRouting, false},
        {"the map routes any one way", map, {{single, {}}}, CmdId::ProjectRouting, true},
        {"the tree routes the waypoint list", tree, {{MetaItem::WaypointList(&Project().waypoints), {}}},
         CmdId::ProjectRouting, true},
        {"two ways are not one", map, {{MetaItem::OfRoute(route), {}}, {MetaItem::OfTrack(track), {}}},
         CmdId::ProjectCourseWizard, false},
        {"a segment takes the wizard", tree, {{MetaItem::TrackSegment((*track)[0], track), {}}},
         CmdId::ProjectCourseWizard, true},
        {"a track of two segments merges", map, {{MetaItem::OfTrack(track), {}}}, CmdId::ProjectMergeTrackSegments,
         true},
        {"a waypoint renames nothing", map, {{Wpt(0), {}}}, CmdId::ProjectPointRenaming, false},
        {"the project renames its points", tree, {{MetaItem::Project(&Project()), {}}}, CmdId::ProjectPointRenaming,
         true},
        {"rows of the waypoint list are sent", list, {{MetaItem::WaypointList(&Project().waypoints), {1}}},
         CmdId::DeviceSendWaypoint, true},
        {"rows of a route are no waypoints", list, {{MetaItem::OfRoute(route), {1}}}, CmdId::DeviceSendWaypoint,
         false},
        {"the listed route is sent without a row", list, {}, CmdId::DeviceSendRoute, true},
        {"a selected route is sent", map, {{Wpt(0), {}}, {MetaItem::OfRoute(route), {}}}, CmdId::DeviceSendRoute,
         true},
        {"a segment row is no track to send", tree, {{MetaItem::TrackSegment((*track)[0], track), {}}},
         CmdId::DeviceSendTrack, false},
    };
    for (const Case& c : cases) {
        scripted.holds = c.holds;
        scripted.selection = c.selection;
        // The points list lists the route whatever rows it selects.
        scripted.listed = c.holds == list && c.selection.empty() ? MetaItem::OfRoute(route) : MetaItem();
        EXPECT_EQ(Enabled(c.id), c.enabled) << c.what;
    }
    scripted.busy = ViewBusy::Acting;
    scripted.holds = map;
    scripted.selection = {{MetaItem::OfRoute(route), {}}};
    scripted.listed = MetaItem();
    EXPECT_FALSE(Enabled(CmdId::DeviceSendRoute)) << "a tool action under way";
    EXPECT_TRUE(Enabled(CmdId::ProjectSimplify)) << "the project tools wait only for a drawing";
}

TEST_F(SelectionCommandsTest, MergeTrackSegmentsJoinsTheOneTracksSegmentsInOneStep)
{
    scripted.selection = {{MetaItem::OfTrack(track), {}}};
    ASSERT_TRUE(RunSelectionCommand(*doc, scripted, CmdId::ProjectMergeTrackSegments));
    EXPECT_EQ(Segments(*track), "(s t u v)");
    doc->OnEditUndo();
    EXPECT_EQ(Segments(*track), "(s t)(u v)");
}

TEST_F(SelectionCommandsTest, ConvertTakesOneListWholeOrItsElementsByIndex)
{
    const unsigned tree = K::Project | K::Lists | K::Ways;
    const unsigned map = K::Waypoint | K::Route | K::Track;
    struct Case {
        const char* what;
        unsigned holds;
        ItemPointSelections selection;
        bool toRoute;
        bool toTrack;
    };
    const Case cases[] = {
        {"two waypoints: one list", map, {{Wpt(0), {}}, {Wpt(2), {}}}, true, true},
        {"a waypoint and a track: two lists", map, {{Wpt(0), {}}, {MetaItem::OfTrack(track), {}}}, false, false},
        {"a route becomes no route", map, {{MetaItem::OfRoute(route), {}}}, false, true},
        {"the track list whole", tree, {{MetaItem::TrackList(&Project().tracks), {}}}, true, false},
        {"the waypoint list whole", tree, {{MetaItem::WaypointList(&Project().waypoints), {}}}, true, true},
        {"a segment is no track", tree, {{MetaItem::TrackSegment((*track)[0], track), {}}}, false, false},
        {"the project", tree, {{MetaItem::Project(&Project()), {}}}, false, false},
    };
    for (const Case& c : cases) {
        scripted.holds = c.holds;
        scripted.selection = c.selection;
        EXPECT_EQ(Enabled(CmdId::ProjectConvertToRoute), c.toRoute) << c.what;
        EXPECT_EQ(Enabled(CmdId::ProjectCopyToRoute), c.toRoute) << c.what;
        EXPECT_EQ(Enabled(CmdId::ProjectConvertToTrack), c.toTrack) << c.what;
        EXPECT_EQ(Enabled(CmdId::ProjectCopyToTrack), c.toTrack) << c.what;
    }
    // Copy keeps the route, Convert takes it away.
    scripted.holds = map;
    scripted.selection = {{MetaItem::OfRoute(route), {}}};
    ASSERT_TRUE(RunSelectionCommand(*doc, scripted, CmdId::ProjectCopyToTrack));
    EXPECT_EQ(Project().routes.size(), 1u);
    EXPECT_EQ(Project().tracks.size(), 2u);
    ASSERT_TRUE(RunSelectionCommand(*doc, scripted, CmdId::ProjectConvertToTrack));
    EXPECT_EQ(Project().routes.size(), 0u);
    EXPECT_EQ(Project().tracks.size(), 3u);
}

} // namespace
