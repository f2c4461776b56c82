/*
 * Checks references to the parts of a geo project: equality, order, structure queries, display
 * texts, point selections, and the owning copies made from such references. Each test starts from
 * the same small project, which the fixture builds and owns, and wraps pointers into it in
 * MetaItem values through short helpers. The wider checks are tables of cases, walked in a loop
 * with a trace label that names the failing row. A MetaItem merely points at its element, while a
 * MetaItemCopy holds an element of its own. The copy tests therefore compare addresses as well as
 * contents and follow ownership through Detach, Attach and Release.
 */
#include "support/geo/model/GeoFixtures.h"
#include "geo/model/MetaItem.h"
#include "geo/model/MetaItemCopy.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace geotest;

namespace {

// waypoints W1, W2; routes R (r1, r2, r3) and Empty (); tracks Tour ((t1), (t2, t3)) and Other ((o1)).
class MetaItemTest : public testing::Test {
protected:
    // The test framework builds a new fixture object for each test, so a test may rename, delete
    // or append elements without disturbing the others. The counts and indices in the case tables
    // depend on this exact content.
    void SetUp() override
    {
        AddPoints(project.waypoints, {L"W1", L"W2"});
        project.routes.Append(MakeRoute(L"R", {L"r1", L"r2", L"r3"}));
        project.routes.Append(MakeRoute(L"Empty", {}));
        project.tracks.Append(MakeTrack(L"Tour", {{L"t1"}, {L"t2", L"t3"}}));
        project.tracks.Append(MakeTrack(L"Other", {{L"o1"}}));
        route()->comment = L"route note";
        tour()->comment = L"track note";
        project.waypoints[1]->comment = L"see <https://example.org/w2>";
    }

    // These look the element up by position at each call and hand out a pointer that the project
    // still owns. After a test removes or inserts elements, the same call can yield a different
    // one.
    Route* route() { return project.routes[0]; }
    Route* emptyRoute() { return project.routes[1]; }
    Track* tour() { return project.tracks[0]; }
    Track* other() { return project.tracks[1]; }
    TrkSeg* seg(std::size_t i) { return (*tour())[i]; }

    // Each helper builds a fresh reference to an element of the fixture, so two calls give
    // separate MetaItem objects that name the same address. Comparisons between them therefore
    // test the reference's value, not its object identity.
    MetaItem Project() { return MetaItem::Project(&project); }
    MetaItem WaypointList() { return MetaItem::WaypointList(&project.waypoints); }
    MetaItem RouteList() { return MetaItem::RouteList(&project.routes); }
    MetaItem TrackList() { return MetaItem::TrackList(&project.tracks); }
    MetaItem RouteItem() { return MetaItem::OfRoute(route()); }
    MetaItem TourItem() { return MetaItem::OfTrack(tour()); }
    MetaItem Segment(std::size_t i) { return MetaItem::TrackSegment(seg(i), tour()); }
    MetaItem Waypoint2() { return MetaItem::OfPoint(project.waypoints[1]); }
    MetaItem RoutePoint() { return MetaItem::OfPoint((*route())[0]); }

    ProjectContent project;
};

// Writes the fields directly instead of going through the factory functions, which lets a test use
// numbers such as -1 or 42 that name no kind, or give an empty reference an element pointer.
MetaItem WithKind(std::int32_t kind, void* element)
{
    MetaItem m;
    m.kind = static_cast<MetaItemKind>(kind);
    m.item = element;
    return m;
}

// ------------------------------------------------------------------ Comparison

TEST_F(MetaItemTest, Equality)
{
    // The two integers serve purely as distinct addresses. Rows with kind 0 or 42 must be decided
    // without reading what the pointer leads to.
    int a = 0, b = 0;
    struct Case {
        const char* what;
        MetaItem left, right;
        bool equal;
    };
    // Rows pair references that differ in one respect: element, kind, or parent track. The third
    // row passes the same Route pointer under two kinds, so an address comparison alone would
    // wrongly report a match. For kinds 0 and 42 the differing addresses must not matter.
    const Case cases[] = {
        {"same route", RouteItem(), MetaItem::OfRoute(route()), true},
        {"other route", RouteItem(), MetaItem::OfRoute(emptyRoute()), false},
        {"same element, other kind", MetaItem::OfRoute(route()), MetaItem::WaypointList(route()), false},
        {"segment, same track", Segment(0), MetaItem::TrackSegment(seg(0), tour()), true},
        {"segment, other track", Segment(0), MetaItem::TrackSegment(seg(0), other()), false},
        {"same point", Waypoint2(), MetaItem::OfPoint(project.waypoints[1]), true},
        {"other point", Waypoint2(), RoutePoint(), false},
        {"two empty references", WithKind(0, &a), WithKind(0, &b), true},
        {"two unknown kinds", WithKind(42, &a), WithKind(42, &b), true},
        {"empty and unknown", WithKind(0, &a), WithKind(42, &a), false},
    };
    // Both directions are checked because equality has to be symmetric, even where one side is
    // empty or of an unknown kind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.left.IsEqual(c.right), c.equal);
        EXPECT_EQ(c.right.IsEqual(c.left), c.equal);
    }
    // A non-segment reference ignores whatever its parent field holds.
    MetaItem withParent = RouteItem();
    withParent.parent = tour();
    EXPECT_TRUE(withParent.IsEqual(RouteItem()));
    // Cleared references keep their element but are empty, hence equal.
    MetaItem cleared = RouteItem();
    cleared.Clear();
    EXPECT_TRUE(cleared.IsEqual(MetaItem()));
}

