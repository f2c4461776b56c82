/*
 * Runs commands that cut a route or track into numbered parts, or turn points, routes and tracks
 * into one another, on a small project held by the fixture. A command goes through the processor;
 * names then show the order of the elements, stored addresses show whether the same objects came
 * back, and the view's recorder shows which hints were sent. Taking the hints also empties the
 * recorder, so a later comparison sees just what happened since. In the hint text 30 and 29 frame
 * a removal, 31 names inserted children and M closes a group, with the affected indices in braces.
 */
#include "app/core/CmdSplitConvert.h"

#include "support/app/core/StructureFixtures.h"

#include "app/core/CmdMacro.h"
#include "app/core/CmdProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace kvtest;

namespace {

class SplitConvertTest : public CommandTest {};

// Lists the point counts in list order, so a single comparison covers both how many routes there
// are and how the points were shared out.
std::vector<std::size_t> Sizes(const SmartArray<Route>& routes)
{
    std::vector<std::size_t> sizes;
    for (const Route* r : routes)
        sizes.push_back(r->size());
    return sizes;
}

} // namespace

// ---------------------------------------------------------------------------
// CmdMultiSplitItem

TEST_F(SplitConvertTest, SplittingA1200PointRouteAt500)
{
    // A neighbour on either side shows that the parts land exactly where the split route stood,
    // not at the end of the list.
    AddRoute(project, L"Before", {L"b"});
    Route* route = AddRoute(project, L"Tour", {});
    AddNumbered(*route, L"P", 1200);
    // The comment is expected to be dropped, while colour and visibility must pass to the parts.
    route->comment = L"not carried";
    route->colour = 0x123456;
    route->visible = 0;
    AddRoute(project, L"After", {L"a"});
    // Addresses rather than names are stored, because after Undo the former objects themselves
    // must be back and equal copies would not do.
    const auto routes = Objects(project.routes);
    const auto points = Objects(*route);

    // The numbers are the index in the list, the maximum per part and the wish to remove the
    // original. 1200 points at 500 give 500, 500 and 200.
    ASSERT_TRUE(Run(std::make_unique<CmdMultiSplitItem>(L"Split route", &view, Routes(), 1, 500, 1)));
    EXPECT_EQ(Names(project.routes), "Before Tour_1 Tour_2 Tour_3 After");
    EXPECT_EQ(Sizes(project.routes), (std::vector<std::size_t>{1, 500, 500, 200, 1}));
    for (std::size_t i = 1; i <= 3; ++i) {
        const Route& part = *project.routes[i];
        EXPECT_EQ(part.colour, 0x123456u);
        EXPECT_EQ(part.visible, 0);
        EXPECT_TRUE(part.comment.empty());
        // Consecutive, no point shared, copies.
        EXPECT_EQ(part[0]->name, L"P" + std::to_wstring((i - 1) * 500));
        // The original keeps its own points while it is out of the list; that is what lets Undo
        // return it whole.
        EXPECT_NE(part[0], points[(i - 1) * 500]);
    }
    EXPECT_EQ(project.routes[3]->back()->name, L"P1199");
    // The parts go in behind the original at 2 to 4 while it still stands at 1. Its removal then
    // moves them to 1 to 3.
    EXPECT_EQ(view.Take(), "31{2,3,4} M 30{1} 29{1} M");
    const auto parts = Objects(project.routes);

    ASSERT_TRUE(processor.Undo());
    EXPECT_FALSE(processor.CanUndo()) << "one undo step";
    EXPECT_EQ(Objects(project.routes), routes);
    EXPECT_EQ(Objects(*route), points);
    // Undo runs backwards: the original returns at 1 and pushes the parts to 2 to 4, from where
    // they are taken out.
    EXPECT_EQ(view.Take(), "31{1} M 30{2,3,4} 29{2,3,4} M");

    ASSERT_TRUE(processor.Redo());
    EXPECT_EQ(Objects(project.routes), parts) << "the same parts return";
}

