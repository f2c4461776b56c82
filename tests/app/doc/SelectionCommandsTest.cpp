// The commands every view shares, answered once over a view's selection:
// which views answer them, how a busy view keeps them from running, and in
// which form each hands a selection of whole elements or of points to the
// document.
#include "DocTestSupport.h"
#include "FakeClipboard.h"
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
    // Sums up the scripted entries the way a view reports them. The count is of entries, not of
    // points, and an entry with indices counts as Points whatever element it belongs to. With the
    // route whole and the track with {0, 2}, count is 2, element is the route, and selected joins
    // the route's kind with Points.
    SelectionKinds GetSelectionKinds() const override
    {
        SelectionKinds kinds;
        kinds.holds = holds;
        kinds.element = listed;
        for (const ItemPointSelection& entry : selection) {
            // The increment stands left of the && so that it runs for each entry, also when a
            // listed element is set. Swapping the two conditions would leave the count at 0 for
            // the points list.
            if (kinds.count++ == 0 && listed.IsNone())
                kinds.element = entry.item;
            kinds.selected |= entry.indices.empty() ? K::Of(entry.item.kind) : K::Points;
        }
        return kinds;
    }
    ViewBusy GetBusy() const override { return busy; }
    void KeepSelected(const MetaItem& element) const override { kept.push_back(element); }

    // The default is what the map holds; tests for the tree or the points list set another mask
    // first.
    unsigned holds = K::Waypoint | K::Route | K::Track;
    ItemPointSelections selection;
    ViewBusy busy = ViewBusy::Free;
    // The points list's listed element: the element whatever rows are selected.
    MetaItem listed;
    // Mutable because the interface declares KeepSelected const, yet the tests need to see the
    // calls.
    mutable std::vector<MetaItem> kept;
};

// Each test starts with three waypoints, a route of three points and a track of two segments with
// two points each. That makes ten points, all with an elevation, so the untouched project reads
// "eeeeeeeeee" in Elevations().
class SelectionCommandsTest : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        ProjectContent& p = Project();
        AddPoints(p.waypoints, {L"w0", L"w1", L"w2"});
        route = AddRoute(p, L"R", {L"a", L"b", L"c"});
        track = AddTrack(p, L"T", {{L"s", L"t"}, {L"u", L"v"}});
        // Every point gets a height so that an "x" in Elevations() can only come from a command
        // that cleared it.
        for (Waypoint* point : AllPoints())
            point->elevation = 100.0;
    }
    ProjectContent& Project() { return doc->GetProject(); }
    MetaItem Wpt(std::size_t i) { return MetaItem::OfPoint(Project().waypoints[i]); }
    // Collects the pointers anew at each call, so points added, removed or replaced since then are
    // no problem. Of the ways it covers just the members route and track; routes that a test adds
    // later are not included.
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
    // False stands for two things, a command the view does not answer and one that is answered but
    // disabled. A test that must tell them apart passes answered.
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

// Nothing is selected in these cases, so whether a command is answered depends on what the view
// can hold and not on what it holds now.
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
        // The returned state is dropped on purpose: without a selection a command may be disabled
        // and still count as answered.
        Enabled(c.id, &answered);
        EXPECT_EQ(answered, c.answered) << c.what;
    }
}

// One whole route is enough of a selection for all six commands, so each of them is enabled at
// first and the busy state is the only thing that changes.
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

// The four commands part at the kinds. A segment can be smoothed but not straightened, points and
// waypoints have heights and times but no way to smooth, and the waypoint list counts as its
// waypoints. One fitting element is enough: the waypoint in the last row does not stop the track
// from being straightened.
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
    // This list holds the route R, so it is the kind of the selected row that leaves the commands
    // disabled, not a lack of routes.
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
    // With every kind held all four commands are answered, as the last row shows, so a false from
    // Enabled() means disabled here.
    scripted.holds = K::Elements | K::Points;
    for (const Case& c : cases) {
        scripted.selection = c.selection;
        EXPECT_EQ(Enabled(CmdId::ProjectClearElevation), c.clear) << c.what;
        EXPECT_EQ(Enabled(CmdId::ProjectTimestampCorrection), c.times) << c.what;
        EXPECT_EQ(Enabled(CmdId::ProjectSmoothElevation), c.smooth) << c.what;
        EXPECT_EQ(Enabled(CmdId::ProjectStraighten), c.straighten) << c.what;
    }
}

