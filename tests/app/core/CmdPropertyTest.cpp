/*
 * Runs the commands that change properties of routes, tracks, points and the project header
 * through a real CmdProcessor, and checks them on execution, undo and redo. The fixture supplies a
 * project, a recorder for the broadcast events and the processor; a test fills the project, builds
 * new values in separate objects and passes a command to Run. Besides the values, the tests
 * compare object addresses, because an overwrite must keep the existing objects for others that
 * point to them. Commands built from unfit input must fail with the project unchanged and no event
 * sent.
 */
#include "app/core/CmdSetItem.h"
#include "app/core/CmdSetItemVisibleState.h"
#include "app/core/CmdSetItems.h"
#include "app/core/CmdSetProj.h"
#include "app/core/CmdStructural.h"

#include "support/app/core/StructureFixtures.h"

#include "app/core/CmdProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace kvtest;

namespace {

// GoogleTest constructs a new fixture object for each test, so project, recorded events and
// history start out fresh.
class PropertyTest : public ::testing::Test {
protected:
    // These helpers build a new MetaItem on each call, so comparing an event's item with Routes()
    // depends on equality by what is referred to, not on sharing one MetaItem.
    MetaItem Routes() { return MetaItem::RouteList(&project.routes); }
    MetaItem Tracks() { return MetaItem::TrackList(&project.tracks); }
    MetaItem Waypoints() { return MetaItem::WaypointList(&project.waypoints); }

    // Hands the command over to the processor. True does not prove that something ran: a command
    // with nothing to do is dropped and still gives true, so tests that care also look at CanUndo.
    bool Run(std::unique_ptr<Cmd> cmd) { return processor.Execute(std::move(cmd)); }

    // The (code, children) of every broadcast of the code.
    std::vector<IndexSet> Sets(int code) const
    {
        // Reads the events without removing them, so view.Take() can follow and still see them.
        // Take() itself empties the recorder, which is why the same "32 M" can be expected after
        // one step and again after the next.
        std::vector<IndexSet> sets;
        for (const HintEvent& e : view.events) {
            if (e.code == code)
                sets.push_back(e.children);
        }
        return sets;
    }

    ProjectContent project;
    HintRecorder view;
    // Declared last and therefore destroyed first, while the project and the view whose addresses
    // its commands were given still exist.
    CmdProcessor processor;
};

// The field tests can tell a copied field from an untouched one only where the value here differs
// from that of a default Waypoint. A field added to Waypoint needs such a value here as well.
Waypoint Filled(const std::wstring& name)
{
    Waypoint p;
    p.name = name;
    p.comment = name + L" comment";
    p.lat = 47.25;
    p.lon = 8.5;
    p.elevation = 432.0;
    p.time = 1700000000;
    p.symbol = 18;
    p.displayMode = 1;
    p.heartRate = 130;
    p.cadence = 85;
    p.power = 210;
    p.temperature = 12.5;
    return p;
}

} // namespace

// ---------------------------------------------------------------------------
// CmdSetItem

TEST_F(PropertyTest, SetItemOverwritesARouteInPlace)
{
    // The second route below is a bystander: it must keep its place and name when index 0 is
    // overwritten.
    Route* route = AddRoute(project, L"Old", {L"a", L"b", L"c"});
    route->comment = L"old comment";
    AddRoute(project, L"Second", {L"x"});
    // The addresses of the points, taken before the overwrite for comparison after run and undo.
    const auto points = Objects(*route);

    SmartArray<Route> edited;
    Route* copy = new Route(*route);
    // The list holds this very object, so the edits made through copy after this line are part of
    // the value the command reads.
    edited.Append(copy);
    copy->name = L"New";
    copy->comment = L"new comment";
    copy->colour = 0x0000FF;
    copy->visible = 0;
    (*copy)[1]->name = L"B";

    // Container and index name the target, the second pair names the source; the two indices are
    // independent of each other.
    ASSERT_TRUE(Run(std::make_unique<CmdSetItem>(L"Change Route", &view, Routes(), 0,
                                                 MetaItem::RouteList(&edited), 0)));
    ASSERT_EQ(project.routes[0], route) << "the element object stays";
    EXPECT_EQ(route->name, L"New");
    EXPECT_EQ(route->comment, L"new comment");
    EXPECT_EQ(route->colour, 0x0000FFu);
    EXPECT_EQ(route->visible, 0);
    EXPECT_EQ(Names(*route), "a B c");
    EXPECT_EQ(Objects(*route), points) << "same number of points: the point objects stay too";
    ASSERT_EQ(view.events.size(), 2u);
    EXPECT_EQ(view.events[0].code, 32);
    // The event names the containing list and the index in it, not the route itself.
    EXPECT_TRUE(view.events[0].item == Routes());
    EXPECT_EQ(view.events[0].children, (IndexSet{0}));
    // This second event is the one that appears as M in the text returned by Take().
    EXPECT_EQ(view.events[1].code, -1);

    // Dropped so that the text checked after the undo holds the undo's events alone.
    view.events.clear();
    ASSERT_TRUE(processor.Undo());
    EXPECT_EQ(project.routes[0], route);
    EXPECT_EQ(route->name, L"Old");
    EXPECT_EQ(route->comment, L"old comment");
    // AddRoute was not given a colour, so the old value to come back is the default one.
    EXPECT_EQ(route->colour, DefaultItemColour);
    EXPECT_EQ(route->visible, 1);
    EXPECT_EQ(Names(*route), "a b c");
    EXPECT_EQ(Objects(*route), points);
    EXPECT_EQ(view.Take(), "32 M");
    EXPECT_EQ(Names(project.routes), "Old Second");

    ASSERT_TRUE(processor.Redo());
    EXPECT_EQ(route->name, L"New");
    EXPECT_EQ(Names(*route), "a B c");
}