TEST_F(SplitConvertTest, SplitWithoutRemovingKeepsTheElementInFront)
{
    Route* route = AddRoute(project, L"R", {});
    AddNumbered(*route, L"P", 12);
    // With 0 as the last argument the route stays at index 0, so one insertion is announced and no
    // removal. A maximum of 1 makes twelve parts, enough for suffixes of two digits.
    ASSERT_TRUE(Run(std::make_unique<CmdMultiSplitItem>(L"Split route", &view, Routes(), 0, 1, 0)));
    ASSERT_EQ(project.routes.size(), 13u);
    EXPECT_EQ(project.routes[0], route);
    EXPECT_EQ(project.routes[1]->name, L"R_01");
    EXPECT_EQ(project.routes[12]->name, L"R_12");
    EXPECT_EQ(view.Take(), "31{1,2,3,4,5,6,7,8,9,10,11,12} M");
    ASSERT_TRUE(processor.Undo());
    ASSERT_EQ(project.routes.size(), 1u);
    EXPECT_EQ(Names(*route), "P0 P1 P2 P3 P4 P5 P6 P7 P8 P9 P10 P11");
}

TEST_F(SplitConvertTest, SplitATrackAcrossItsSegments)
{
    // The track starts without segments so that two of 300 and 400 points can be added. A cut at
    // 500 then falls inside the second: part one takes a0 to a299 and b0 to b199, part two starts
    // at b200.
    Track* track = AddTrack(project, L"T", {});
    auto first = std::make_unique<TrkSeg>();
    AddNumbered(*first, L"a", 300);
    auto second = std::make_unique<TrkSeg>();
    AddNumbered(*second, L"b", 400);
    track->Append(std::move(first));
    track->Append(std::move(second));
    track->comment = L"c";
    track->lineType = 2;
    track->colour = 0x00FF00;
    const auto segments = Objects(*track);

    ASSERT_TRUE(Run(std::make_unique<CmdMultiSplitItem>(L"Split track", &view, Tracks(), 0, 500, 1)));
    ASSERT_EQ(Names(project.tracks), "T_1 T_2");
    const Track& one = *project.tracks[0];
    const Track& two = *project.tracks[1];
    // A part has a single segment; the old border between a299 and b0 is gone.
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(one[0]->size(), 500u);
    EXPECT_EQ(two[0]->size(), 200u);
    EXPECT_EQ((*one[0])[299]->name, L"a299");
    EXPECT_EQ((*one[0])[300]->name, L"b0");
    EXPECT_EQ((*two[0])[0]->name, L"b200");
    // Line type and comment stay behind, in contrast to the colour checked below.
    EXPECT_EQ(one.lineType, 0);
    EXPECT_TRUE(one.comment.empty());
    EXPECT_EQ(two.colour, 0x00FF00u);

    ASSERT_TRUE(processor.Undo());
    ASSERT_EQ(project.tracks.size(), 1u);
    EXPECT_EQ(project.tracks[0], track);
    EXPECT_EQ(Objects(*track), segments);
}