// Each case clears, compares the marks and undoes. The expected text is written in three pieces
// that the language joins into one string of ten: "exe" "eee" "xxxx" says that the middle waypoint
// and the whole track lost their heights and the route kept them.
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
        // A single undo has to restore everything, even where a waypoint and a track were cleared
        // together. It also gives the next case a project with all its heights.
        doc->OnEditUndo();
        EXPECT_EQ(Elevations(), "eeeeeeeeee") << c.what << ": one undo step";
    }
}

// The view is asked to keep an element selected only when exactly one was inverted, which is why
// the same command runs with three entries and then with one.
TEST_F(SelectionCommandsTest, InvertTakesTheWaysOnlyAndKeepsAOneElementSelection)
{
    AddRoute(Project(), L"Q", {L"x", L"y"});
    // R from the set-up stands at index 0, so the route just added is at index 1.
    Route* second = Project().routes[1];
    scripted.selection = {{Wpt(0), {}}, {MetaItem::OfRoute(route), {}}, {MetaItem::OfRoute(second), {}}};
    ASSERT_TRUE(RunSelectionCommand(*doc, scripted, CmdId::ProjectInvert));
    EXPECT_EQ(Names(*route), "c b a");
    EXPECT_EQ(Names(*second), "y x");
    EXPECT_EQ(Names(Project().waypoints), "w0 w1 w2");
    EXPECT_TRUE(scripted.kept.empty()) << "several elements: the view keeps its own selection";

    scripted.selection = {{MetaItem::OfRoute(route), {}}};
    ASSERT_TRUE(RunSelectionCommand(*doc, scripted, CmdId::ProjectInvert));
    // R was already turned round by the first run, so the second brings back the order a b c.
    EXPECT_EQ(Names(*route), "a b c");
    ASSERT_EQ(scripted.kept.size(), 1u);
    EXPECT_TRUE(scripted.kept.front().IsEqual(MetaItem::OfRoute(route)));

    // Only waypoints: nothing to invert, no undo step.
    scripted.selection = {{Wpt(0), {}}};
    std::vector<Cmd*> steps;
    // The number of undo steps is the return value; the vector is there because the call needs one
    // to fill.
    const std::size_t before = doc->GetCmdProcessor().GetUndoCmds(steps);
    // True means that the command belongs to this view, not that it changed something; the
    // unchanged step count shows that it did nothing.
    EXPECT_TRUE(RunSelectionCommand(*doc, scripted, CmdId::ProjectInvert));
    EXPECT_EQ(doc->GetCmdProcessor().GetUndoCmds(steps), before);
}

// Each row sets up a kind of view, its selection and one command. The same selection can give
// different answers: the route with one point can be routed from the map but not from the tree,
// which wants more than one point.
TEST_F(SelectionCommandsTest, ToolAndDeviceRulesReadTheOneElementOrTheListedOne)
{
    // A route with one point is the edge between the two routing rules; with R, which has three,
    // tree and map would agree.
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
    // The listed element is written in each pass. Left over from the row that sends the listed
    // route, it would take the place of the first selected entry as the element in the rows after
    // it.
    for (const Case& c : cases) {
        scripted.holds = c.holds;
        scripted.selection = c.selection;
        // The points list lists the route whatever rows it selects.
        scripted.listed = c.holds == list && c.selection.empty() ? MetaItem::OfRoute(route) : MetaItem();
        EXPECT_EQ(Enabled(c.id), c.enabled) << c.what;
    }
    // One route in one view serves both checks below, so what differs is how the commands read
    // Acting: sending to the device waits for the tool action, simplifying does not.
    scripted.busy = ViewBusy::Acting;
    scripted.holds = map;
    scripted.selection = {{MetaItem::OfRoute(route), {}}};
    scripted.listed = MetaItem();
    EXPECT_FALSE(Enabled(CmdId::DeviceSendRoute)) << "a tool action under way";
    EXPECT_TRUE(Enabled(CmdId::ProjectSimplify)) << "the project tools wait only for a drawing";
}

// The merged segment keeps the points in track order, s t u v, and the undo has to split them
// again at the same place, between t and u.
TEST_F(SelectionCommandsTest, MergeTrackSegmentsJoinsTheOneTracksSegmentsInOneStep)
{
    scripted.selection = {{MetaItem::OfTrack(track), {}}};
    ASSERT_TRUE(RunSelectionCommand(*doc, scripted, CmdId::ProjectMergeTrackSegments));
    EXPECT_EQ(Segments(*track), "(s t u v)");
    doc->OnEditUndo();
    EXPECT_EQ(Segments(*track), "(s t)(u v)");
}