// Stacks three overwrites at different levels of the same project and undoes them in reverse
// order. The last one covers the track that the first has already changed inside, so the undos
// only end at the initial state if each restores exactly what it found.
TEST_F(PropertyTest, SetItemOverwritesSegmentsTracksAndPoints)
{
    Track* track = AddTrack(project, L"T", {{L"p", L"q"}, {L"r"}});
    track->lineType = 2;
    AddPoints(project.waypoints, {L"W0", L"W1"});
    // Kept to show that the segment object survives both a change in its number of points and the
    // later overwrite of the whole track.
    TrkSeg* second = (*track)[1];

    // A segment of a track, from another track's segment.
    Track other;
    auto segment = std::make_unique<TrkSeg>();
    AddPoints(*segment, {L"s1", L"s2", L"s3"});
    segment->visible = 0;
    other.Append(std::move(segment));
    // Target index 1 takes source index 0, and the segment grows from one point to three.
    ASSERT_TRUE(Run(std::make_unique<CmdSetItem>(L"Change Track Segment", &view, MetaItem::OfTrack(track), 1,
                                                 MetaItem::OfTrack(&other), 0)));
    EXPECT_EQ((*track)[1], second);
    EXPECT_EQ(Segments(*track), "(p q)(s1 s2 s3)");
    EXPECT_EQ(second->visible, 0);

    // A point of the waypoint list, every field.
    Waypoint* w1 = project.waypoints[1];
    Wpts values;
    values.Append(std::make_unique<Waypoint>(Filled(L"Edited")));
    ASSERT_TRUE(Run(std::make_unique<CmdSetItem>(L"Change Waypoint", &view, Waypoints(), 1,
                                                 MetaItem::WaypointList(&values), 0)));
    EXPECT_EQ(project.waypoints[1], w1);
    // Compares whole points, so a field missed by the overwrite shows up without being listed
    // here.
    EXPECT_EQ(*w1, Filled(L"Edited"));

    // A track of the track list: line type and colour go along.
    SmartArray<Track> tracks;
    // Copied after the segment change, so it already holds (p q)(s1 s2 s3); this overwrite
    // therefore alters the name, line type and colour but not the points.
    auto t = std::make_unique<Track>(*track);
    t->name = L"U";
    t->lineType = 1;
    t->colour = 0x00FF00;
    tracks.Append(std::move(t));
    ASSERT_TRUE(Run(std::make_unique<CmdSetItem>(L"Change Track", &view, Tracks(), 0, MetaItem::TrackList(&tracks), 0)));
    EXPECT_EQ(project.tracks[0], track);
    EXPECT_EQ(track->name, L"U");
    EXPECT_EQ(track->lineType, 1);
    EXPECT_EQ(track->colour, 0x00FF00u);

    // Undone in the order track, waypoint, segment.
    ASSERT_TRUE(processor.Undo());
    ASSERT_TRUE(processor.Undo());
    ASSERT_TRUE(processor.Undo());
    EXPECT_EQ(track->name, L"T");
    EXPECT_EQ(track->lineType, 2);
    EXPECT_EQ(Segments(*track), "(p q)(r)");
    // The same segment object now holds its single point r again.
    EXPECT_EQ((*track)[1], second);
    EXPECT_EQ(second->visible, 1);
    EXPECT_EQ(w1->name, L"W1");
    EXPECT_EQ(project.waypoints[1], w1);
}

