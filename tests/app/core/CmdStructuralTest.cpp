/*
 * Runs the commands that delete, insert, merge, shift, reorder and reverse children of a
 * container, and the moving of child pointers between containers on its own. A usual test fills
 * the fixture's project, runs a command through the processor, compares names for the order and
 * addresses for object identity, then undoes and redoes. The recorded hints are part of the
 * contract: 30 comes before a removal, 29 after it, 31 after an insertion, 33 with a change of
 * order, and M closes a group. Refused commands must leave data, hints and undo history as they
 * were. Index sets refer to the state in which a command runs, unless it was pinned beforehand.
 */
#include "app/core/CmdStructural.h"

#include "support/app/core/StructureFixtures.h"

#include "app/core/CmdMacro.h"
#include "app/core/CmdProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace kvtest;

namespace {

class StructuralTest : public CommandTest {};

} // namespace

// ---------------------------------------------------------------------------
// MetaItem::MoveChildren

TEST(MoveChildren, MovesPointersAsOneRunAndClosesUpTheSource)
{
    Route from;
    AddPoints(from, {L"A", L"B", L"C"});
    Route to;
    AddPoints(to, {L"X", L"Y"});
    const auto objects = Objects(from);

    // A and C are not neighbours in the source but land side by side from position 1, between X
    // and Y. B closes up to index 0.
    EXPECT_TRUE(MetaItem::OfRoute(&to).MoveChildren(MetaItem::OfRoute(&from), IndexSet{0, 2}, 1));
    EXPECT_EQ(Names(to), "X A C Y");
    EXPECT_EQ(Names(from), "B");
    // Equal addresses show that ownership moved and no copies were made.
    EXPECT_EQ(to[1], objects[0]);
    EXPECT_EQ(to[2], objects[2]);

    // A negative position, or one beyond the end, appends.
    EXPECT_TRUE(MetaItem::OfRoute(&to).MoveChildren(MetaItem::OfRoute(&from), IndexSet{0}, -1));
    EXPECT_EQ(Names(to), "X A C Y B");
    // The source of the earlier moves is empty by now, so position 7 is beyond its end and X
    // becomes its first point.
    EXPECT_TRUE(MetaItem::OfRoute(&from).MoveChildren(MetaItem::OfRoute(&to), IndexSet{0}, 7));
    EXPECT_EQ(Names(from), "X");
}

// False means that the two sides can't exchange children at all; true with nothing moved means
// that the kinds fit but the request has no effect.
TEST(MoveChildren, RefusesOrMovesNothing)
{
    ProjectContent project;
    AddPoints(project.waypoints, {L"W"});
    Route route;
    AddPoints(route, {L"A", L"B"});
    TrkSeg segment;
    const MetaItem r = MetaItem::OfRoute(&route);

    // Different kinds, and kinds without children of their own: false.
    EXPECT_FALSE(r.MoveChildren(MetaItem::WaypointList(&project.waypoints), IndexSet{0}, 0));
    // A segment and a route both hold points, yet they count as different kinds here.
    EXPECT_FALSE(MetaItem::TrackSegment(&segment, nullptr).MoveChildren(r, IndexSet{0}, 0));
    EXPECT_FALSE(MetaItem::Project(&project).MoveChildren(MetaItem::Project(&project), IndexSet{}, 0));
    Waypoint p;
    EXPECT_FALSE(MetaItem::OfPoint(&p).MoveChildren(MetaItem::OfPoint(&p), IndexSet{}, 0));

    // An index that names no child, or the same element on both sides: true, nothing moves.
    Route other;
    // Index 2 names no child of a route with two points. A stays as well, although index 0 would
    // fit: the set moves as a whole or not at all.
    EXPECT_TRUE(MetaItem::OfRoute(&other).MoveChildren(r, IndexSet{0, 2}, 0));
    EXPECT_TRUE(r.MoveChildren(r, IndexSet{0}, 2));
    EXPECT_EQ(Names(route), "A B");
    EXPECT_TRUE(other.empty());
    EXPECT_EQ(Names(project.waypoints), "W");
}

// ---------------------------------------------------------------------------
// CmdDeleteItems

TEST_F(StructuralTest, DeleteTakesTheChildrenAndUndoPutsTheSameOnesBack)
{
    Route* route = AddRoute(project, L"R", {L"A", L"B", L"C", L"D", L"E"});
    const auto before = Objects(*route);
    const MetaItem item = MetaItem::OfRoute(route);

    ASSERT_TRUE(Run(std::make_unique<CmdDeleteItems>(L"Delete", &view, item, IndexSet{1, 3})));
    EXPECT_EQ(Names(*route), "A C E");
    // One removal makes three events: the hint before it, the hint after it and the closing M.
    ASSERT_EQ(view.events.size(), 3u);
    EXPECT_EQ(view.events[0].childCount, 5u) << "30 comes before the removal";
    EXPECT_EQ(view.events[1].childCount, 3u) << "29 comes after it";
    EXPECT_EQ(view.events[0].item, item);
    EXPECT_EQ(view.Take(), "30{1,3} 29{1,3} M");

    ASSERT_TRUE(processor.Undo());
    EXPECT_EQ(Objects(*route), before);
    // The insertion hint of an Undo comes when the children are already back, hence five and not
    // three.
    EXPECT_EQ(view.events.front().childCount, 5u);
    EXPECT_EQ(view.Take(), "31{1,3} M");

    ASSERT_TRUE(processor.Redo());
    EXPECT_EQ(Names(*route), "A C E");
    // C has moved up from index 2 to 1 and is still the same object, so the remaining children
    // were not rebuilt.
    EXPECT_EQ((*route)[1], before[2]);
    EXPECT_EQ(view.Take(), "30{1,3} 29{1,3} M");
}