// A selection converts if it comes down to elements of one list, or to one list as a whole, and if
// the target is another kind. Two waypoints qualify for both targets, a waypoint with a track for
// neither.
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
        // Copy and Convert are checked side by side because they share one rule and differ only in
        // whether the source stays.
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
    // The track T and the copy of R. The route is still there, so the same selection can be used
    // again for the conversion.
    EXPECT_EQ(Project().tracks.size(), 2u);
    ASSERT_TRUE(RunSelectionCommand(*doc, scripted, CmdId::ProjectConvertToTrack));
    // The conversion took R out of the project and added a third track. From here on the scripted
    // selection names a route that is no longer in the list, so nothing further should run on it.
    EXPECT_EQ(Project().routes.size(), 0u);
    EXPECT_EQ(Project().tracks.size(), 3u);
}

// A view that also has what the Edit commands read of a view: columns, a
// count of what it could select, the point it is on, and a place of its own
// for Insert and Paste. It counts what the commands ask it to do.
class EditingView : public ScriptedView {
public:
    // Builds on the base class's summary, so entries, count and element follow the same rules, and
    // adds the four things the Edit commands read besides.
    SelectionKinds GetSelectionKinds() const override
    {
        SelectionKinds kinds = ScriptedView::GetSelectionKinds();
        kinds.columns = columns;
        kinds.selectable = selectable;
        kinds.point = point;
        return kinds;
    }
    // Hands out the scripted place whatever is selected. A default place means that the view has
    // none of its own, and the command then picks one from the selection or the listed element.
    InsertPlace ChooseInsertPlace() override { return place; }
    void SelectAll() override { ++selectedAll; }
    void ClearSelection() override { ++cleared; }
    void CopyCsv() override { ++csvCopies; }
    void ArrangeFields() override { ++arranged; }

    // Decides whether Copy CSV and Arrange fields are answered at all; without columns they are
    // not, even with something selected.
    bool columns = false;
    // Zero leaves Select all answered but disabled. It is the view's own count and is not derived
    // from the listed element.
    std::size_t selectable = 0;
    // Open link reads this point and not the selection, so a test has to set it separately.
    MetaItem point;
    InsertPlace place;
    int selectedAll = 0;
    int cleared = 0;
    int csvCopies = 0;
    int arranged = 0;
};

// The tests below hand edited to the commands in place of the scripted view of the base class.
// Enabled() still asks about scripted, so they use State(), which also tells an unanswered command
// from a disabled one.
class SelectionEditTest : public SelectionCommandsTest {
protected:
    void SetUp() override
    {
        SelectionCommandsTest::SetUp();
        // Copy and paste go through the fake clipboard, so the tests do not depend on a desktop
        // session, and what was copied can be looked at afterwards.
        ui.clipboard = &clipboard;
    }
    // "-" unanswered, else "e" or "d".
    std::string State(unsigned id)
    {
        DocCommandState state;
        if (!UpdateSelectionCommand(*doc, edited, id, state))
            return "-";
        return state.enabled ? "e" : "d";
    }
    // Puts the element on the clipboard through the document, as a copy would.
    void Copy(const MetaItem& list, std::size_t index)
    {
        // A failed assertion leaves only this helper, not the test that called it; a paste after
        // that would then fail for want of content.
        ASSERT_TRUE(doc->CopyItem(list, IndexSet::FromIndex(static_cast<IndexSet::Index>(index))));
    }

    // These masks are what makes edited act as the tree, the map or the points list; the class
    // itself is the same for all three.
    static constexpr unsigned tree = K::Project | K::Lists | K::Ways;
    static constexpr unsigned map = K::Waypoint | K::Route | K::Track;
    static constexpr unsigned list = K::Points;
    FakeClipboard clipboard;
    EditingView edited;
};