// Whether there is anything to split is known as soon as the command is built, since the undo mode
// is asked before any run.
TEST_F(SplitConvertTest, SplitWithNothingToDo)
{
    Route* route = AddRoute(project, L"R", {});
    AddNumbered(*route, L"P", 500);
    // Three points in two segments: a maximum of 3 is compared with the sum, so the track counts
    // as small enough.
    AddTrack(project, L"T", {{L"a", L"b"}, {L"c"}});

    struct Case {
        const char* what;
        MetaItem list;
        std::uint64_t index;
        std::uint64_t max;
    };
    const Case cases[] = {
        {"exactly the maximum", Routes(), 0, 500},
        {"maximum 0", Routes(), 0, 0},
        {"index beyond the list", Routes(), 4, 10},
        {"track points over all segments", Tracks(), 0, 3},
        {"another list", Waypoints(), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CmdMultiSplitItem cmd(L"Split", &view, c.list, c.index, c.max, 1);
        EXPECT_EQ(cmd.GetUndoMode(), Cmd::NothingToDo);
    }
    // A command with nothing to do still reports success, but leaves neither an undo step nor a
    // hint.
    EXPECT_TRUE(Run(std::make_unique<CmdMultiSplitItem>(L"Split", &view, Routes(), 0, 500, 1)));
    EXPECT_FALSE(processor.CanUndo());
    EXPECT_EQ(view.Take(), "");
    EXPECT_EQ(project.routes.size(), 1u);
}

// The expected width is that of the part count less one: 10 parts give one digit, 100 give two and
// 101 give three. A longer number is not cut, so the last of 10 parts is _10.
TEST(MultiSplitSuffix, WidthFollowsThePartCount)
{
    struct Case {
        std::uint64_t number;
        std::uint64_t parts;
        const wchar_t* suffix;
    };
    const Case cases[] = {
        {1, 3, L"_1"},    {3, 3, L"_3"},     {1, 12, L"_01"},    {12, 12, L"_12"}, {1, 10, L"_1"},
        {10, 10, L"_10"}, {5, 100, L"_05"},  {100, 100, L"_100"}, {7, 101, L"_007"}, {1, 2, L"_1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CmdMultiSplitItem::PartSuffix(c.number, c.parts), c.suffix) << c.number << "/" << c.parts;
}

// The macro takes the higher index first. Splitting A first would turn it into two routes and move
// B from index 1 to 2, so the second command would hit the wrong element.
TEST_F(SplitConvertTest, SplittingSeveralElementsFromTheBack)
{
    Route* r0 = AddRoute(project, L"A", {});
    AddNumbered(*r0, L"a", 3);
    Route* r1 = AddRoute(project, L"B", {});
    AddNumbered(*r1, L"b", 4);
    auto macro = std::make_unique<CmdMacro>(L"Split route");
    macro->Add(std::make_unique<CmdMultiSplitItem>(EmptyCmdName(), &view, Routes(), 1, 2, 1));
    macro->Add(std::make_unique<CmdMultiSplitItem>(EmptyCmdName(), &view, Routes(), 0, 2, 1));
    ASSERT_TRUE(Run(std::move(macro)));
    EXPECT_EQ(Names(project.routes), "A_1 A_2 B_1 B_2");
    ASSERT_TRUE(processor.Undo());
    EXPECT_EQ(Objects(project.routes), (std::vector<const void*>{r0, r1}));
}

// ---------------------------------------------------------------------------
// CmdConvert

TEST_F(SplitConvertTest, TracksBecomeRoutesWithoutTrackMeasurements)
{
    AddRoute(project, L"Existing", {L"e"});
    // Two segments in the source, so that the points must be joined into one list, a b c.
    Track* t0 = AddTrack(project, L"T0", {{L"a", L"b"}, {L"c"}});
    AddTrack(project, L"Keep", {{L"k"}});
    AddTrack(project, L"T2", {{L"d"}});
    t0->comment = L"comment";
    t0->colour = 0x0000FF;
    // This refers to the track's own point and is read again after Undo, to show that resetting
    // fields touched the copy alone.
    Waypoint& a = *(*(*t0)[0])[0];
    a.heartRate = 140;
    a.cadence = 90;
    a.power = 250;
    a.temperature = 21.5;
    a.time = 1700000000;
    a.elevation = 512.0;
    a.symbol = 3;
    const auto tracks = Objects(project.tracks);

    // Target list comes first, then source list, the chosen children and whether to remove them.
    // Index 1 is left out, so Keep must stay.
    ASSERT_TRUE(
        Run(std::make_unique<CmdConvert>(L"Convert to Route", &view, Routes(), Tracks(), IndexSet{0, 2}, true)));
    EXPECT_EQ(Names(project.routes), "Existing T0 T2");
    EXPECT_EQ(Names(project.tracks), "Keep");
    const Route& route = *project.routes[1];
    EXPECT_EQ(Names(route), "a b c");
    EXPECT_EQ(route.comment, L"comment");
    EXPECT_EQ(route.colour, 0x0000FFu);
    const Waypoint& p = *route[0];
    // The value for an absent measurement differs by field: 0 for the heart rate, -1 for cadence
    // and power.
    EXPECT_EQ(p.heartRate, 0);
    EXPECT_EQ(p.cadence, -1);
    EXPECT_EQ(p.power, -1);
    EXPECT_FALSE(p.HasTemperature());
    EXPECT_EQ(p.time, 1700000000);
    EXPECT_EQ(p.elevation, 512.0);
    EXPECT_EQ(p.symbol, 3);
    EXPECT_EQ(Names(*project.routes[2]), "d");
    // The tracks leave under their old indices 0 and 2, then the routes are appended behind
    // Existing at 1 and 2.
    EXPECT_EQ(view.Take(), "30{0,2} 29{0,2} M 31{1,2} M");
    const auto converted = Objects(project.routes);

    ASSERT_TRUE(processor.Undo());
    EXPECT_FALSE(processor.CanUndo()) << "one undo step";
    EXPECT_EQ(Objects(project.tracks), tracks);
    EXPECT_EQ(Names(project.routes), "Existing");
    EXPECT_EQ(a.heartRate, 140) << "the track itself is untouched";
    EXPECT_EQ(view.Take(), "30{1,2} 29{1,2} M 31{0,2} M");

    ASSERT_TRUE(processor.Redo());
    EXPECT_EQ(Objects(project.routes), converted);
    EXPECT_EQ(project.tracks[0], tracks[1]);
}

TEST_F(SplitConvertTest, RoutesBecomeTracks)
{
    Route* route = AddRoute(project, L"R", {L"a", L"b"});
    route->comment = L"rc";
    route->colour = 0x00FF00;
    // With false the source list is not touched, so the sole announcement is the insertion of the
    // track.
    ASSERT_TRUE(Run(std::make_unique<CmdConvert>(L"Convert to Track", &view, Tracks(), Routes(), IndexSet{0}, false)));
    ASSERT_EQ(project.tracks.size(), 1u);
    const Track& track = *project.tracks[0];
    EXPECT_EQ(track.name, L"R");
    EXPECT_EQ(track.comment, L"rc");
    EXPECT_EQ(track.colour, 0x00FF00u);
    EXPECT_EQ(Segments(track), "(a b)");
    EXPECT_EQ(project.routes[0], route) << "without removing, the route stays";
    EXPECT_EQ(view.Take(), "31{0} M");
    ASSERT_TRUE(processor.Undo());
    EXPECT_TRUE(project.tracks.empty());
}

// Chosen points are gathered into one new element called FromWpts, whereas chosen routes or tracks
// are converted one by one.
TEST_F(SplitConvertTest, ChosenPointsBecomeOneElementFromWpts)
{
    AddPoints(project.waypoints, {L"w0", L"w1", L"w2", L"w3"});
    project.waypoints[1]->heartRate = 120;
    const auto waypoints = Objects(project.waypoints);
    ASSERT_TRUE(
        Run(std::make_unique<CmdConvert>(L"Convert to Track", &view, Tracks(), Waypoints(), IndexSet{0, 1, 3}, false)));
    ASSERT_EQ(Names(project.tracks), "FromWpts");
    EXPECT_EQ(Segments(*project.tracks[0]), "(w0 w1 w3)");
    EXPECT_EQ((*(*project.tracks[0])[0])[1]->heartRate, 120) << "points keep every field";
    EXPECT_EQ(Objects(project.waypoints), waypoints);

    // The points of a route, removed from it.
    Route* route = AddRoute(project, L"R", {L"a", L"b", L"c"});
    // The set is written as 2, 0, but the points come out as a, c: the order in the source
    // decides.
    ASSERT_TRUE(Run(std::make_unique<CmdConvert>(L"Convert to Route", &view, Routes(), MetaItem::OfRoute(route),
                                                 IndexSet{2, 0}, true)));
    EXPECT_EQ(Names(project.routes), "R FromWpts");
    EXPECT_EQ(Names(*project.routes[1]), "a c");
    EXPECT_EQ(Names(*route), "b");
    ASSERT_TRUE(processor.Undo());
    EXPECT_EQ(Names(*route), "a b c");
    EXPECT_EQ(Names(project.routes), "R");
}

TEST_F(SplitConvertTest, ConvertingAllPointsOfASegmentRemovesTheSegmentInTheSameStep)
{
    Track* track = AddTrack(project, L"T", {{L"a", L"b"}, {L"c"}});
    TrkSeg* first = (*track)[0];
    const auto points = Objects(*first);
    // The segment is named together with its track, because the emptied segment has to be taken
    // out of that track.
    ASSERT_TRUE(Run(std::make_unique<CmdConvert>(L"Convert to Route", &view, Routes(),
                                                 MetaItem::TrackSegment(first, track), IndexSet{0, 1}, true)));
    EXPECT_EQ(Segments(*track), "(c)");
    EXPECT_EQ(Names(*project.routes[0]), "a b");
    // Three groups: the points leave the segment, the segment leaves the track, and the new route
    // enters the list.
    EXPECT_EQ(view.Take(), "30{0,1} 29{0,1} M 30{0} 29{0} M 31{0} M");
    ASSERT_TRUE(processor.Undo());
    EXPECT_EQ((*track)[0], first);
    EXPECT_EQ(Objects(*first), points);
    EXPECT_TRUE(project.routes.empty());
}

// Two outcomes are kept apart: nothing to do, which succeeds silently, and a refusal, which fails
// and leaves the command with the processor.
TEST_F(SplitConvertTest, ConvertThatCannotRun)
{
    Track* track = AddTrack(project, L"T", {{L"a"}, {L"b"}});
    AddRoute(project, L"R", {L"x"});

    // The source is of the target's kind, or nothing is chosen: dropped unexecuted.
    auto same = std::make_unique<CmdConvert>(L"Convert", &view, Routes(), Routes(), IndexSet{0}, true);
    EXPECT_EQ(same->GetUndoMode(), Cmd::NothingToDo);
    EXPECT_TRUE(Run(std::move(same)));
    CmdConvert nothing(L"Convert", &view, Tracks(), Routes(), IndexSet{}, true);
    EXPECT_EQ(nothing.GetUndoMode(), Cmd::NothingToDo);

    // Segments of a track, or an index that names no child: fails, nothing changes.
    const auto segments = Objects(*track);
    EXPECT_FALSE(Run(std::make_unique<CmdConvert>(L"Convert to Route", &view, Routes(), MetaItem::OfTrack(track),
                                                  IndexSet{0}, true)));
    ASSERT_NE(processor.GetFailedCmd(), nullptr);
    EXPECT_EQ(processor.GetFailedCmd()->GetName(), L"Convert to Route");
    // Index 0 does exist, but 1 names no route; one bad index refuses the whole set.
    EXPECT_FALSE(
        Run(std::make_unique<CmdConvert>(L"Convert to Track", &view, Tracks(), Routes(), IndexSet{0, 1}, true)));
    EXPECT_EQ(Objects(*track), segments);
    EXPECT_EQ(Names(project.routes), "R");
    EXPECT_EQ(Names(project.tracks), "T");
    // Not even the hint before a removal was sent, so the refusal comes ahead of the first change.
    EXPECT_EQ(view.Take(), "");
    EXPECT_FALSE(processor.CanUndo());
}