TEST_F(MetaItemTest, OrderIsByKindThenParentThenAddress)
{
    // Element addresses chosen against the kind order.
    Waypoint* point = project.waypoints[0];
    // The input runs point, route, project, -1, which is the reverse of the expected result, so a
    // sort that leaves the items alone fails.
    std::vector<MetaItem> items = {MetaItem::OfPoint(point), RouteItem(), Project(), WithKind(-1, nullptr)};
    std::sort(items.begin(), items.end());
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(static_cast<int>(items[0].kind), -1); // kinds compare as signed numbers
    EXPECT_EQ(items[1].kind, MetaItemKind::Project);
    EXPECT_EQ(items[2].kind, MetaItemKind::Route);
    EXPECT_EQ(items[3].kind, MetaItemKind::Point);

    // Segments order by their track first.
    Track* lowTrack = std::min(tour(), other());
    // Heap addresses are not predictable, so the low and high roles are picked at run time. The
    // track named Tour may turn out to be either one.
    Track* highTrack = std::max(tour(), other());
    TrkSeg* lowSeg = std::min(seg(0), seg(1));
    TrkSeg* highSeg = std::max(seg(0), seg(1));
    // The two keys pull in opposite directions: x has the lower track but the higher segment, y
    // the reverse. Comparing segments before tracks would put y first and fail the next two
    // checks.
    const MetaItem x = MetaItem::TrackSegment(highSeg, lowTrack);
    const MetaItem y = MetaItem::TrackSegment(lowSeg, highTrack);
    EXPECT_TRUE(x < y);
    EXPECT_FALSE(y < x);
    // With the track equal on both sides, the segment address breaks the tie.
    EXPECT_TRUE(MetaItem::TrackSegment(lowSeg, lowTrack) < x);

    // Strict: nothing is less than itself; unknown kinds are all equivalent.
    for (const MetaItem& m : items)
        EXPECT_FALSE(m < m);
    // Neither side may be less than the other although the addresses differ. This matches
    // Equality, where two references of kind 42 are equal; a sorted container would otherwise see
    // them as distinct.
    int a = 0, b = 0;
    EXPECT_FALSE(WithKind(42, &a) < WithKind(42, &b));
    EXPECT_FALSE(WithKind(42, &b) < WithKind(42, &a));
}

// ------------------------------------------------------------ Structure queries

TEST_F(MetaItemTest, ChildCountAndPointCount)
{
    // Children are the direct members of an item, while points are counted through all levels
    // below it. The two numbers agree for a route or a segment but differ higher up.
    struct Case {
        const char* what;
        MetaItem item;
        std::size_t children;
        std::size_t points;
    };
    // The project's 9 points are W1 and W2, then r1 to r3, then t1, t2, t3 and o1. The route list
    // has 2 children but 3 points, because Empty adds a child and no point. A point has no
    // children yet counts itself as 1, and a null element gives 0 for both.
    const Case cases[] = {
        {"project", Project(), 0, 2 + 3 + 4},
        {"waypoint list", WaypointList(), 2, 2},
        {"route list", RouteList(), 2, 3},
        {"route", RouteItem(), 3, 3},
        {"empty route", MetaItem::OfRoute(emptyRoute()), 0, 0},
        {"track list", TrackList(), 2, 4},
        {"track", TourItem(), 2, 3},
        {"segment", Segment(1), 2, 2},
        {"point", Waypoint2(), 0, 1},
        {"none", MetaItem(), 0, 0},
        {"null element", MetaItem::OfRoute(nullptr), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.item.GetChildCount(), c.children);
        EXPECT_EQ(c.item.CountPoints(), c.points);
    }
}