// The table sets "-" apart from "d". Insert is unanswered on the map even with a route selected,
// while in the points list it is answered and merely disabled as long as no element is listed.
TEST_F(SelectionEditTest, EditRulesFollowTheViewAndItsSelection)
{
    // The first waypoint has a link and the second has none, which gives the two map rows for Open
    // link their different states.
    Project().waypoints[0]->comment = L"see <http://example.org/hut>";
    const MetaItem routeList = MetaItem::RouteList(&Project().routes);
    const MetaItem segment = MetaItem::TrackSegment((*track)[0], track);
    const MetaItem ofRoute = MetaItem::OfRoute(route);
    struct Case {
        const char* what;
        unsigned holds;
        ItemPointSelections selection;
        MetaItem listed;
        unsigned id;
        const char* state;
    };
    const Case cases[] = {
        {"the tree cuts a way", tree, {{segment, {}}}, {}, CmdId::EditCut, "e"},
        {"the tree keeps its lists", tree, {{routeList, {}}}, {}, CmdId::EditDelete, "d"},
        {"the map copies a waypoint", map, {{Wpt(0), {}}}, {}, CmdId::EditCopy, "e"},
        {"the map without a selection", map, {}, {}, CmdId::EditCopy, "d"},
        {"the list deletes its rows", list, {{ofRoute, {1}}}, ofRoute, CmdId::EditDelete, "e"},
        {"the list without rows", list, {}, ofRoute, CmdId::EditCut, "d"},
        {"the project's properties", tree, {{MetaItem::Project(&Project()), {}}}, {}, CmdId::EditProperties, "e"},
        {"a segment has none", tree, {{segment, {}}}, {}, CmdId::EditProperties, "d"},
        {"two map items are not one", map, {{Wpt(0), {}}, {ofRoute, {}}}, {}, CmdId::EditProperties, "d"},
        {"the points of rows", list, {{ofRoute, {0, 2}}}, ofRoute, CmdId::EditProperties, "e"},
        {"the tree inserts into a list", tree, {{routeList, {}}}, {}, CmdId::EditInsert, "e"},
        {"nor into the project", tree, {{MetaItem::Project(&Project()), {}}}, {}, CmdId::EditInsert, "d"},
        {"the list into its listed element", list, {}, ofRoute, CmdId::EditInsert, "e"},
        {"nothing listed", list, {}, {}, CmdId::EditInsert, "d"},
        {"the map inserts nothing", map, {{ofRoute, {}}}, {}, CmdId::EditInsert, "-"},
        {"the tree selects one row", tree, {}, {}, CmdId::EditSelectAll, "-"},
        {"the map's link", map, {{Wpt(0), {}}}, {}, CmdId::EditOpenLink, "e"},
        {"a waypoint without a link", map, {{Wpt(1), {}}}, {}, CmdId::EditOpenLink, "d"},
        {"the tree opens no link", tree, {}, {}, CmdId::EditOpenLink, "-"},
    };
    // The place stays at its default throughout, so the Insert rows are decided by the selected
    // list or the listed element alone.
    for (const Case& c : cases) {
        edited.holds = c.holds;
        edited.selection = c.selection;
        edited.listed = c.listed;
        // The map is on the point it selects alone.
        edited.point = c.holds == map && c.selection.size() == 1 && c.selection[0].item.kind == MetaItemKind::Point
                           ? c.selection[0].item
                           : MetaItem();
        EXPECT_EQ(State(c.id), c.state) << c.what;
    }
}

// Every Edit command here stops already at Acting, unlike the project commands, which wait only
// for a drawing. The check with Free comes first in each pass to show that the command would
// otherwise be enabled.
TEST_F(SelectionEditTest, ABusyViewTakesNoEditCommand)
{
    edited.holds = map;
    edited.selection = {{Wpt(0), {}}};
    // Without something to select, Select all would be disabled for that reason and the check with
    // Free would fail.
    edited.selectable = 3;
    // Paste needs content on the clipboard to be enabled, so the waypoint w1 is put there first.
    Copy(MetaItem::WaypointList(&Project().waypoints), 1);
    const unsigned ids[] = {CmdId::EditCut, CmdId::EditCopy, CmdId::EditDelete, CmdId::EditPaste,
                            CmdId::EditProperties, CmdId::EditSelectAll};
    for (const unsigned id : ids) {
        edited.busy = ViewBusy::Free;
        EXPECT_EQ(State(id), "e") << id;
        edited.busy = ViewBusy::Acting;
        EXPECT_EQ(State(id), "d") << id;
    }
    // Typed anyway: nothing goes.
    EXPECT_TRUE(RunSelectionCommand(*doc, edited, CmdId::EditDelete));
    // Both runs return true because the commands are answered, though the view is still Acting
    // from the last pass of the loop; the names and the counter below show that neither took
    // effect.
    EXPECT_TRUE(RunSelectionCommand(*doc, edited, CmdId::EditSelectAll));
    EXPECT_EQ(Names(Project().waypoints), "w0 w1 w2");
    EXPECT_EQ(edited.selectedAll, 0);
}