TEST_F(StructuralTest, UndoPutsRunsOfNeighbouringChildrenBackInPlace)
{
    // Sets with different gaps, since children have to return to their old indices. The first, for
    // example, consists of the runs 0 to 1, 3 to 5 and 8.
    const IndexSet cases[] = {
        IndexSet{0, 1, 3, 4, 5, 8},          // runs at the front, inside and alone
        IndexSet{2, 3, 4, 5, 6, 7, 8, 9},    // a run to the end
        IndexSet{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, // everything
        IndexSet{1, 3, 5, 7, 9},             // no two neighbours
    };
    Route* route = AddRoute(project, L"R", {L"A", L"B", L"C", L"D", L"E", L"F", L"G", L"H", L"I", L"J"});
    const auto before = Objects(*route);
    // The cases share one route. That works because the Undo at the end of a round must restore
    // all ten points before the next set is applied.
    for (const IndexSet& children : cases) {
        ASSERT_TRUE(Run(std::make_unique<CmdDeleteItems>(L"Delete", &view, MetaItem::OfRoute(route), children)));
        EXPECT_EQ(route->size(), 10u - children.size());
        ASSERT_TRUE(processor.Undo());
        EXPECT_EQ(Objects(*route), before);
    }
}

// A segment must not stay behind without points when a deletion takes its last one; both removals
// belong to one undo step.
TEST_F(StructuralTest, DeletingTheLastPointOfASegmentRemovesTheSegmentInTheSameStep)
{
    Track* track = AddTrack(project, L"T", {{L"p1"}, {L"p2", L"p3"}});
    TrkSeg* first = (*track)[0];
    Waypoint* p1 = (*first)[0];
    const auto segments = Objects(*track);

    ASSERT_TRUE(Run(std::make_unique<CmdDeleteItems>(L"Delete", &view, MetaItem::TrackSegment(first, track),
                                                     IndexSet{0})));
    EXPECT_EQ(Segments(*track), "(p2 p3)");
    // Both groups say index 0 but mean different containers: first p1 in its segment, then that
    // segment in the track.
    EXPECT_EQ(view.Take(), "30{0} 29{0} M 30{0} 29{0} M");

    ASSERT_TRUE(processor.Undo());
    EXPECT_FALSE(processor.CanUndo()) << "one undo step";
    EXPECT_EQ(Objects(*track), segments);
    ASSERT_EQ((*track)[0]->size(), 1u);
    EXPECT_EQ((*(*track)[0])[0], p1);
    // The segment returns first, then its point.
    ASSERT_EQ(view.events.size(), 4u);
    EXPECT_EQ(view.events[0].item, MetaItem::OfTrack(track));
    EXPECT_EQ(view.events[2].item, MetaItem::TrackSegment(first, track));
    EXPECT_EQ(view.Take(), "31{0} M 31{0} M");

    // A second round trip shows that Redo takes the segment out again and that the command can
    // still give it back.
    ASSERT_TRUE(processor.Redo());
    EXPECT_EQ(Segments(*track), "(p2 p3)");
    ASSERT_TRUE(processor.Undo());
    EXPECT_EQ(Segments(*track), "(p1)(p2 p3)");
}

TEST_F(StructuralTest, DeleteEdgeSets)
{
    // All points of a route: an empty route stays.
    Route* route = AddRoute(project, L"R", {L"A", L"B"});
    // Unlike a segment, a route that loses its last point stays in its list, so there is no second
    // removal group.
    ASSERT_TRUE(Run(std::make_unique<CmdDeleteItems>(L"Delete", &view, MetaItem::OfRoute(route), IndexSet{0, 1})));
    EXPECT_TRUE(route->empty());
    EXPECT_EQ(project.routes.size(), 1u);
    EXPECT_EQ(view.Take(), "30{0,1} 29{0,1} M");

    // An empty set changes nothing and is still announced.
    ASSERT_TRUE(Run(std::make_unique<CmdDeleteItems>(L"Delete", &view, Routes(), IndexSet{})));
    EXPECT_EQ(project.routes.size(), 1u);
    EXPECT_EQ(view.Take(), "30{} 29{} M");

    // An empty set aimed at a segment without points removes the segment.
    Track* track = AddTrack(project, L"T", {{L"a"}, {}});
    TrkSeg* empty = (*track)[1];
    ASSERT_TRUE(Run(std::make_unique<CmdDeleteItems>(L"Delete", &view, MetaItem::TrackSegment(empty, track),
                                                     IndexSet{})));
    EXPECT_EQ(Segments(*track), "(a)");
    // The removal of no points is announced first, for the segment; the segment at index 1 then
    // leaves the track.
    EXPECT_EQ(view.Take(), "30{} 29{} M 30{1} 29{1} M");
    ASSERT_TRUE(processor.Undo());
    EXPECT_EQ((*track)[1], empty);
}

// The set is checked against the present child count before anything is touched, so a partly
// fitting set deletes nothing.
TEST_F(StructuralTest, DeleteWithASetThatDoesNotFitFailsUntouched)
{
    Route* route = AddRoute(project, L"R", {L"A", L"B", L"C"});
    AddRoute(project, L"S", {});
    Track* track = AddTrack(project, L"T", {{L"a", L"b"}});
    // A point that belongs to no container; it serves as an item that can't have children.
    Waypoint lone;

    struct Case {
        const char* what;
        MetaItem item;
        IndexSet children;
    };
    // In several cases part of the set fits, such as 1 of {1,5} or 0 of {0,2}; these would show a
    // deletion that starts before the whole set is checked. The items without children fail even
    // when the set is empty.
    const Case cases[] = {
        {"route points", MetaItem::OfRoute(route), IndexSet{1, 5}},
        {"index equal to the count", MetaItem::OfRoute(route), IndexSet{3}},
        {"routes", Routes(), IndexSet{0, 2}},
        {"segment points", MetaItem::TrackSegment((*track)[0], track), IndexSet{0, 1, 2}},
        {"segments", MetaItem::OfTrack(track), IndexSet{1}},
        {"a point has no children", MetaItem::OfPoint(&lone), IndexSet{}},
        {"the project", MetaItem::Project(&project), IndexSet{0}},
        {"no item", MetaItem(), IndexSet{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew in each round, so a change is blamed on the case that made it.
        const auto routes = Objects(project.routes);
        const auto points = Objects(*route);
        EXPECT_FALSE(Run(std::make_unique<CmdDeleteItems>(L"Delete", &view, c.item, c.children)));
        // The processor holds on to the failed command, which is how its state can be read here.
        ASSERT_NE(processor.GetFailedCmd(), nullptr);
        EXPECT_EQ(processor.GetFailedCmd()->GetState(), Cmd::Failed);
        EXPECT_EQ(view.Take(), "");
        EXPECT_EQ(Objects(project.routes), routes);
        EXPECT_EQ(Objects(*route), points);
        EXPECT_EQ(Segments(*track), "(a b)");
        EXPECT_FALSE(processor.CanUndo());
    }
    // The failed command goes with the next operation; the elements must survive it.
    processor.Clear();
    EXPECT_EQ(Names(*route), "A B C");
}

// The first step fits and is carried out; index 4 of the second names no point, so the macro fails
// and the first step has to be taken back.
TEST_F(StructuralTest, AFailedDeleteRollsBackItsMacro)
{
    Route* route = AddRoute(project, L"R", {L"A", L"B", L"C"});
    const auto before = Objects(*route);
    auto macro = std::make_unique<CmdMacro>(L"Delete Multiple Items");
    macro->Add(std::make_unique<CmdDeleteItems>(EmptyCmdName(), &view, MetaItem::OfRoute(route), IndexSet{0}));
    macro->Add(std::make_unique<CmdDeleteItems>(EmptyCmdName(), &view, MetaItem::OfRoute(route), IndexSet{4}));
    EXPECT_FALSE(Run(std::move(macro)));
    EXPECT_EQ(Objects(*route), before);
    // The closing 31{0} comes from the rollback: point A was really removed and then put back, and
    // the view was told of both.
    EXPECT_EQ(view.Take(), "30{0} 29{0} M 31{0} M");
}

// Deletions built together name their elements as they were before the first
// ran: the segment that goes with its last point must not shift the index a
// later deletion was given.
TEST_F(StructuralTest, PinnedDeletionsRemoveTheElementsTheyWereGiven)
{
    // The two sets go to two commands of one macro: first points of the first segment, then
    // segments of the track.
    struct Case {
        const char* what;
        IndexSet segmentPoints; // of the first segment
        IndexSet segments;      // of the track
        std::string after;
        std::string hints;
    };
    // In the second case, deleting a and b also removes their segment, so (c d e) slides from
    // index 1 to 0. The pinned command still finds it, and its hint names the present index 0.
    // Unpinned, index 1 would no longer exist.
    const Case cases[] = {
        {"the emptied segment is the one named next: nothing more goes", IndexSet{0, 1}, IndexSet{0}, "(c d e)",
         "30{0,1} 29{0,1} M 30{0} 29{0} M"},
        {"the next segment, named by its old index", IndexSet{0, 1}, IndexSet{1}, "",
         "30{0,1} 29{0,1} M 30{0} 29{0} M 30{0} 29{0} M"},
        {"both segments", IndexSet{0, 1}, IndexSet{0, 1}, "", "30{0,1} 29{0,1} M 30{0} 29{0} M 30{0} 29{0} M"},
        {"a segment that keeps points", IndexSet{1}, IndexSet{1}, "(a)", "30{1} 29{1} M 30{1} 29{1} M"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        project.Clear();
        // Drops the commands of the round before, which were built for a track that is no longer
        // in the project.
        processor.Clear();
        Track* track = AddTrack(project, L"T", {{L"a", L"b"}, {L"c", L"d", L"e"}});
        const auto segments = Objects(*track);
        const auto points = Objects(*(*track)[0]);
        // The last Undo and Redo of the round before leave hints that nobody took; they would
        // spoil the comparison below.
        view.events.clear();

        auto macro = std::make_unique<CmdMacro>(L"Delete Multiple Items");
        auto points0 = std::make_unique<CmdDeleteItems>(EmptyCmdName(), &view,
                                                        MetaItem::TrackSegment((*track)[0], track), c.segmentPoints);
        auto segs = std::make_unique<CmdDeleteItems>(EmptyCmdName(), &view, MetaItem::OfTrack(track), c.segments);
        // Pinning must happen before the macro runs: it ties the sets to the children that stand
        // at these indices now.
        points0->PinChildren();
        segs->PinChildren();
        macro->Add(std::move(points0));
        macro->Add(std::move(segs));
        ASSERT_TRUE(Run(std::move(macro)));
        EXPECT_EQ(Segments(*track), c.after);
        EXPECT_EQ(view.Take(), c.hints);

        ASSERT_TRUE(processor.Undo());
        EXPECT_EQ(Segments(*track), "(a b)(c d e)");
        EXPECT_EQ(Objects(*track), segments);
        EXPECT_EQ(Objects(*(*track)[0]), points);
        ASSERT_TRUE(processor.Redo());
        EXPECT_EQ(Segments(*track), c.after);
        // After a Redo the objects must still return to their places, so the pinned command has to
        // serve more than one round.
        ASSERT_TRUE(processor.Undo());
        EXPECT_EQ(Objects(*track), segments);
    }

    // Pinned to a set that did not fit, the command fails as it would unpinned.
    Route* route = AddRoute(project, L"R", {L"A"});
    // Run directly, without the processor, so the result of Do itself is checked. The route has
    // one point and the set asks for two.
    CmdDeleteItems beyond(L"Delete", &view, MetaItem::OfRoute(route), IndexSet{0, 1});
    beyond.PinChildren();
    EXPECT_FALSE(beyond.Do());
    EXPECT_EQ(Names(*route), "A");
}

// ---------------------------------------------------------------------------
// CmdInsertItems

TEST_F(StructuralTest, InsertPlacesCopiesAtTheIndex)
{
    // The range is the one the view is told, which is the place where the copies really land and
    // not the index asked for.
    struct Case {
        std::int64_t index;
        const char* names;
        const char* range;
    };
    // With three points, index 3 is the end itself; -1 and 99 are out of range and are treated as
    // the end, so these three give the same result.
    const Case cases[] = {
        {0, "X Y A B C", "{0,1}"},
        {2, "A B X Y C", "{2,3}"},
        {3, "A B C X Y", "{3,4}"},
        {-1, "A B C X Y", "{3,4}"},
        {99, "A B C X Y", "{3,4}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Every case has its own project, recorder and history. The history is declared last and
        // therefore destroyed first, while the objects its commands point to still exist.
        ProjectContent p;
        Route* route = AddRoute(p, L"R", {L"A", L"B", L"C"});
        Route* source = AddRoute(p, L"S", {L"X", L"Y"});
        const auto before = Objects(*route);
        HintRecorder v;
        CmdProcessor history;
        ASSERT_TRUE(history.Execute(std::make_unique<CmdInsertItems>(L"Insert", &v, MetaItem::OfRoute(route),
                                                                     MetaItem::OfRoute(source), c.index)));
        EXPECT_EQ(Names(*route), c.names);
        const std::string range = c.range;
        EXPECT_EQ(v.Take(), "31" + range + " M");
        // Copies: the source keeps its own points.
        EXPECT_EQ(Names(*source), "X Y");
        for (const Waypoint* point : *route)
            EXPECT_TRUE(point != (*source)[0] && point != (*source)[1]);
        const auto inserted = Objects(*route);

        ASSERT_TRUE(history.Undo());
        EXPECT_EQ(Objects(*route), before);
        // Undo announces the removal before it happens, when the route still has its three points
        // and the two copies.
        EXPECT_EQ(v.events.front().childCount, 5u);
        EXPECT_EQ(v.Take(), "30" + range + " 29" + range + " M");

        ASSERT_TRUE(history.Redo());
        // Redo puts back the objects from the first run and makes no new copies; later undo steps
        // could otherwise refer to objects that are gone.
        EXPECT_EQ(Objects(*route), inserted) << "the same copies return";
    }
}

TEST_F(StructuralTest, InsertCopiesTheSourceWhenBuilt)
{
    AddPoints(project.waypoints, {L"A"});
    Wpts source;
    AddPoints(source, {L"X", L"Y", L"Z"});
    // The source is emptied between building and running. The command must therefore have its own
    // copies from the moment it is built.
    auto cmd = std::make_unique<CmdInsertItems>(L"Insert", &view, Waypoints(), MetaItem::WaypointList(&source), -1);
    source.DeleteAll();
    ASSERT_TRUE(Run(std::move(cmd)));
    EXPECT_EQ(Names(project.waypoints), "A X Y Z");

    // The selective form keeps the chosen children; a set with an index that
    // names none is refused, and nothing changes.
    AddPoints(source, {L"P", L"Q", L"R"});
    // A list of three has no index 7, so P and R are not inserted either.
    EXPECT_FALSE(Run(std::make_unique<CmdInsertItems>(L"Insert", &view, Waypoints(), MetaItem::WaypointList(&source),
                                                      IndexSet{0, 2, 7}, 1)));
    EXPECT_EQ(Names(project.waypoints), "A X Y Z");
    EXPECT_EQ(view.Take(), "31{1,2,3} M"); // the first insertion's alone
    ASSERT_TRUE(Run(std::make_unique<CmdInsertItems>(L"Insert", &view, Waypoints(), MetaItem::WaypointList(&source),
                                                     IndexSet{0, 2}, 1)));
    // Q is left out, and the two chosen points stand together from index 1.
    EXPECT_EQ(Names(project.waypoints), "A P R X Y Z");
    EXPECT_EQ(view.Take(), "31{1,2} M");
    ASSERT_TRUE(processor.Undo());
    EXPECT_EQ(Names(project.waypoints), "A X Y Z");
}

TEST_F(StructuralTest, InsertEdgeCases)
{
    Route* route = AddRoute(project, L"R", {L"A"});
    Route empty;
    ASSERT_TRUE(Run(std::make_unique<CmdInsertItems>(L"Insert", &view, MetaItem::OfRoute(route),
                                                     MetaItem::OfRoute(&empty), 0)));
    // An empty source is no failure: the command runs and announces an insertion with no indices.
    EXPECT_EQ(view.Take(), "31{} M");
    EXPECT_EQ(Names(*route), "A");

    // A source of another kind: fails, nothing changes.
    Wpts points;
    AddPoints(points, {L"X"});
    // Both sides hold points, but a waypoint list is no route, and the kinds must match.
    EXPECT_FALSE(Run(std::make_unique<CmdInsertItems>(L"Insert", &view, MetaItem::OfRoute(route),
                                                      MetaItem::WaypointList(&points), 0)));
    EXPECT_EQ(processor.GetFailedCmd()->GetState(), Cmd::Failed);
    EXPECT_EQ(Names(*route), "A");
    EXPECT_EQ(view.Take(), "");

    // Routes into the route list, tracks into a track list.
    ProjectContent source;
    AddRoute(source, L"S1", {L"x"});
    AddTrack(source, L"T1", {{L"y"}});
    ASSERT_TRUE(Run(std::make_unique<CmdInsertItems>(L"Insert", &view, Routes(),
                                                     MetaItem::RouteList(&source.routes), 0)));
    ASSERT_TRUE(Run(std::make_unique<CmdInsertItems>(L"Insert", &view, Tracks(),
                                                     MetaItem::TrackList(&source.tracks), 0)));
    EXPECT_EQ(Names(project.routes), "S1 R");
    EXPECT_EQ(Names(project.tracks), "T1");
    // Whole tracks are copied too; the source project keeps its own.
    EXPECT_NE(project.tracks[0], source.tracks[0]);
}

TEST_F(StructuralTest, InsertBehindAnEarlierRemovalOfTheSameMacroUndoesCleanly)
{
    // Built while the route has five points, run after the first step left three:
    // the points land at the end and the announced range says where.
    Route* route = AddRoute(project, L"R", {L"A", L"B", L"C", L"D", L"E"});
    const auto before = Objects(*route);
    Route source;
    AddPoints(source, {L"X"});
    auto macro = std::make_unique<CmdMacro>(L"Change");
    // After this step three points are left, so the index 5 given to the next command no longer
    // exists when that one runs.
    macro->Add(std::make_unique<CmdDeleteItems>(EmptyCmdName(), &view, MetaItem::OfRoute(route), IndexSet{3, 4}));
    macro->Add(std::make_unique<CmdInsertItems>(EmptyCmdName(), &view, MetaItem::OfRoute(route),
                                                MetaItem::OfRoute(&source), 5));
    ASSERT_TRUE(Run(std::move(macro)));
    EXPECT_EQ(Names(*route), "A B C X");
    EXPECT_EQ(view.Take(), "30{3,4} 29{3,4} M 31{3} M");
    // Undo has to remove X from index 3, where it landed, and not from 5; only then can D and E
    // return to 3 and 4.
    ASSERT_TRUE(processor.Undo());
    EXPECT_EQ(Objects(*route), before);
}

// ---------------------------------------------------------------------------
// CmdMergeItems

TEST_F(StructuralTest, MergeRoutesTakesTheFirstPlaceAndUndoRestoresBoth)
{
    // Six routes with two points each. The names carry the route number, so the merged point list
    // shows where a point came from and in which order.
    for (int i = 0; i < 6; ++i) {
        const std::wstring n = std::to_wstring(i);
        AddRoute(project, L"R" + n, {L"r" + n + L"a", L"r" + n + L"b"});
    }
    // The two chosen routes get different comments, to show that the fields of the first one win.
    project.routes[2]->comment = L"first";
    project.routes[2]->colour = 0x0000FF;
    project.routes[2]->visible = 0;
    project.routes[5]->comment = L"second";
    const auto before = Objects(project.routes);
    const auto points2 = Objects(*project.routes[2]);

    ASSERT_TRUE(Run(std::make_unique<CmdMergeItems>(L"Merge Routes", &view, Routes(), IndexSet{2, 5})));
    EXPECT_EQ(Names(project.routes), "R0 R1 R2 R3 R4");
    const Route* merged = project.routes[2];
    // The result is a new route; the two originals stay unchanged so that Undo can return them.
    EXPECT_NE(merged, before[2]);
    EXPECT_EQ(Names(*merged), "r2a r2b r5a r5b");
    EXPECT_EQ(merged->comment, L"first");
    EXPECT_EQ(merged->colour, 0x0000FFu);
    EXPECT_EQ(merged->visible, 0);
    // The originals leave and the merged route enters under a single M, so the view gets one group
    // for the whole exchange.
    EXPECT_EQ(view.Take(), "30{2,5} 29{2,5} 31{2} M");

    ASSERT_TRUE(processor.Undo());
    EXPECT_EQ(Objects(project.routes), before);
    EXPECT_EQ(Objects(*project.routes[2]), points2);
    EXPECT_EQ(view.Take(), "30{2} 29{2} 31{2,5} M");

    ASSERT_TRUE(processor.Redo());
    EXPECT_EQ(project.routes[2], merged) << "the element built by the first run";
    EXPECT_EQ(Names(*merged), "r2a r2b r5a r5b");
}

// Merging tracks lines up their segments without joining them; merging segments joins their points
// into one segment.
TEST_F(StructuralTest, MergeTracksKeepsSegmentsAndMergeSegmentsJoinsPoints)
{
    Track* first = AddTrack(project, L"T1", {{L"a"}, {L"b"}});
    first->comment = L"c1";
    first->lineType = 2;
    first->colour = 0x00FF00;
    AddTrack(project, L"T2", {{L"c", L"d"}});
    const auto tracks = Objects(project.tracks);

    // Segments (a) and (b) of the first track are followed by (c d) of the second, and the borders
    // stay.
    ASSERT_TRUE(Run(std::make_unique<CmdMergeItems>(L"Merge Tracks", &view, Tracks(), IndexSet{0, 1})));
    ASSERT_EQ(project.tracks.size(), 1u);
    const Track& merged = *project.tracks[0];
    EXPECT_EQ(Segments(merged), "(a)(b)(c d)");
    EXPECT_EQ(merged.name, L"T1");
    EXPECT_EQ(merged.comment, L"c1");
    EXPECT_EQ(merged.lineType, 2);
    EXPECT_EQ(merged.colour, 0x00FF00u);
    ASSERT_TRUE(processor.Undo());
    EXPECT_EQ(Objects(project.tracks), tracks);

    Track* three = AddTrack(project, L"T3", {{L"p"}, {L"q", L"r"}, {L"s"}});
    (*three)[1]->visible = 0;
    const auto segments = Objects(*three);
    // Clears the hints of the track merge and its Undo, so the next comparison covers the segment
    // merge alone.
    view.events.clear();
    ASSERT_TRUE(Run(std::make_unique<CmdMergeItems>(L"Merge Track Segments", &view, MetaItem::OfTrack(three),
                                                    IndexSet{0, 1, 2})));
    EXPECT_EQ(Segments(*three), "(p q r s)");
    EXPECT_EQ((*three)[0]->visible, 1) << "the first segment's flag";
    EXPECT_EQ(view.Take(), "30{0,1,2} 29{0,1,2} 31{0} M");
    ASSERT_TRUE(processor.Undo());
    EXPECT_EQ(Objects(*three), segments);
    EXPECT_EQ(Segments(*three), "(p)(q r)(s)");
}

// A single child is no merge and the command is dropped with success. A bad index or an unsuitable
// container is an error.
TEST_F(StructuralTest, MergeThatCannotRun)
{
    AddRoute(project, L"R0", {L"a"});
    AddRoute(project, L"R1", {L"b"});
    const auto routes = Objects(project.routes);

    // Fewer than two children: nothing to do, dropped unexecuted.
    auto one = std::make_unique<CmdMergeItems>(L"Merge Routes", &view, Routes(), IndexSet{1});
    EXPECT_EQ(one->GetUndoMode(), Cmd::NothingToDo);
    EXPECT_TRUE(Run(std::move(one)));
    EXPECT_FALSE(processor.CanUndo());

    // A set that does not fit, or a container that cannot merge: fails untouched.
    EXPECT_FALSE(Run(std::make_unique<CmdMergeItems>(L"Merge Routes", &view, Routes(), IndexSet{0, 2})));
    // Two waypoints, so the failure can't come from a lack of children: the waypoint list itself
    // does not support merging.
    AddPoints(project.waypoints, {L"w1", L"w2"});
    EXPECT_FALSE(Run(std::make_unique<CmdMergeItems>(L"Merge", &view, Waypoints(), IndexSet{0, 1})));
    EXPECT_EQ(Objects(project.routes), routes);
    EXPECT_EQ(Names(project.waypoints), "w1 w2");
    EXPECT_EQ(view.Take(), "");
}

// ---------------------------------------------------------------------------
// CmdShiftItems

TEST_F(StructuralTest, ShiftMovesTheChosenRunAndUndoRestores)
{
    struct Case {
        IndexSet children;
        std::int64_t target;
        const char* names;
    };
    // The target counts in the list that is left once the chosen children are out. For {1,3} and 1
    // the rest is A C E, and B D go in before C: A B D C E. For {0} and 2 the rest is B C D E,
    // which gives B C A D E.
    const Case cases[] = {
        {IndexSet{1, 3}, 0, "B D A C E"},
        {IndexSet{1, 3}, 1, "A B D C E"},
        {IndexSet{1, 3}, 3, "A C E B D"},
        {IndexSet{0}, 2, "B C A D E"},
        {IndexSet{4}, 0, "E A B C D"},
        {IndexSet{1, 3}, 99, "A C E B D"}, // beyond the rest: the end
        {IndexSet{1, 3}, -1, "A C E B D"}, // negative: the end
        {IndexSet{0, 1, 2, 3, 4}, 0, "A B C D E"},
        {IndexSet{}, 0, "A B C D E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.names) + " / " + std::to_string(c.target));
        ProjectContent p;
        Route* route = AddRoute(p, L"R", {L"A", L"B", L"C", L"D", L"E"});
        const auto before = Objects(*route);
        HintRecorder v;
        CmdProcessor history;
        ASSERT_TRUE(history.Execute(
            std::make_unique<CmdShiftItems>(L"Shift", &v, MetaItem::OfRoute(route), c.children, c.target)));
        EXPECT_EQ(Names(*route), c.names);
        // A change of order is sent as 33 without indices, even for the cases that leave the order
        // as it was.
        EXPECT_EQ(v.Take(), "33 M");
        ASSERT_TRUE(history.Undo());
        EXPECT_EQ(Objects(*route), before);
        EXPECT_EQ(v.Take(), "33 M");
        ASSERT_TRUE(history.Redo());
        EXPECT_EQ(Names(*route), c.names);
        ASSERT_TRUE(history.Undo());
        EXPECT_EQ(Objects(*route), before);
    }
}

TEST_F(StructuralTest, ShiftTracksAndSegments)
{
    AddTrack(project, L"T0", {{L"a"}});
    AddTrack(project, L"T1", {{L"b"}});
    Track* t2 = AddTrack(project, L"T2", {{L"c"}, {L"d"}, {L"e"}});
    ASSERT_TRUE(Run(std::make_unique<CmdShiftItems>(L"Shift", &view, Tracks(), IndexSet{2}, 0)));
    EXPECT_EQ(Names(project.tracks), "T2 T0 T1");
    // Any negative target means the end, not just -1, so segment (c) goes last.
    ASSERT_TRUE(Run(std::make_unique<CmdShiftItems>(L"Shift", &view, MetaItem::OfTrack(t2), IndexSet{0}, -5)));
    EXPECT_EQ(Segments(*t2), "(d)(e)(c)");
    // The steps are undone last first: the segment shift inside T2, then the shift of T2 in the
    // track list.
    ASSERT_TRUE(processor.Undo());
    ASSERT_TRUE(processor.Undo());
    EXPECT_EQ(Names(project.tracks), "T0 T1 T2");
    EXPECT_EQ(Segments(*t2), "(c)(d)(e)");
}

TEST_F(StructuralTest, ShiftWithASetThatDoesNotFitFailsUntouched)
{
    Route* route = AddRoute(project, L"R", {L"A", L"B", L"C"});
    const auto before = Objects(*route);
    // Index 1 fits but 3 equals the point count, so B must not move either.
    EXPECT_FALSE(Run(std::make_unique<CmdShiftItems>(L"Shift", &view, MetaItem::OfRoute(route), IndexSet{1, 3}, 0)));
    EXPECT_FALSE(Run(std::make_unique<CmdShiftItems>(L"Shift", &view, MetaItem::Project(&project), IndexSet{}, 0)));
    EXPECT_EQ(Objects(*route), before);
    EXPECT_EQ(view.Take(), "");
}

// ---------------------------------------------------------------------------
// CmdReorderItems

TEST_F(StructuralTest, ReorderAppliesThePermutationAndUndoInvertsIt)
{
    AddRoute(project, L"R0", {});
    AddRoute(project, L"R1", {});
    AddRoute(project, L"R2", {});
    const auto routes = Objects(project.routes);
    // An entry is the old index of the child for that new place: {2,0,1} puts R2 first, then R0
    // and R1. Applying this order twice does not give the start again, so Undo needs the inverse,
    // {1,2,0}.
    ASSERT_TRUE(
        Run(std::make_unique<CmdReorderItems>(L"Reorder", &view, Routes(), std::vector<std::uint64_t>{2, 0, 1})));
    EXPECT_EQ(Names(project.routes), "R2 R0 R1");
    EXPECT_EQ(project.routes[0], routes[2]);
    EXPECT_EQ(view.Take(), "33 M");
    ASSERT_TRUE(processor.Undo());
    EXPECT_EQ(Objects(project.routes), routes);
    EXPECT_EQ(view.Take(), "33 M");
    ASSERT_TRUE(processor.Redo());
    EXPECT_EQ(Names(project.routes), "R2 R0 R1");

    AddPoints(project.waypoints, {L"A", L"B", L"C", L"D"});
    const auto points = Objects(project.waypoints);
    ASSERT_TRUE(Run(std::make_unique<CmdReorderItems>(L"Reorder", &view, Waypoints(),
                                                      std::vector<std::uint64_t>{3, 1, 0, 2})));
    EXPECT_EQ(Names(project.waypoints), "D B A C");
    ASSERT_TRUE(processor.Undo());
    EXPECT_EQ(Objects(project.waypoints), points);

    AddTrack(project, L"T0", {});
    AddTrack(project, L"T1", {});
    // For two children the swap is its own inverse; this case is here for the track list as a
    // container.
    ASSERT_TRUE(Run(std::make_unique<CmdReorderItems>(L"Reorder", &view, Tracks(), std::vector<std::uint64_t>{1, 0})));
    EXPECT_EQ(Names(project.tracks), "T1 T0");
}

TEST_F(StructuralTest, ReorderWithNothingToDo)
{
    AddRoute(project, L"R0", {});
    AddRoute(project, L"R1", {});
    AddRoute(project, L"R2", {});
    // For three routes: the order they already have, one too short, an empty one, one that repeats
    // 0, and one too long.
    const std::vector<std::uint64_t> orders[] = {{0, 1, 2}, {1, 0}, {}, {0, 0, 1}, {2, 0, 1, 3}};
    for (const auto& order : orders) {
        CmdReorderItems cmd(L"Reorder", &view, Routes(), order);
        EXPECT_EQ(cmd.GetUndoMode(), Cmd::NothingToDo) << order.size();
    }
}

// These orders have the right length for four routes but repeat an index or name one that does not
// exist. They pass as commands and fail when run.
TEST_F(StructuralTest, ReorderWithAnOrderThatIsNoPermutationFailsUntouched)
{
    AddRoute(project, L"R0", {});
    AddRoute(project, L"R1", {});
    AddRoute(project, L"R2", {});
    Route* route = AddRoute(project, L"R3", {L"a", L"b"});
    const auto routes = Objects(project.routes);
    const std::vector<std::uint64_t> orders[] = {{2, 2, 0, 0}, {3, 1, 0, 0}, {0, 9, 1, 2}, {3, 2, 1, 1}};
    for (const auto& order : orders) {
        // A failure half way through would lose or double a route; the comparison after the loop
        // shows that the list was left alone.
        EXPECT_FALSE(Run(std::make_unique<CmdReorderItems>(L"Reorder", &view, Routes(), order)));
        EXPECT_EQ(processor.GetFailedCmd()->GetState(), Cmd::Failed);
    }
    // The points of a route are not reordered.
    EXPECT_FALSE(Run(std::make_unique<CmdReorderItems>(L"Reorder", &view, MetaItem::OfRoute(route),
                                                       std::vector<std::uint64_t>{1, 0})));
    EXPECT_EQ(Objects(project.routes), routes);
    EXPECT_EQ(Names(*route), "a b");
    EXPECT_EQ(view.Take(), "");
    // Drops the failed command the processor still holds, while the route it refers to is alive.
    processor.Clear();
}

TEST_F(StructuralTest, ReorderOfThreeWithARepeatedIndex)
{
    AddRoute(project, L"R0", {});
    AddRoute(project, L"R1", {});
    AddRoute(project, L"R2", {});
    const auto routes = Objects(project.routes);
    auto cmd = std::make_unique<CmdReorderItems>(L"Reorder", &view, Routes(), std::vector<std::uint64_t>{2, 2, 0});
    // Right after building, the command still counts as undoable; the repeated 2 leads to a
    // refusal when it is run.
    EXPECT_EQ(cmd->GetUndoMode(), Cmd::Undoable);
    EXPECT_FALSE(Run(std::move(cmd)));
    EXPECT_EQ(Objects(project.routes), routes);
    EXPECT_EQ(view.Take(), "");
}

// ---------------------------------------------------------------------------
// CmdInvertOrder

TEST_F(StructuralTest, InvertReversesAndUndoReversesBack)
{
    Route* route = AddRoute(project, L"R", {L"A", L"B", L"C"});
    const auto points = Objects(*route);
    ASSERT_TRUE(Run(std::make_unique<CmdInvertOrder>(L"Invert", &view, MetaItem::OfRoute(route))));
    EXPECT_EQ(Names(*route), "C B A");
    // Undo sends the same hint as Do, since turning a list round a second time gives the first
    // order back.
    EXPECT_EQ(view.Take(), "33 M");
    ASSERT_TRUE(processor.Undo());
    EXPECT_EQ(Objects(*route), points);
    EXPECT_EQ(view.Take(), "33 M");
    ASSERT_TRUE(processor.Redo());
    EXPECT_EQ(Names(*route), "C B A");

    Track* track = AddTrack(project, L"T", {{L"p1", L"p2"}, {L"p3"}});
    ASSERT_TRUE(Run(std::make_unique<CmdInvertOrder>(L"Invert", &view, MetaItem::OfTrack(track))));
    // Inverting a track turns round the order of its segments and also the points inside them, so
    // the whole way runs backwards.
    EXPECT_EQ(Segments(*track), "(p3)(p2 p1)");
    ASSERT_TRUE(processor.Undo());
    EXPECT_EQ(Segments(*track), "(p1 p2)(p3)");

    AddRoute(project, L"S", {});
    ASSERT_TRUE(Run(std::make_unique<CmdInvertOrder>(L"Invert", &view, Routes())));
    EXPECT_EQ(Names(project.routes), "S R");
    ASSERT_TRUE(Run(std::make_unique<CmdInvertOrder>(L"Invert", &view, Tracks())));
    // An empty list can be inverted and succeeds. An item that can't have children fails instead,
    // as the next test shows.
    ASSERT_TRUE(Run(std::make_unique<CmdInvertOrder>(L"Invert", &view, Waypoints()))) << "an empty list";
    ASSERT_TRUE(Run(std::make_unique<CmdInvertOrder>(L"Invert", &view, MetaItem::TrackSegment((*track)[0], track))));
    // Inverting a segment stays within it: p1 and p2 change places while the order of the segments
    // is kept.
    EXPECT_EQ(Segments(*track), "(p2 p1)(p3)");
}

// Failure depends on the kind of the item and not on its child count.
TEST_F(StructuralTest, InvertOfAnElementWithoutChildrenFails)
{
    Waypoint p;
    EXPECT_FALSE(Run(std::make_unique<CmdInvertOrder>(L"Invert", &view, MetaItem::OfPoint(&p))));
    EXPECT_EQ(processor.GetFailedCmd()->GetState(), Cmd::Failed);
    EXPECT_FALSE(Run(std::make_unique<CmdInvertOrder>(L"Invert", &view, MetaItem::Project(&project))));
    EXPECT_EQ(view.Take(), "");
}

// ---------------------------------------------------------------------------
// Without a view the data change all the same.

TEST_F(StructuralTest, CommandsWithoutAViewChangeTheData)
{
    Route* route = AddRoute(project, L"R", {L"A", L"B", L"C"});
    // A null view is allowed: the command skips the hints and still changes the route.
    ASSERT_TRUE(Run(std::make_unique<CmdDeleteItems>(L"Delete", nullptr, MetaItem::OfRoute(route), IndexSet{0})));
    ASSERT_TRUE(Run(std::make_unique<CmdInvertOrder>(L"Invert", nullptr, MetaItem::OfRoute(route))));
    ASSERT_TRUE(Run(std::make_unique<CmdShiftItems>(L"Shift", nullptr, MetaItem::OfRoute(route), IndexSet{0}, -1)));
    // A B C loses A, is inverted to C B, and the shift of index 0 to the end gives B C.
    EXPECT_EQ(Names(*route), "B C");
    // Undo has to work without a view as well; three steps lead back to the start.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(processor.Undo());
    EXPECT_EQ(Names(*route), "A B C");
}