// Built from unfit items the command holds no values; it must fail without
// touching the project rather than write through a missing value or index.
TEST_F(PropertyTest, SetItemWithUnfitItemsFailsUntouched)
{
    Route* route = AddRoute(project, L"R", {L"a", L"b"});
    AddPoints(project.waypoints, {L"W"});
    TrkSeg segment;
    AddPoints(segment, {L"s"});
    Route other;
    AddPoints(other, {L"x"});

    struct Case {
        const char* what;
        MetaItem container;
        std::uint64_t index;
        MetaItem source;
        std::uint64_t sourceIndex;
    };
    // The route has two points, so index 2 is the first one beyond it; the source has one point,
    // so source index 1 is beyond that. The huge index is the largest 64-bit value: a bounds check
    // that added one to it would wrap round to 0 and accept it.
    const std::vector<Case> cases = {
        {"route into a segment's kind", MetaItem::OfRoute(route), 0, MetaItem::TrackSegment(&segment, nullptr), 0},
        {"waypoint list from a route", Waypoints(), 0, MetaItem::OfRoute(&other), 0},
        {"index beyond the container", MetaItem::OfRoute(route), 2, MetaItem::OfRoute(&other), 0},
        {"huge index", MetaItem::OfRoute(route), ~std::uint64_t{0}, MetaItem::OfRoute(&other), 0},
        {"source index beyond the source", MetaItem::OfRoute(route), 0, MetaItem::OfRoute(&other), 1},
        {"the project", MetaItem::Project(&project), 0, MetaItem::Project(&project), 0},
        {"nothing", MetaItem(), 0, MetaItem(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Run(std::make_unique<CmdSetItem>(L"Change", &view, c.container, c.index, c.source,
                                                      c.sourceIndex)));
        // ASSERT, because the next line dereferences the pointer. The failed command stays with
        // the processor until the next case replaces it.
        ASSERT_NE(processor.GetFailedCmd(), nullptr);
        EXPECT_EQ(processor.GetFailedCmd()->GetState(), Cmd::Failed);
        EXPECT_TRUE(view.events.empty());
    }
    // Checked once after the loop: a write by one of the cases would still be visible, since
    // nothing in between restores the names.
    EXPECT_EQ(Names(*route), "a b");
    EXPECT_EQ(Names(project.waypoints), "W");
    EXPECT_FALSE(processor.CanUndo());
}

// ---------------------------------------------------------------------------
// CmdSetItems

TEST_F(PropertyTest, SetItemsCopiesTheChosenChildrenOfTheSource)
{
    Route* route = AddRoute(project, L"R", {L"a", L"b", L"c"});
    const auto points = Objects(*route);
    // A deep copy: renaming its points must leave the route's own points alone until the command
    // runs.
    Route edited(*route);
    edited[0]->name = L"A";
    // Changed in the source but absent from the index set, so the expected "A b C" shows that the
    // set decides, not the difference between the two routes.
    edited[1]->name = L"B";
    edited[2]->name = L"C";

    ASSERT_TRUE(Run(std::make_unique<CmdSetItems>(L"Change Routepoints", &view, MetaItem::OfRoute(route),
                                                  MetaItem::OfRoute(&edited), IndexSet{0, 2})));
    EXPECT_EQ(Names(*route), "A b C");
    EXPECT_EQ(Objects(*route), points);
    // One event carries the whole set, not one event for each child.
    ASSERT_EQ(Sets(32).size(), 1u);
    EXPECT_EQ(Sets(32)[0], (IndexSet{0, 2}));
    EXPECT_EQ(view.Take(), "32 M");

    ASSERT_TRUE(processor.Undo());
    EXPECT_EQ(Names(*route), "a b c");
    EXPECT_EQ(Objects(*route), points);
    EXPECT_EQ(view.Take(), "32 M");
    ASSERT_TRUE(processor.Redo());
    EXPECT_EQ(Names(*route), "A b C");
}

TEST_F(PropertyTest, SetItemsFieldFormChangesExactlyTheChosenFields)
{
    Route* route = AddRoute(project, L"R", {});
    // With five points and the set {0, 2, 3}, point 1 lies between chosen ones and point 4 after
    // them, so both a range mistaken for a set and an overrun would be noticed.
    for (int i = 0; i < 5; ++i)
        route->Append(std::make_unique<Waypoint>(Filled(L"p" + std::to_wstring(i))));
    // A separate copy with its own points, so it keeps the old values as the reference for the run
    // and for the undo.
    const Route before(*route);
    const auto points = Objects(*route);

    Waypoint values;
    // The mask below holds Elevation alone, so this name must not reach the points.
    values.name = L"ignored";
    values.elevation = 1000.0;
    ASSERT_TRUE(Run(std::make_unique<CmdSetItems>(L"Change Routepoints", &view, MetaItem::OfRoute(route),
                                                  IndexSet{0, 2, 3}, values, PointField::Elevation)));
    for (std::size_t i = 0; i < 5; ++i) {
        // Starts from the old point and changes the one field; comparing whole points then catches
        // a write to some other field as well.
        Waypoint expected = *before[i];
        if (i == 0 || i == 2 || i == 3)
            expected.elevation = 1000.0;
        EXPECT_EQ(*(*route)[i], expected) << i;
    }
    EXPECT_EQ(Objects(*route), points);
    EXPECT_EQ(Sets(32), (std::vector<IndexSet>{IndexSet{0, 2, 3}}));

    ASSERT_TRUE(processor.Undo());
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(*(*route)[i], *before[i]) << i;
    EXPECT_EQ(Objects(*route), points);
    ASSERT_TRUE(processor.Redo());
    // Point 3 belongs to the set and gets 1000 again on redo; point 1 does not and keeps the 432
    // set by Filled.
    EXPECT_EQ((*route)[3]->elevation, 1000.0);
    EXPECT_EQ((*route)[1]->elevation, 432.0);
}

TEST(PointFields, EachBitCopiesItsOwnFields)
{
    const Waypoint values = Filled(L"new");
    struct Case {
        unsigned bit;
        std::function<void(Waypoint&)> expect; // what the bit changes in a default point
    };
    // One row for each bit, and each lambda writes down independently what that bit should copy.
    // Position is the one row covering two fields, latitude and longitude, which cannot be chosen
    // separately.
    const std::vector<Case> cases = {
        {PointField::Name, [&](Waypoint& p) { p.name = values.name; }},
        {PointField::Comment, [&](Waypoint& p) { p.comment = values.comment; }},
        {PointField::Position, [&](Waypoint& p) { p.lat = values.lat; p.lon = values.lon; }},
        {PointField::Elevation, [&](Waypoint& p) { p.elevation = values.elevation; }},
        {PointField::Symbol, [&](Waypoint& p) { p.symbol = values.symbol; }},
        {PointField::DisplayMode, [&](Waypoint& p) { p.displayMode = values.displayMode; }},
        {PointField::Time, [&](Waypoint& p) { p.time = values.time; }},
        {PointField::HeartRate, [&](Waypoint& p) { p.heartRate = values.heartRate; }},
        {PointField::Cadence, [&](Waypoint& p) { p.cadence = values.cadence; }},
        {PointField::Power, [&](Waypoint& p) { p.power = values.power; }},
        {PointField::Temperature, [&](Waypoint& p) { p.temperature = values.temperature; }},
    };
    Waypoint all;
    unsigned allBits = 0;
    for (const Case& c : cases) {
        Waypoint point;
        // Applied to a default point with a single bit, so a bit that copies too much fails just
        // as one that copies too little.
        point.AssignFields(values, c.bit);
        Waypoint expected;
        c.expect(expected);
        EXPECT_EQ(point, expected) << std::hex << c.bit;
        // Collects the bits for the two checks after the loop: the full mask and its complement.
        allBits |= c.bit;
    }
    all.AssignFields(values, allBits);
    // Fails if a compared field belongs to none of the bits, so a field added to Waypoint needs a
    // bit and a row in the table.
    EXPECT_EQ(all, values);
    Waypoint none;
    // The complement sets each bit the table does not use, and the point must stay a default one.
    none.AssignFields(values, ~allBits);
    EXPECT_EQ(none, Waypoint()) << "bits above the eleven mean nothing";
}

TEST_F(PropertyTest, SetItemsFieldFormOnAListChangesNothingButAnnounces)
{
    AddRoute(project, L"R", {L"a"});
    AddRoute(project, L"S", {L"b"});
    Waypoint values;
    values.name = L"X";
    // The children here are routes, not points, so the point name has nothing to apply to; the
    // command nevertheless succeeds and announces the set.
    ASSERT_TRUE(Run(std::make_unique<CmdSetItems>(L"Change Routes", &view, Routes(), IndexSet{0, 1}, values,
                                                  PointField::Name)));
    EXPECT_EQ(Names(project.routes), "R S");
    EXPECT_EQ(Sets(32), (std::vector<IndexSet>{IndexSet{0, 1}}));

    // An empty set succeeds silently.
    view.events.clear();
    // Here neither the code 32 event nor the M event is sent, although Run gives true.
    ASSERT_TRUE(Run(std::make_unique<CmdSetItems>(L"Change", &view, Routes(), IndexSet{}, values, PointField::Name)));
    EXPECT_TRUE(view.events.empty());
}

// A set naming a child beyond the item, in either form, and a source of
// another kind, fail without writing anything (in particular not beyond the
// copy's points).
TEST_F(PropertyTest, SetItemsWithUnfitInputFailsUntouched)
{
    Route* route = AddRoute(project, L"R", {L"a", L"b"});
    AddPoints(project.waypoints, {L"W"});
    Route shorter;
    AddPoints(shorter, {L"x"});
    Waypoint values;
    values.name = L"X";

    // Holds a factory rather than a command, so each command is built inside the loop under its
    // own trace and can be handed over to the processor.
    struct Case {
        const char* what;
        std::function<std::unique_ptr<Cmd>()> make;
    };
    // Two of the sets begin with an index that fits: {1, 2, 500} on a route of two points, and {0,
    // 1} with a source of one point. The route must still read "a b" at the end, so the whole set
    // has to be checked before the first write.
    const std::vector<Case> cases = {
        {"field form, index beyond the route",
         [&] {
             return std::make_unique<CmdSetItems>(L"Change", &view, MetaItem::OfRoute(route), IndexSet{1, 2, 500},
                                                  values, PointField::Name);
         }},
        {"field form, huge index",
         [&] {
             return std::make_unique<CmdSetItems>(L"Change", &view, Waypoints(), IndexSet{~std::uint64_t{0}}, values,
                                                  PointField::Name);
         }},
        {"source form, source of another kind",
         [&] {
             return std::make_unique<CmdSetItems>(L"Change", &view, MetaItem::OfRoute(route), Waypoints(),
                                                  IndexSet{0});
         }},
        {"source form, index beyond the source",
         [&] {
             return std::make_unique<CmdSetItems>(L"Change", &view, MetaItem::OfRoute(route),
                                                  MetaItem::OfRoute(&shorter), IndexSet{0, 1});
         }},
        {"the project",
         [&] {
             return std::make_unique<CmdSetItems>(L"Change", &view, MetaItem::Project(&project), IndexSet{0}, values,
                                                  PointField::Name);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Run(c.make()));
        // The failed command is the one just run, since running a command discards the failed one
        // before it.
        EXPECT_EQ(processor.GetFailedCmd()->GetState(), Cmd::Failed);
        EXPECT_TRUE(view.events.empty());
    }
    EXPECT_EQ(Names(*route), "a b");
    EXPECT_EQ(Names(project.waypoints), "W");
    EXPECT_FALSE(processor.CanUndo());
}

// ---------------------------------------------------------------------------
// CmdSetItemVisibleState

TEST_F(PropertyTest, HidingASegmentHidesItsTrack)
{
    // A first track that must stay visible; it also makes the expected index 1, so it cannot be
    // confused with a default of 0.
    AddTrack(project, L"T0", {{L"a"}});
    Track* track = AddTrack(project, L"T1", {{L"b"}, {L"c"}});
    // The segment is passed together with its track. The request takes effect on the track, and
    // the event names the track list with the track's index, not the segment.
    ASSERT_TRUE(Run(std::make_unique<CmdSetItemVisibleState>(L"Change Visible State", &view, &project,
                                                              MetaItem::TrackSegment((*track)[1], track), false)));
    EXPECT_EQ(track->visible, 0);
    EXPECT_EQ(project.tracks[0]->visible, 1);
    ASSERT_EQ(view.events.size(), 2u);
    EXPECT_EQ(view.events[0].code, 35);
    EXPECT_TRUE(view.events[0].item == Tracks());
    EXPECT_EQ(view.events[0].children, (IndexSet{1}));

    view.events.clear();
    ASSERT_TRUE(processor.Undo());
    EXPECT_EQ(track->visible, 1);
    EXPECT_EQ(Sets(35), (std::vector<IndexSet>{IndexSet{1}}));
    ASSERT_TRUE(processor.Redo());
    EXPECT_EQ(track->visible, 0);
}

TEST_F(PropertyTest, HidingARoutePointHidesTheWaypointList)
{
    Route* route = AddRoute(project, L"R", {L"a"});
    AddPoints(project.waypoints, {L"W0", L"W1"});
    // The point belongs to a route, yet the flag that changes is that of the waypoint list; the
    // route stays visible.
    ASSERT_TRUE(Run(std::make_unique<CmdSetItemVisibleState>(L"Change Visible State", &view, &project,
                                                              MetaItem::OfPoint((*route)[0]), false)));
    EXPECT_EQ(project.waypoints.visible, 0);
    EXPECT_EQ(route->visible, 1);
    // The list has a single flag, but the event names both waypoints as changed.
    EXPECT_EQ(Sets(35), (std::vector<IndexSet>{IndexSet{0, 1}}));
    ASSERT_TRUE(processor.Undo());
    EXPECT_EQ(project.waypoints.visible, 1);
}

TEST_F(PropertyTest, ShowingAVisibleRouteChangesAndAnnouncesNothing)
{
    Route* route = AddRoute(project, L"R", {L"a"});
    auto cmd = std::make_unique<CmdSetItemVisibleState>(L"Change Visible State", &view, &project,
                                                        MetaItem::OfRoute(route), true);
    // Asked before Run, because the pointer is moved away there. The mode is Undoable although the
    // route is already visible.
    EXPECT_EQ(cmd->GetUndoMode(), Cmd::Undoable);
    ASSERT_TRUE(Run(std::move(cmd)));
    EXPECT_TRUE(processor.CanUndo()) << "the command enters the history";
    // Undoing a command that changed nothing must be just as silent, and must not hide a route
    // that was visible before it.
    ASSERT_TRUE(processor.Undo());
    ASSERT_TRUE(processor.Redo());
    EXPECT_EQ(route->visible, 1);
    EXPECT_TRUE(view.events.empty());
}

TEST_F(PropertyTest, HidingTheProjectAndUndoingShowsOnlyWhatWasVisible)
{
    AddPoints(project.waypoints, {L"W"});
    AddRoute(project, L"R0", {L"a"});
    // This route and the track below are hidden from the start: hiding the project must skip them,
    // and the undo must not show them.
    AddRoute(project, L"R1", {L"b"})->visible = 0;
    AddRoute(project, L"R2", {L"c"});
    AddTrack(project, L"T0", {{L"d"}})->visible = 0;

    ASSERT_TRUE(Run(std::make_unique<CmdSetItemVisibleState>(L"Change Visible State", &view, &project,
                                                              MetaItem::Project(&project), false)));
    EXPECT_EQ(project.waypoints.visible, 0);
    for (const Route* r : project.routes)
        EXPECT_EQ(r->visible, 0);
    // The first set is the one waypoint, the second the routes R0 and R2; R1 is left out because
    // it was hidden already. The sets are also expected in this order, waypoints before routes.
    EXPECT_EQ(Sets(35), (std::vector<IndexSet>{IndexSet{0}, IndexSet{0, 2}})) << "the track list did not change";

    view.events.clear();
    ASSERT_TRUE(processor.Undo());
    EXPECT_EQ(project.waypoints.visible, 1);
    EXPECT_EQ(project.routes[0]->visible, 1);
    EXPECT_EQ(project.routes[1]->visible, 0);
    EXPECT_EQ(project.routes[2]->visible, 1);
    EXPECT_EQ(project.tracks[0]->visible, 0);
    EXPECT_EQ(Sets(35), (std::vector<IndexSet>{IndexSet{0}, IndexSet{0, 2}}));
}

TEST_F(PropertyTest, VisibilityOfNothingIsDropped)
{
    // Not part of the project, so the command finds nothing to change while it is being built.
    Route stray;
    CmdSetItemVisibleState absent(L"Change Visible State", &view, &project, MetaItem::OfRoute(&stray), false);
    EXPECT_EQ(absent.GetUndoMode(), Cmd::NothingToDo);
    // The project itself is a fitting item, but it has no waypoints, routes or tracks yet, so
    // again nothing is left to do.
    CmdSetItemVisibleState empty(L"Change Visible State", &view, &project, MetaItem::Project(&project), false);
    EXPECT_EQ(empty.GetUndoMode(), Cmd::NothingToDo);
    // Dropping the command counts as success: Run gives true and the history stays empty.
    EXPECT_TRUE(Run(std::make_unique<CmdSetItemVisibleState>(L"Change Visible State", &view, &project,
                                                             MetaItem::Project(&project), false)));
    EXPECT_FALSE(processor.CanUndo());
}

// ---------------------------------------------------------------------------
// CmdSetProj

TEST_F(PropertyTest, SetProjChangesTheHeaderAndUndoRestoresIt)
{
    project.name = L"Old";
    project.description = L"old description";
    AddPoints(project.waypoints, {L"W"});
    auto header = std::make_unique<ProjectContent>();
    header->name = L"New";
    header->description = L"new description";
    // The visibility of the waypoint list counts as part of the header, while the points in that
    // list do not; the point added next must not reach the project.
    header->waypoints.visible = 0;
    AddPoints(header->waypoints, {L"ignored"});
    auto cmd = std::make_unique<CmdSetProj>(L"Edit Project", &view, &project, std::move(header), 1);

    // The snapshot is taken when the command first runs, not when it is built.
    project.description = L"changed meanwhile";
    ASSERT_TRUE(Run(std::move(cmd)));
    EXPECT_EQ(project.name, L"New");
    EXPECT_EQ(project.description, L"new description");
    EXPECT_EQ(project.waypoints.visible, 0);
    EXPECT_EQ(Names(project.waypoints), "W") << "only the header is used";
    ASSERT_EQ(view.events.size(), 2u);
    EXPECT_EQ(view.events[0].code, 28);
    EXPECT_TRUE(view.events[0].item == MetaItem::Project(&project));

    ASSERT_TRUE(processor.Undo());
    EXPECT_EQ(project.name, L"Old");
    // Gives back the text set after the command was built, not "old description", which shows when
    // the snapshot was taken.
    EXPECT_EQ(project.description, L"changed meanwhile");
    EXPECT_EQ(project.waypoints.visible, 1);
    ASSERT_TRUE(processor.Redo());
    EXPECT_EQ(project.name, L"New");
    // The recorder was not emptied in between, so the three pairs stand for run, undo and redo.
    EXPECT_EQ(view.Take(), "28 M 28 M 28 M");
}

// ---------------------------------------------------------------------------
// Overwrites whose value has another number of points or segments

namespace {

// The element and every object below it, in order.
std::vector<const void*> Deep(const Wpts& points, const void* self)
{
    // self is passed separately because the list of points does not tell the caller's element; the
    // route cases pass the route itself. Plain addresses let objects of different types share one
    // list and be compared without being dereferenced.
    std::vector<const void*> objects{self};
    for (const Waypoint* p : points)
        objects.push_back(p);
    return objects;
}

// Depth first: T(p q)(r) gives six addresses, namely track, segment, p, q, segment, r.
std::vector<const void*> Deep(const Track& track)
{
    std::vector<const void*> objects{&track};
    for (const TrkSeg* s : track) {
        objects.push_back(s);
        for (const Waypoint* p : *s)
            objects.push_back(p);
    }
    return objects;
}

} // namespace

// The element's objects survive an overwrite with a value of another size:
// the element keeps its leading children, the command keeps the surplus, and
// undo and redo bring back exactly the objects each state had. Anything that
// refers to one of them (an older history entry, a view) stays valid.
TEST_F(PropertyTest, OverwritesWithAnotherCountKeepTheObjects)
{
    // The parts are functions because each case refills the project: the command, addresses and
    // text must be obtained from the objects of that moment.
    struct Case {
        const char* what;
        std::function<void()> fill;                        // the project
        std::function<std::unique_ptr<Cmd>()> make;        // the overwrite
        std::function<std::vector<const void*>()> objects; // the element and its children
        std::function<std::string()> describe;
        std::string before, after;
    };
    SmartArray<Track> tracks; // values; they live as long as the cases
    SmartArray<Route> routes;
    Track segments;
    // Looks the element up on each call; a pointer stored here would dangle once the project is
    // cleared for the next case.
    auto track = [this] { return project.tracks[0]; };
    auto route = [this] { return project.routes[0]; };
    auto trackObjects = [track] { return Deep(*track()); };
    auto routeObjects = [route] { return Deep(*route(), route()); };
    auto trackText = [track] { return Narrow(track()->name) + Segments(*track()); };
    auto routeText = [route] { return Narrow(route()->name) + "(" + Names(*route()) + ")"; };
    // Builds the track in a scratch project, moves it to the end of the values and returns its
    // index, as CmdSetItem names its source by list and index.
    auto addTrackValue = [&](const std::vector<std::vector<std::wstring>>& segs) {
        ProjectContent scratch;
        AddTrack(scratch, L"V", segs);
        tracks.MoveAllFrom(scratch.tracks);
        return tracks.size() - 1;
    };
    auto addRouteValue = [&](const std::vector<std::wstring>& points) {
        ProjectContent scratch;
        AddRoute(scratch, L"V", points);
        routes.MoveAllFrom(scratch.routes);
        return routes.size() - 1;
    };
    auto addSegmentValue = [&](const std::vector<std::wstring>& points) {
        auto s = std::make_unique<TrkSeg>();
        AddPoints(*s, points);
        segments.Append(std::move(s));
        return segments.size() - 1;
    };

    // The values are built before the cases that refer to them by index. In order of building the
    // tracks get 0 and 1, the routes 0 and 1, and the segments 0 and 1.
    const std::size_t fewerSegments = addTrackValue({{L"x"}});
    // Includes an empty segment between filled ones, which must arrive as "()" and not be skipped.
    const std::size_t moreSegments = addTrackValue({{L"x", L"y", L"z"}, {L"u"}, {}, {L"v", L"w"}});
    const std::size_t fewerPoints = addRouteValue({L"x"});
    const std::size_t morePoints = addRouteValue({L"x", L"y", L"z", L"u"});
    const std::size_t longSegment = addSegmentValue({L"x", L"y", L"z", L"u"});
    const std::size_t emptySegment = addSegmentValue({});

    // In the first row T(p q)(r s t) becomes V(x): eight addresses shrink to three, with the track
    // and its first segment the same objects as before. Overwriting a whole element changes its
    // name to V as well, while the segment rows keep the name T.
    const std::vector<Case> cases = {
        {"a track with fewer segments", [this] { AddTrack(project, L"T", {{L"p", L"q"}, {L"r", L"s", L"t"}}); },
         [&] {
             return std::make_unique<CmdSetItem>(L"Change Track", &view, Tracks(), 0, MetaItem::TrackList(&tracks),
                                                 fewerSegments);
         },
         trackObjects, trackText, "T(p q)(r s t)", "V(x)"},
        {"a track with more segments", [this] { AddTrack(project, L"T", {{L"p", L"q"}}); },
         [&] {
             return std::make_unique<CmdSetItem>(L"Change Track", &view, Tracks(), 0, MetaItem::TrackList(&tracks),
                                                 moreSegments);
         },
         trackObjects, trackText, "T(p q)", "V(x y z)(u)()(v w)"},
        {"a route with fewer points", [this] { AddRoute(project, L"R", {L"a", L"b", L"c"}); },
         [&] {
             return std::make_unique<CmdSetItem>(L"Change Route", &view, Routes(), 0, MetaItem::RouteList(&routes),
                                                 fewerPoints);
         },
         routeObjects, routeText, "R(a b c)", "V(x)"},
        {"a route with more points", [this] { AddRoute(project, L"R", {L"a"}); },
         [&] {
             return std::make_unique<CmdSetItem>(L"Change Route", &view, Routes(), 0, MetaItem::RouteList(&routes),
                                                 morePoints);
         },
         routeObjects, routeText, "R(a)", "V(x y z u)"},
        {"a segment with more points", [this] { AddTrack(project, L"T", {{L"p"}, {L"q", L"r"}}); },
         [&] {
             return std::make_unique<CmdSetItem>(L"Change Track Segment", &view, MetaItem::OfTrack(track()), 1,
                                                 MetaItem::OfTrack(&segments), longSegment);
         },
         trackObjects, trackText, "T(p)(q r)", "T(p)(x y z u)"},
        {"a segment emptied", [this] { AddTrack(project, L"T", {{L"p", L"q", L"r"}}); },
         [&] {
             return std::make_unique<CmdSetItem>(L"Change Track Segment", &view, MetaItem::OfTrack(track()), 0,
                                                 MetaItem::OfTrack(&segments), emptySegment);
         },
         trackObjects, trackText, "T(p q r)", "T()"},
        {"segments of a track from an edited copy with other point counts",
         [this] { AddTrack(project, L"T", {{L"p", L"q"}, {L"r"}}); },
         [&] {
             // Lives only until the lambda returns, which is before the command runs, so the
             // command must have taken its values while it was being built.
             Track edited(*track());
             // Takes q from the first segment, and the next line adds two points to the second, so
             // one command has to shrink one child from two points to one and grow another from
             // one to three.
             edited[0]->RemoveIndices(IndexSet{1});
             AddPoints(*edited[1], {L"s", L"t"});
             return std::make_unique<CmdSetItems>(L"Change Track Segments", &view, MetaItem::OfTrack(track()),
                                                  MetaItem::OfTrack(&edited), IndexSet{0, 1});
         },
         trackObjects, trackText, "T(p q)(r)", "T(p)(r s t)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        project.Clear();
        // The old history refers to objects that left the project with the previous case, so it
        // must be gone before this case undoes anything.
        processor.Clear();
        c.fill();
        ASSERT_EQ(c.describe(), c.before);
        const auto before = c.objects();

        // make is called after fill because it looks up the new element, and in the last case
        // copies it.
        ASSERT_TRUE(Run(c.make()));
        EXPECT_EQ(c.describe(), c.after);
        const auto after = c.objects();
        EXPECT_EQ(after[0], before[0]) << "the element object stays";
        // For a track the first child is its first segment, for a route its first point; the rows
        // are chosen so that both states have one.
        EXPECT_EQ(after[1], before[1]) << "so does its first child";

        // The second round shows that surplus objects can pass back and forth repeatedly. When
        // R(a) becomes V(x y z u), the run adds three points; undo takes them out, and each redo
        // must return those same three instead of making new ones.
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(processor.Undo());
            EXPECT_EQ(c.describe(), c.before);
            EXPECT_EQ(c.objects(), before) << "the very objects of the old state";
            ASSERT_TRUE(processor.Redo());
            EXPECT_EQ(c.describe(), c.after);
            EXPECT_EQ(c.objects(), after) << "the very objects of the first run";
        }
    }
    processor.Clear(); // deletes what the commands kept: nothing of it is in the project
    project.Clear();
}

// The case from the field: an older history entry names the first segment,
// and the overwrite must not free it.
TEST_F(PropertyTest, AnOlderCommandStillFindsTheSegmentsOfAnOverwrittenTrack)
{
    Track* track = AddTrack(project, L"T0", {{L"a", L"b"}, {L"c", L"d", L"e"}});
    TrkSeg* first = (*track)[0];
    const auto objects = Deep(*track);
    // Refers to the segment by its address, so its later undo and redo work on whatever object is
    // found there.
    ASSERT_TRUE(Run(std::make_unique<CmdInvertOrder>(L"Invert", &view, MetaItem::TrackSegment(first, track))));

    SmartArray<Track> values;
    ProjectContent scratch;
    AddTrack(scratch, L"One", {{L"x"}});
    values.MoveAllFrom(scratch.tracks);
    // Reduces the track to one segment with one point. The second segment and the surplus point
    // leave the project but must be kept, as the undos below need them.
    ASSERT_TRUE(Run(std::make_unique<CmdSetItem>(L"Change Track", &view, Tracks(), 0, MetaItem::TrackList(&values),
                                                 0)));
    EXPECT_EQ(Segments(*track), "(x)");

    // The overwrite is undone first, which puts the segment's points back before the older
    // command's undo uses them.
    ASSERT_TRUE(processor.Undo());
    ASSERT_TRUE(processor.Undo());
    EXPECT_EQ(Segments(*track), "(a b)(c d e)");
    EXPECT_EQ(Deep(*track), objects);
    // Runs the older command on the same segment object once more, then repeats the overwrite.
    ASSERT_TRUE(processor.Redo());
    ASSERT_TRUE(processor.Redo());
    EXPECT_EQ(Segments(*track), "(x)");
    EXPECT_EQ((*track)[0], first);
}