// Copy CSV asks for selected rows in the points list but takes every row of the tree, so the tree
// needs no selection. Arrange fields looks only at whether there are columns.
TEST_F(SelectionEditTest, CopyCsvAndArrangeFieldsAnswerViewsWithColumns)
{
    struct Case {
        const char* what;
        unsigned holds;
        bool columns;
        ItemPointSelections selection;
        const char* csv;
        const char* arrange;
    };
    const MetaItem ofRoute = MetaItem::OfRoute(route);
    const Case cases[] = {
        {"the tree copies every row", tree, true, {}, "e", "e"},
        {"the list its selected rows", list, true, {{ofRoute, {1}}}, "e", "e"},
        {"the list without a selected row", list, true, {}, "d", "e"},
        {"the map has no columns", map, false, {{ofRoute, {}}}, "-", "-"},
    };
    for (const Case& c : cases) {
        edited.holds = c.holds;
        edited.columns = c.columns;
        edited.selection = c.selection;
        edited.listed = c.holds == list ? ofRoute : MetaItem();
        EXPECT_EQ(State(CmdId::EditCopyCsv), c.csv) << c.what;
        EXPECT_EQ(State(CmdId::ViewArrangeFields), c.arrange) << c.what;
    }
    // The last row of the table turned the columns off. The view still holds what the map holds,
    // so turning them on again is all that Arrange fields needs to run.
    edited.columns = true;
    ASSERT_TRUE(RunSelectionCommand(*doc, edited, CmdId::ViewArrangeFields));
    EXPECT_EQ(edited.arranged, 1);
    // Only the counter of the command that ran may move; a command passed on to the wrong view
    // method would show here.
    EXPECT_EQ(edited.csvCopies, 0);
}

// Two halves: whole elements cut from two lists at once, then single points deleted from one
// route. Both have to clear the view's selection, since its rows name things that are gone.
TEST_F(SelectionEditTest, DeleteTakesElementsByTheirListAndClearsTheRowsItRemoved)
{
    // A second route stays behind, so the test can see that just R was taken and that the undo
    // puts it back in front of Q.
    AddRoute(Project(), L"Q", {L"x", L"y"});
    edited.holds = map;
    edited.selection = {{Wpt(2), {}}, {MetaItem::OfRoute(route), {}}};
    // Cut is used for the first half because it copies and deletes, which lets one run check the
    // clipboard, both lists and the cleared selection.
    ASSERT_TRUE(RunSelectionCommand(*doc, edited, CmdId::EditCut));
    EXPECT_EQ(Names(Project().waypoints), "w0 w1");
    EXPECT_EQ(Names(Project().routes), "Q");
    EXPECT_EQ(edited.cleared, 1);
    EXPECT_EQ(clipboard.Formats().count(ClipboardFormat::Project), 1u) << "two kinds: the project format";
    // One undo has to bring back what came from both lists; R returns to its old index 0.
    doc->OnEditUndo();
    EXPECT_EQ(Names(Project().routes), "R Q") << "one undo step";

    // Rows of the listed route: the points as they are.
    Route& first = *Project().routes[0];
    edited.holds = list;
    // The route is read from the list again after the undo, as the cut had taken it out; the
    // pointer from the set-up is not relied on.
    edited.listed = MetaItem::OfRoute(&first);
    edited.selection = {{MetaItem::OfRoute(&first), {0, 2}}};
    ASSERT_TRUE(RunSelectionCommand(*doc, edited, CmdId::EditDelete));
    // Of a b c the points at 0 and 2 go together. Deleting them one after the other without
    // adjusting the second index would miss c, because the route has only two points by then.
    EXPECT_EQ(Names(first), "b");
    // The counter goes on from the cut: one clearing there and one here.
    EXPECT_EQ(edited.cleared, 2);
}