TEST_F(MetaItemTest, SetToChild)
{
    struct Case {
        const char* what;
        MetaItem container;
        std::size_t index;
        MetaItem expected;
    };
    // Valid indices run from 0 to the child count minus 1, so index 3 of a route with 3 points
    // gives an empty reference. The project gives an empty reference as well: its three lists are
    // not reachable by index.
    const Case cases[] = {
        {"route list", RouteList(), 1, MetaItem::OfRoute(emptyRoute())},
        {"track list", TrackList(), 0, TourItem()},
        {"track gives segment with parent", TourItem(), 1, Segment(1)},
        {"waypoint list", WaypointList(), 1, Waypoint2()},
        {"route", RouteItem(), 2, MetaItem::OfPoint((*route())[2])},
        {"segment", Segment(1), 0, MetaItem::OfPoint((*seg(1))[0])},
        {"route index 3 of 3", RouteItem(), 3, MetaItem()},
        {"project has no indexed children", Project(), 0, MetaItem()},
        {"point has no children", Waypoint2(), 0, MetaItem()},
        {"none", MetaItem(), 0, MetaItem()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The target starts out naming W2, so a call that fails and leaves the old value in place
        // is caught by the rows that expect an empty reference.
        MetaItem child = Waypoint2();
        child.SetToChild(c.container, c.index);
        EXPECT_EQ(child.kind, c.expected.kind);
        EXPECT_TRUE(child.IsEqual(c.expected));
    }

    // The container may be the reference itself.
    MetaItem walk = TrackList();
    // The walk goes from the track list to Tour, then to its segment 1, then to t2. Since source
    // and target are one object, the call has to take what it needs from the container before it
    // overwrites the fields.
    walk.SetToChild(walk, 0);
    walk.SetToChild(walk, 1);
    walk.SetToChild(walk, 0);
    EXPECT_TRUE(walk.IsEqual(MetaItem::OfPoint((*seg(1))[0])));
}

TEST_F(MetaItemTest, GetParent)
{
    struct Case {
        const char* what;
        MetaItem item;
        bool found;
        MetaItem parent;
        std::ptrdiff_t index;
    };
    // Held here for the whole test, because the table below keeps just a raw pointer to it.
    auto strayRoute = MakeRoute(L"stray", {L"s"});
    // Index -1 marks a parent that has no numbered position for the child, as with the three lists
    // of a project. Route and track points report no parent, though r1 does lie in R; among
    // points, a waypoint is found. A segment must be listed in the track it names.
    const Case cases[] = {
        {"waypoint list", WaypointList(), true, Project(), -1},
        {"route list", RouteList(), true, Project(), -1},
        {"track list", TrackList(), true, Project(), -1},
        {"route", MetaItem::OfRoute(emptyRoute()), true, RouteList(), 1},
        {"track", MetaItem::OfTrack(other()), true, TrackList(), 1},
        {"segment", Segment(1), true, TourItem(), 1},
        {"waypoint", Waypoint2(), true, WaypointList(), 1},
        {"route point", RoutePoint(), false, MetaItem(), 0},
        {"track point", MetaItem::OfPoint((*seg(0))[0]), false, MetaItem(), 0},
        {"segment under wrong track", MetaItem::TrackSegment(seg(0), other()), false, MetaItem(), 0},
        {"route outside project", MetaItem::OfRoute(strayRoute.get()), false, MetaItem(), 0},
        {"project", Project(), false, MetaItem(), 0},
        {"none", MetaItem(), false, MetaItem(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The 99 is a value that no row expects, so an index left unset shows up. When nothing is
        // found, neither output is checked, and callers should not rely on them.
        MetaItem parent;
        std::ptrdiff_t index = 99;
        ASSERT_EQ(c.item.GetParent(project, parent, index), c.found);
        if (c.found) {
            EXPECT_TRUE(parent.IsEqual(c.parent));
            EXPECT_EQ(index, c.index);
        }
    }
}

TEST_F(MetaItemTest, IsChildOf)
{
    const MetaItem tourSegment = Segment(0);
    const MetaItem otherSegment = MetaItem::TrackSegment((*other())[0], other());
    struct Case {
        const char* what;
        MetaItem item, container;
        bool inside;
    };
    // Lists accept an item by its kind, so r1 counts as inside the waypoint list although it
    // belongs to R. In contrast, r1 is not reported as a child of its own route. A segment is
    // matched to a track by its parent, and nothing is inside itself.
    const Case cases[] = {
        {"point in project", RoutePoint(), Project(), true},
        {"segment in project", tourSegment, Project(), true},
        {"project in project", Project(), Project(), false},
        {"none in project", MetaItem(), Project(), false},
        {"route point in waypoint list (by kind)", RoutePoint(), WaypointList(), true},
        {"route in waypoint list", RouteItem(), WaypointList(), false},
        {"route in route list", RouteItem(), RouteList(), true},
        {"track in route list", TourItem(), RouteList(), false},
        {"track in track list", TourItem(), TrackList(), true},
        {"segment in track list", tourSegment, TrackList(), true},
        {"segment in its track", tourSegment, TourItem(), true},
        {"segment in another track", otherSegment, TourItem(), false},
        {"point in route", RoutePoint(), RouteItem(), false},
        {"point in segment", MetaItem::OfPoint((*seg(0))[0]), tourSegment, false},
        {"point in point", RoutePoint(), RoutePoint(), false},
        {"point in nothing", RoutePoint(), MetaItem(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.item.IsChildOf(c.container), c.inside);
    }
}

// Membership is decided by addresses alone: an element that left the project
// (freed or held elsewhere) is never looked into.
TEST_F(MetaItemTest, IsInProject)
{
    // A second project supplies live elements with valid addresses that are foreign to the
    // fixture's project.
    ProjectContent elsewhere;
    elsewhere.routes.Append(MakeRoute(L"Away", {L"a1"}));
    elsewhere.tracks.Append(MakeTrack(L"Gone", {{L"g1"}}));
    Track* gone = elsewhere.tracks[0];
    struct Case {
        const char* what;
        MetaItem item;
        bool inside;
    };
    // A segment row needs both halves to fit: the track must belong to the project and the segment
    // must belong to that track. Segment 1 paired with Other fails although both pointers lie
    // inside the project. Points are found in waypoints, routes and tracks alike, unlike in
    // GetParent.
    const Case cases[] = {
        {"the project", Project(), true},
        {"another project", MetaItem::Project(&elsewhere), false},
        {"its waypoint list", WaypointList(), true},
        {"its route list", RouteList(), true},
        {"its track list", TrackList(), true},
        {"another route list", MetaItem::RouteList(&elsewhere.routes), false},
        {"a route", MetaItem::OfRoute(emptyRoute()), true},
        {"a route elsewhere", MetaItem::OfRoute(elsewhere.routes[0]), false},
        {"a track", MetaItem::OfTrack(other()), true},
        {"a track elsewhere", MetaItem::OfTrack(gone), false},
        {"a segment with its track", Segment(1), true},
        {"a segment with another track of the project", MetaItem::TrackSegment(seg(1), other()), false},
        {"a segment without a track", MetaItem::TrackSegment(seg(1), nullptr), false},
        {"a segment of a track elsewhere", MetaItem::TrackSegment((*gone)[0], gone), false},
        {"a waypoint", MetaItem::OfPoint(project.waypoints[1]), true},
        {"a route point", RoutePoint(), true},
        {"a track point", MetaItem::OfPoint((*seg(1))[1]), true},
        {"a point elsewhere", MetaItem::OfPoint((*elsewhere.routes[0])[0]), false},
        {"nothing", MetaItem(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.item.IsInProject(project), c.inside);
    }
}

// ------------------------------------------------------------------------ Texts

TEST_F(MetaItemTest, DisplayNameCommentAndLink)
{
    // The fixture leaves the project unnamed, so a name is set here to tell a real result from an
    // empty one.
    project.name = L"Project";
    struct Case {
        const char* what;
        MetaItem item;
        bool hasName;
        const wchar_t* name; // expected text; "keep" means unchanged
        bool hasComment;
        const wchar_t* comment;
    };
    // A true result with an empty text and a false result with the text left alone are different
    // outcomes: the waypoint and route lists give the first, the track list the second. A segment
    // has no name of its own and borrows its track's, which gives Tour(Segment).
    const Case cases[] = {
        {"project", Project(), true, L"Project", false, L"keep"},
        {"waypoint list", WaypointList(), true, L"", false, L"keep"},
        {"route list", RouteList(), true, L"", false, L"keep"},
        {"track list", TrackList(), false, L"keep", false, L"keep"},
        {"route", RouteItem(), true, L"R", true, L"route note"},
        {"track", TourItem(), true, L"Tour", true, L"track note"},
        {"segment", Segment(0), true, L"Tour(Segment)", false, L"keep"},
        {"point", Waypoint2(), true, L"W2", true, L"see <https://example.org/w2>"},
        {"none", MetaItem(), false, L"keep", false, L"keep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both outputs begin with a marker, which makes it visible whether a call that returns
        // false wrote to them anyway.
        std::wstring name = L"keep";
        std::wstring comment = L"keep";
        EXPECT_EQ(c.item.GetDisplayName(name), c.hasName);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(c.item.GetComment(comment), c.hasComment);
        EXPECT_EQ(comment, c.comment);
    }

    std::wstring link;
    // The link is the part of the comment between the angle brackets, without the brackets and the
    // text before them.
    EXPECT_TRUE(Waypoint2().GetPointLink(link));
    EXPECT_EQ(link, L"https://example.org/w2");
    EXPECT_FALSE(RoutePoint().GetPointLink(link)); // a point without a link
    MetaItem routeWithLinkComment = RouteItem();
    // The comment is changed after the reference was made, yet the reference sees it, because it
    // points at the route rather than holding its text.
    route()->comment = L"<https://example.org/r>";
    EXPECT_FALSE(routeWithLinkComment.GetPointLink(link)); // only points carry links
}

// ------------------------------------------------------------------- Selections

TEST_F(MetaItemTest, FindOrAddSelection)
{
    ItemPointSelections selections;
    IndexSet& first = FindOrAddSelection(selections, RouteItem());
    // The returned set lives inside the selections list, so it is filled before the next call
    // appends an entry and may move the storage.
    first.insert(1);
    FindOrAddSelection(selections, Segment(0)).insert(0);
    ASSERT_EQ(selections.size(), 2u);

    // A newly built reference finds the existing entry because the lookup goes by equality of the
    // items. The index 1 stored earlier is still there.
    IndexSet& again = FindOrAddSelection(selections, MetaItem::OfRoute(route()));
    EXPECT_EQ(selections.size(), 2u);
    EXPECT_EQ(&again, &selections[0].indices);
    EXPECT_EQ(again, IndexSet{1});

    // The same segment under another track is another entry, appended at the end.
    IndexSet& added = FindOrAddSelection(selections, MetaItem::TrackSegment(seg(0), other()));
    ASSERT_EQ(selections.size(), 3u);
    EXPECT_EQ(&added, &selections[2].indices);
    EXPECT_TRUE(added.empty());
}

TEST_F(MetaItemTest, CountSelectedPoints)
{
    // The indices of an entry name children of its item, and each child named contributes its
    // whole point count. Entries whose item has no indexed children add nothing.
    ItemPointSelections selections;
    EXPECT_EQ(CountSelectedPoints(selections), 0u);

    selections.push_back({RouteList(), IndexSet{0, 1, 7}});     // 3 + 0, index 7 names nothing
    selections.push_back({TourItem(), IndexSet{1}});            // segment (t2, t3)
    selections.push_back({WaypointList(), IndexSet{0}});        // W1
    selections.push_back({TrackList(), IndexSet{}});            // nothing chosen
    selections.push_back({Project(), IndexSet{0, 1, 2}});       // no indexed children
    selections.push_back({Waypoint2(), IndexSet{0}});           // a point has no children
    EXPECT_EQ(CountSelectedPoints(selections), 3u + 2u + 1u);
}

// ---------------------------------------------------------------- MetaItemCopy

// Every kind is copied deep and released with the destructor of its real type
// (the sanitizer build reports a mismatched or missing delete).
TEST_F(MetaItemTest, CopyOfEveryKindIsDeepAndIndependent)
{
    // With a name set, the comparison of display names below has a real text to lose if the copy
    // of the project drops it.
    project.name = L"Project";
    const MetaItem items[] = {Project(), WaypointList(), RouteList(), RouteItem(), TrackList(),
                              TourItem(), Segment(1),    Waypoint2()};
    for (const MetaItem& item : items) {
        SCOPED_TRACE(static_cast<int>(item.kind));
        // A different address with equal point and child counts shows that the contents were
        // duplicated, not just the pointer. Sharing the pointer would also delete the element
        // twice, once by the copy and once by the project.
        MetaItemCopy copy(item);
        const MetaItem& held = copy.Get();
        EXPECT_EQ(held.kind, item.kind);
        EXPECT_NE(held.item, nullptr);
        EXPECT_NE(held.item, item.item);
        EXPECT_EQ(held.CountPoints(), item.CountPoints());
        EXPECT_EQ(held.GetChildCount(), item.GetChildCount());
        // The strings start empty, so they also agree for the track list, where neither call
        // provides a name. For the segment both give the name of the same track.
        std::wstring heldName, name;
        EXPECT_EQ(held.GetDisplayName(heldName), item.GetDisplayName(name));
        EXPECT_EQ(heldName, name);

        // Copying from a copy has to duplicate the element again, since both objects delete what
        // they hold at the end of the pass.
        MetaItemCopy second(copy);
        EXPECT_NE(second.Get().item, held.item);
        EXPECT_EQ(second.Get().CountPoints(), item.CountPoints());
    }

    // A segment copy still names the track it was copied from.
    MetaItemCopy segmentCopy(Segment(1));
    // The parent is a plain pointer to the project's own track and is not duplicated along with
    // the segment.
    EXPECT_EQ(segmentCopy.Get().parent, tour());
}

TEST_F(MetaItemTest, CopyOfRouteSurvivesDeletionFromProject)
{
    // The copy has to be made first. Afterwards position 0 no longer stands for R, so the checks
    // read the held element instead of calling route().
    MetaItemCopy copy(RouteItem());
    project.routes.RemoveIndices(IndexSet{0});

    const Route* held = copy.Get().GetRoute();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->name, L"R");
    EXPECT_EQ(held->comment, L"route note");
    EXPECT_EQ(Names(*held), (std::vector<std::wstring>{L"r1", L"r2", L"r3"}));
}

TEST_F(MetaItemTest, CopyFromItselfIsSafe)
{
    MetaItemCopy copy(TourItem());
    // The source here is the very element the copy owns, so the new duplicate must be complete
    // before the old element is deleted. The same holds for the two self-assignments that follow.
    copy.Assign(copy.Get());
    EXPECT_EQ(copy.Get().CountPoints(), 3u);
    copy.CopyFrom(copy);
    EXPECT_EQ(copy.Get().CountPoints(), 3u);
    MetaItemCopy& alias = copy;
    copy = alias;
    EXPECT_EQ(copy.Get().GetTrack()->name, L"Tour");

    // Replacing the copy by a copy of one of its own children is safe too.
    MetaItem child;
    // Index 1 is the segment with t2 and t3, which lives inside the track about to be replaced. It
    // must be duplicated before that track goes, which is why 2 points remain.
    child.SetToChild(copy.Get(), 1);
    copy.Assign(child);
    EXPECT_EQ(copy.Get().kind, MetaItemKind::TrackSegment);
    EXPECT_EQ(copy.Get().CountPoints(), 2u);
}

TEST_F(MetaItemTest, CopyAssignmentIsDeep)
{
    MetaItemCopy a(RouteItem());
    MetaItemCopy b(TourItem());
    // The assignment crosses kinds: b holds a track and ends up with a route, so the old element
    // has to be released as a track before or apart from taking the new kind.
    b = a;
    EXPECT_EQ(b.Get().kind, MetaItemKind::Route);
    EXPECT_NE(b.Get().item, a.Get().item);
    b.Get().GetRoute()->name = L"changed";
    EXPECT_EQ(a.Get().GetRoute()->name, L"R");
}

TEST_F(MetaItemTest, DetachHandsOverAndDeletesNothing)
{
    // Declared outside the block so that it outlives the copy and can show that the route is still
    // alive.
    MetaItem detached;
    {
        MetaItemCopy copy(RouteItem());
        // The address is noted before the hand-over, since afterwards the copy no longer knows it.
        const void* element = copy.Get().item;
        copy.Detach(detached);
        EXPECT_EQ(detached.kind, MetaItemKind::Route);
        EXPECT_EQ(detached.item, element);
        EXPECT_TRUE(copy.Get().IsNone());
        EXPECT_EQ(copy.Get().item, nullptr);
    } // destroying the empty copy must not touch the detached route
    EXPECT_EQ(detached.GetRoute()->name, L"R");

    // Ownership goes back to a copy, which deletes the route in the end.
    MetaItemCopy owner;
    // The owner takes over the detached route itself, not a duplicate, so the address stays the
    // same. The plain reference keeps pointing at it but has no duty to delete it.
    owner.Attach(detached);
    EXPECT_EQ(owner.Get().item, detached.item);
    owner.Attach(detached); // attaching the held element again keeps it alive
    EXPECT_EQ(owner.Get().GetRoute()->size(), 3u);
}

TEST_F(MetaItemTest, AttachTakesTheElementWithoutCopying)
{
    std::unique_ptr<Track> track = MakeTrack(L"Loose", {{L"a", L"b"}});
    // The smart pointer must give up the track before Attach takes it, or both would delete it.
    Track* raw = track.release();
    MetaItemCopy copy(RouteItem()); // the held route copy is deleted by Attach
    copy.Attach(MetaItem::OfTrack(raw));
    EXPECT_EQ(copy.Get().GetTrack(), raw);
    copy.Release();
    EXPECT_TRUE(copy.Get().IsNone());
    copy.Release(); // releasing an empty copy does nothing
}

TEST_F(MetaItemTest, CreateEmptyHoldsNewEmptyElement)
{
    // Just the kind of these references matters. R has 3 points, for example, but the element
    // created from it has none.
    const MetaItem kinds[] = {Project(), WaypointList(), RouteList(), RouteItem(),
                              TrackList(), TourItem(), Segment(0), Waypoint2()};
    // One copy object serves for the whole loop, so each step also replaces an element of a
    // different kind, beginning with a track.
    MetaItemCopy copy(TourItem());
    for (const MetaItem& kindOf : kinds) {
        SCOPED_TRACE(static_cast<int>(kindOf.kind));
        copy.CreateEmpty(kindOf);
        EXPECT_EQ(copy.Get().kind, kindOf.kind);
        EXPECT_NE(copy.Get().item, nullptr);
        EXPECT_NE(copy.Get().item, kindOf.item);
        // Unlike a copied segment, a newly created one names no track, even when the sample
        // reference did.
        EXPECT_EQ(copy.Get().parent, nullptr);
        EXPECT_EQ(copy.Get().CountPoints(), kindOf.kind == MetaItemKind::Point ? 1u : 0u);
    }
    // The loop ends with the point kind, so the copy holds a default point here.
    EXPECT_EQ(*copy.Get().GetPoint(), Waypoint());

    // The kind has to be read before the held element is released, because the argument is the
    // copy's own reference.
    copy.CreateEmpty(copy.Get()); // the kind may come from the held reference
    EXPECT_EQ(copy.Get().kind, MetaItemKind::Point);
    EXPECT_EQ(*copy.Get().GetPoint(), Waypoint());

    copy.CreateEmpty(MetaItem());
    EXPECT_TRUE(copy.Get().IsNone());
    EXPECT_EQ(copy.Get().item, nullptr);
}

TEST_F(MetaItemTest, CopyOfEmptyOrNullReferenceHoldsNoElement)
{
    // This address belongs to a local integer, so the copy must neither read it as an element nor
    // delete it.
    int unrelated = 0;
    MetaItemCopy fromNone(WithKind(0, &unrelated));
    EXPECT_TRUE(fromNone.Get().IsNone());
    EXPECT_EQ(fromNone.Get().item, nullptr);

    // An unknown kind gives no type to duplicate, so the pointer is dropped instead of carried
    // over.
    MetaItemCopy fromUnknown(WithKind(42, &unrelated));
    EXPECT_EQ(fromUnknown.Get().item, nullptr);

    // Here the kind survives and just the element is missing, so a null pointer check and IsNone
    // answer different questions.
    MetaItemCopy fromNull(MetaItem::OfRoute(nullptr));
    EXPECT_EQ(fromNull.Get().kind, MetaItemKind::Route);
    EXPECT_EQ(fromNull.Get().item, nullptr);
}

} // namespace