// The view's own place comes first; without one the selection decides. A selected route takes the
// paste in front of it, a selected list at its end, and on the map a route goes to the end of the
// project's routes whatever is selected.
TEST_F(SelectionEditTest, PasteAndInsertGoWhereTheViewTakesThem)
{
    AddRoute(Project(), L"Q", {L"x", L"y"});
    const MetaItem routeList = MetaItem::RouteList(&Project().routes);
    // Q is copied once and pasted in each row; undoing a paste does not take it off the clipboard.
    Copy(routeList, 1); // Q
    struct Case {
        const char* what;
        unsigned holds;
        ItemPointSelections selection;
        // The index is the position the new element will have: 0 in the route list puts Q before
        // R. The last member set to true says that the user gave up.
        InsertPlace place;
        const char* routes;
    };
    const Case cases[] = {
        {"the tree pastes beside a route", tree, {{MetaItem::OfRoute(route), {}}}, {}, "Q R Q"},
        {"into the route list at its end", tree, {{routeList, {}}}, {}, "R Q Q"},
        {"the map into the project", map, {{Wpt(0), {}}}, {}, "R Q Q"},
        {"the view's own place", map, {}, {routeList, 0, false}, "Q R Q"},
        {"the user gave up", map, {}, {MetaItem(), -1, true}, "R Q"},
    };
    for (const Case& c : cases) {
        edited.holds = c.holds;
        edited.selection = c.selection;
        edited.place = c.place;
        // Answered also when the user gave up, so the list of routes is what tells whether
        // something was pasted.
        ASSERT_TRUE(RunSelectionCommand(*doc, edited, CmdId::EditPaste)) << c.what;
        EXPECT_EQ(Names(Project().routes), c.routes) << c.what;
        // The row where the user gave up leaves no undo step, so an undo there would not belong to
        // this paste. The text goes through std::string because comparing two character pointers
        // would compare addresses.
        if (std::string(c.routes) != "R Q")
            doc->OnEditUndo();
        EXPECT_EQ(Names(Project().routes), "R Q") << c.what;
    }

    // Insert: a new point at the view's place, else at the end of the listed route.
    edited.holds = list;
    edited.selection = {};
    edited.listed = MetaItem::OfRoute(route);
    // Index 1 lies between a and b, so the new point must push b from 1 to 2.
    edited.place = {MetaItem::OfRoute(route), 1, false};
    const std::size_t points = route->size();
    // Two confirmed dialogs, set ahead for the two inserts below.
    ui.dialogOk = {true, true};
    ASSERT_TRUE(RunSelectionCommand(*doc, edited, CmdId::EditInsert));
    ASSERT_EQ(route->size(), points + 1);
    // The new point's own name is left open; finding a at 0 and b at 2 is enough to show that it
    // stands at 1.
    EXPECT_EQ(Narrow((*route)[0]->name) + Narrow((*route)[2]->name), "ab");
    edited.place = {};
    ASSERT_TRUE(RunSelectionCommand(*doc, edited, CmdId::EditInsert));
    ASSERT_EQ(route->size(), points + 2);
    // After the first insert the route reads a, new, b, c. With c still at index 3 of five points,
    // the second new one can only be at index 4.
    EXPECT_EQ(Narrow((*route)[3]->name), "c") << "appended after the last point";
}

TEST_F(SelectionEditTest, SelectAllAndOpenLinkActOnTheViewsOwn)
{
    edited.holds = list;
    edited.listed = MetaItem::OfRoute(route);
    // The listed route has three points, yet the view reports nothing selectable, and that is what
    // counts.
    EXPECT_EQ(State(CmdId::EditSelectAll), "d") << "no rows";
    edited.selectable = 3;
    ASSERT_TRUE(RunSelectionCommand(*doc, edited, CmdId::EditSelectAll));
    EXPECT_EQ(edited.selectedAll, 1);

    (*route)[1]->comment = L"<http://example.org/b>";
    // Makes the point the child at index 1 of the route, that is b, whose comment was given the
    // link above.
    edited.point.SetToChild(MetaItem::OfRoute(route), 1);
    ASSERT_TRUE(RunSelectionCommand(*doc, edited, CmdId::EditOpenLink));
    // Checked before front() is read, which needs at least one entry.
    ASSERT_EQ(ui.shellOpened.size(), 1u);
    EXPECT_EQ(Narrow(ui.shellOpened.front()), "http://example.org/b");
    // A tool action under way: the entry shows, the link stays closed.
    edited.busy = ViewBusy::Acting;
    EXPECT_EQ(State(CmdId::EditOpenLink), "e");
    // Open link differs from the other Edit commands: it stays enabled while the view is Acting,
    // so the run itself has to hold back.
    ASSERT_TRUE(RunSelectionCommand(*doc, edited, CmdId::EditOpenLink));
    // Still the one link opened before the view became busy.
    EXPECT_EQ(ui.shellOpened.size(), 1u);
}

} // namespace
