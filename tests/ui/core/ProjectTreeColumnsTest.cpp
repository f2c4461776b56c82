// The cells of the project tree where values are missing or cannot be given,
// and the column layout read back from its three profile values.
#include "support/geo/model/WayFixtures.h"
#include "geo/model/WaySummaryCache.h"
#include "ui/core/ProjectTreeColumns.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace waytest;

// Checks how rows of the project tree are computed from ways and lists, how their cells are
// written, and how a stored column layout is read. ComputeProjectTreeRow fills a ProjectTreeRow
// from a MetaItem, directly or through a WaySummaryCache, and FormatProjectTreeCell turns one
// column of that row into text with the table of a unit system. An empty cell stands for a value
// that is missing or cannot be given. The cache tests compare rows with and without the cache, so
// the direct computation is the reference. A way changed in place must be forgotten by the cache
// before its row is computed again.
ProjectTreeStatsOptions SphereOptions()
{
    ProjectTreeStatsOptions options;
    options.method = Sphere;
    return options;
}

// The cells of a row for the given ids, metric.
std::map<unsigned, std::wstring> Cells(const ProjectTreeRow& row, std::initializer_list<unsigned> ids)
{
    std::map<unsigned, std::wstring> cells;
    // The column id serves as the key, so the result does not depend on the order of the ids and
    // can be compared with an expected map in one step.
    for (unsigned id : ids)
        cells[id] = FormatProjectTreeCell(GetProjectTreeColumns(0), id, row);
    return cells;
}

TEST(ProjectTreeCells, MissingTimesAndZeroDistancesGiveEmptyCells)
{
    // A route without times; one point with a time (a time of 0 s, no distance);
    // a track whose points have times but stand still.
    Route untimed = MakeWay({{0.0, 0, 100.0}, {2000.0, 0, 130.0}});
    // With only one point, the time from first to last is 0 s, which is a known value and is shown
    // as 00:00:00.0. A route without times leaves the same cell empty.
    Route single = MakeWay({{0.0, T0}});
    // Both points lie at 0.0 m but 60 s apart. The speed is 0 / 60 and can be shown as 0.0,
    // whereas a pace would divide by the distance of 0 and stays empty. None of the 60 s counts as
    // moving, so column 18 shows zero time.
    Track standing = MakeWayTrack({{{0.0, T0, NoValue, 100}, {0.0, T0 + 60, NoValue, 100}}});

    struct Case {
        const char* what;
        MetaItem item;
        // Only the columns listed here are compared; a column left out of the map is not checked
        // for that case.
        std::map<unsigned, std::wstring> expected;
    };
    // The items are made from the addresses of the ways above, so those ways have to stay alive
    // until the last case has run.
    const std::vector<Case> cases = {
        {"no times: distance and ascent, no time, speed or pace", MetaItem::OfRoute(&untimed),
         {{3, L"2.000"}, {4, L""}, {5, L""}, {6, L""}, {7, L""}, {8, L""}, {9, L"30"}, {10, L"0"},
          {11, L"0.000"}, {12, L""}, {18, L""}, {23, L""}, {24, L""}, {25, L""}}},
        {"one timed point: a time of 0, no speed, no pace", MetaItem::OfRoute(&single),
         {{3, L"0.000"}, {4, L"00:00:00.0"}, {5, L""}, {6, L""}, {7, L""}, {8, L""}, {9, L""}, {10, L""}}},
        {"standing still: time and heart rate, no pace, speed 0", MetaItem::OfTrack(&standing),
         {{3, L"0.000"}, {4, L"00:01:00.0"}, {5, L"0.0"}, {7, L""}, {18, L"00:00:00.0"}, {19, L""},
          {21, L""}, {23, L"100"}, {24, L""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with a fresh row, so no value of the case before can end up in its
        // cells.
        ProjectTreeRow row;
        ASSERT_TRUE(ComputeProjectTreeRow(c.item, SphereOptions(), row));
        for (const auto& [id, text] : c.expected)
            EXPECT_EQ(FormatProjectTreeCell(GetProjectTreeColumns(0), id, row), text) << "column " << id;
    }
}

TEST(ProjectTreeCells, ListRowsSumTheirMembersWithoutSpeedOrPace)
{
    SmartArray<Route> routes;
    routes.Append(std::make_unique<Route>(MakeWay({{0.0, T0, 100.0}, {1000.0, T0 + 100, 150.0}})));
    // The second route starts lower: that drop between members is not descent.
    routes.Append(std::make_unique<Route>(MakeWay({{0.0, T0, 20.0}, {3000.0, T0 + 300, 40.0}})));
    ProjectTreeRow row;
    ASSERT_TRUE(ComputeProjectTreeRow(MetaItem::RouteList(&routes), SphereOptions(), row));
    // Distance and time add up over both routes: 1000 + 3000 m give 4.000 km and 100 + 300 s give
    // 00:06:40.0. The ascent is 50 + 20 = 70; walking on from 150 m to the second route's 20 m
    // would have added a descent of 130 where 0 is expected. Speed and pace stay empty although
    // distance and time are both known.
    EXPECT_EQ(Cells(row, {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 16, 18, 19, 22}),
              (std::map<unsigned, std::wstring>{{0, L"Routes (2)"},
                                                {2, L"4"},
                                                {3, L"4.000"},
                                                {4, L"00:06:40.0"},
                                                {5, L""},
                                                {6, L""},
                                                {7, L""},
                                                {8, L""},
                                                {9, L"70"},
                                                {10, L"0"},
                                                {12, L"00:06:40.0"},
                                                {13, L""},
                                                {16, L""},
                                                {18, L"00:06:40.0"},
                                                {19, L""},
                                                {22, L""}}));
}

TEST(ProjectTreeCells, NeverShowsNanOrInfinity)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        double distance;
        double time;
    };
    // The first three cases put in a value that is already not finite or not a number. The last
    // two start from finite numbers whose quotient, 1e308 / 1e-308, is too large for a double, so
    // checking only the inputs of the division would miss them.
    const Case cases[] = {
        {"infinite distance", inf, 100.0},
        {"NaN distance", nan, 100.0},
        {"NaN time", 1000.0, nan},
        {"a time so short that the speed overflows", 1e308, 1e-308},
        {"a distance so short that the pace overflows", 1e-308, 1e308},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProjectTreeRow row;
        // The row is filled by hand, because ways cannot easily yield such numbers. Both flags are
        // set so that the cells are really computed and do not stay empty merely for lack of
        // statistics.
        row.statistics = row.speedAndPace = true;
        // Total, traced and moving values get the same numbers, so each group of distance, speed
        // and pace columns meets the bad value.
        row.summary.totalDistance = row.summary.segmentDistance = row.summary.movingDistance = c.distance;
        row.summary.totalTime = row.summary.segmentTime = row.summary.movingTime = c.time;
        // The heart rate is a quotient as well, beats over time, and can overflow or become NaN in
        // the same way as a speed.
        row.summary.heartBeats = c.distance;
        row.summary.heartBeatTime = c.time;
        row.ascent = c.distance;
        // Both systems are run because the imperial cells use other units and so other arithmetic
        // before the text is written.
        for (int system : {0, 1}) {
            for (unsigned id = 0; id < ProjectTreeColumnCount; ++id) {
                const std::wstring text = FormatProjectTreeCell(GetProjectTreeColumns(system), id, row);
                EXPECT_EQ(text.find(L"nan"), std::wstring::npos) << id;
                EXPECT_EQ(text.find(L"inf"), std::wstring::npos) << id;
                EXPECT_EQ(text.find(L"--"), std::wstring::npos) << id;
            }
        }
    }
}

TEST(ProjectTreeCells, WaypointListShowsOnlyNameAndCount)
{
    Wpts points;
    // The points have times, elevations and heart rates, so the empty cells below come from the
    // kind of the row and not from missing data.
    AddWayPoints(points, {{0.0, T0, 10.0, 90}, {500.0, T0 + 50, 20.0, 90}});
    ProjectTreeRow row;
    ASSERT_TRUE(ComputeProjectTreeRow(MetaItem::WaypointList(&points), SphereOptions(), row));
    for (unsigned id = 0; id < ProjectTreeColumnCount; ++id) {
        const std::wstring expected = id == 0 ? L"Waypoints" : id == 2 ? L"2" : L"";
        EXPECT_EQ(FormatProjectTreeCell(GetProjectTreeColumns(0), id, row), expected) << id;
    }
    // Kinds without a row of statistics are refused.
    ProjectContent project;
    // A refusal is reported only by the return value. The row passed in still comes from the
    // waypoint list, and nothing is checked about its content afterwards.
    EXPECT_FALSE(ComputeProjectTreeRow(MetaItem::Project(&project), SphereOptions(), row));
    EXPECT_FALSE(ComputeProjectTreeRow(MetaItem(), SphereOptions(), row));
}

TEST(ProjectTreeLayoutTest, StoredLayoutIsUsedOnlyWhenComplete)
{
    const ProjectTreeLayout defaults = DefaultProjectTreeLayout();
    // The defaults are pinned first, since the refused cases below are compared with this object
    // and would otherwise accept any default layout.
    ASSERT_EQ(defaults.ids, (std::vector<std::uint32_t>{0, 2, 3, 9, 4}));
    ASSERT_EQ(defaults.widths, (std::vector<int>{100, 100, 100, 100, 100}));
    ASSERT_TRUE(defaults.autoSize);

    struct Case {
        const char* what;
        // The count decides how many entries of both lists are read: with 2, the lists 50,60,70
        // and 0,3,4 give widths 50,60 and ids 0,3. It has to lie between 1 and 26, and each list
        // must supply at least that many values.
        int len;
        std::wstring pos;
        std::wstring idx;
        bool stored; // else the defaults
        std::vector<std::uint32_t> ids;
        std::vector<int> widths;
    };
    const std::vector<Case> cases = {
        {"three columns", 3, L"120,80,95", L"0,23,1", true, {0, 23, 1}, {120, 80, 95}},
        {"all 26", 26, L"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26",
         L"0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25", true,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26}},
        {"extra values are ignored", 2, L"50,60,70", L"0,3,4", true, {0, 3}, {50, 60}},
        {"an id above 25 is kept for the view to replace", 2, L"50,60", L"0,30", true, {0, 30}, {50, 60}},
        {"first id not Name", 3, L"120,80,95", L"5,0,1", false, {}, {}},
        {"fewer ids than the count", 3, L"120,80,95", L"0,23", false, {}, {}},
        {"fewer widths than the count", 3, L"120,80", L"0,23,1", false, {}, {}},
        {"unparsable width", 2, L"abc,80", L"0,3", false, {}, {}},
        {"nothing stored", 26, L"", L"", false, {}, {}},
        {"count 0", 0, L"", L"", false, {}, {}},
        {"count 27", 27, L"", L"", false, {}, {}},
        {"negative count", -1, L"100", L"0", false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProjectTreeLayout layout = ParseProjectTreeLayout(c.len, c.pos, c.idx);
        if (c.stored) {
            EXPECT_EQ(layout.ids, c.ids);
            EXPECT_EQ(layout.widths, c.widths);
            // A stored layout brings its own widths, so automatic sizing is off; it is on only
            // together with the defaults.
            EXPECT_FALSE(layout.autoSize);
        } else {
            // A refusal discards everything: with ids 5,0,1 the widths 120,80,95 are readable but
            // are dropped too, so ids and widths cannot come from different sources.
            EXPECT_EQ(layout.ids, defaults.ids);
            EXPECT_EQ(layout.widths, defaults.widths);
            EXPECT_TRUE(layout.autoSize);
        }
    }
}

TEST(ProjectTreeColumnTables, TitlesDifferOnlyInTheirUnits)
{
    const ProjectTreeColumnTable& metric = GetProjectTreeColumns(0);
    const ProjectTreeColumnTable& imperial = GetProjectTreeColumns(1);
    // As with the graph types, an unknown system number gets the metric table itself, not a copy
    // of it.
    EXPECT_EQ(&GetProjectTreeColumns(2), &metric);
    const std::pair<unsigned, const wchar_t*> imperialTitles[] = {
        {3, L"Total[mi]"},          {5, L"Total Speed[mi/h]"},  {6, L"Total Speed[yd/s]"},
        {7, L"Total Pace(100yd)"},  {8, L"Total Pace(1mi)"},    {9, L"Total Ascent[ft]"},
        {10, L"Total Descent[ft]"}, {11, L"Traced[mi]"},        {16, L"Traced Pace(1mi)"},
        {17, L"Moving[mi]"},        {20, L"Moving Speed[yd/s]"}, {23, L"Avr.Heart Rate[BPM]"},
    };
    for (const auto& [id, title] : imperialTitles)
        EXPECT_STREQ(imperial[id].title, title) << id;
    EXPECT_STREQ(metric[3].title, L"Total[km]");
    EXPECT_STREQ(metric[22].title, L"Moving Pace(1km)");
    EXPECT_STREQ(metric[25].title, L"Avr.Power[W]");
}

} // namespace

namespace {

// Every number of a row, bit for bit.
bool SameRow(const ProjectTreeRow& a, const ProjectTreeRow& b)
{
    auto bits = [](const ProjectTreeRow& r) {
        const WaySummary& s = r.summary;
        // Counts are cast to double so that one vector holds the whole row. A number added to
        // WaySummary or to the row has to be added here as well, or a difference in it goes
        // unnoticed.
        return std::vector<double>{s.totalDistance, s.totalTime,  s.segmentDistance, s.segmentTime,
                                   s.movingDistance, s.movingTime, s.heartBeats,     s.heartBeatTime,
                                   s.revolutions,   s.revolutionTime, s.energy,     s.energyTime,
                                   r.ascent,        r.descent,    static_cast<double>(r.points)};
    };
    const std::vector<double> x = bits(a);
    const std::vector<double> y = bits(b);
    // Comparing bytes is stricter than == for 0.0 against -0.0, and it lets a NaN equal a NaN of
    // the same bits. The sizes are tested first so that memcmp cannot read past the shorter
    // vector.
    return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size() * sizeof(double)) == 0;
}

TEST(ProjectTreeCells, KeptSummariesGiveTheSameRowsAndFollowChanges)
{
    // A track of three segments (one empty, one whose times go backwards) and a route.
    SmartArray<Track> tracks;
    tracks.Append(std::make_unique<Track>(MakeWayTrack({{{0.0, T0, 100.0, 120}, {800.0, T0 + 200, 130.0, 130}},
                                                        {},
                                                        {{1500.0, T0 + 400, 90.0}, {2500.0, T0 + 300, 80.0},
                                                         {2600.0, T0 + 900, 85.0}}})));
    SmartArray<Route> routes;
    routes.Append(std::make_unique<Route>(MakeWay({{0.0, T0, 10.0}, {1200.0, T0 + 600, 40.0}})));
    Track& track = *tracks[0];
    // The rows overlap on purpose: the track list, the track and its segments all rest on the same
    // segments, and the route list on the same route. That makes them share summaries in the
    // cache.
    const std::vector<MetaItem> rows = {MetaItem::TrackList(&tracks), MetaItem::OfTrack(&track),
                                        MetaItem::TrackSegment(track[0], &track),
                                        MetaItem::TrackSegment(track[2], &track), MetaItem::RouteList(&routes),
                                        MetaItem::OfRoute(routes[0])};
    WaySummaryCache cache;
    // Each row is computed twice, without and with the cache, and must agree to the last bit. The
    // cache is a parameter so that the deferred one at the end goes through the same check.
    auto checkWith = [&](WaySummaryCache& kept, const char* when) {
        SCOPED_TRACE(when);
        for (const MetaItem& item : rows) {
            ProjectTreeRow direct;
            ProjectTreeRow row;
            ASSERT_TRUE(ComputeProjectTreeRow(item, ProjectTreeStatsOptions(), direct));
            ASSERT_TRUE(ComputeProjectTreeRow(item, ProjectTreeStatsOptions(), row, &kept));
            EXPECT_TRUE(SameRow(direct, row)) << "kind " << static_cast<int>(item.kind);
        }
    };
    auto check = [&](const char* when) { checkWith(cache, when); };
    check("first");
    // Six rows need only three entries, because summaries are kept per way and not per row. The
    // empty segment adds none.
    EXPECT_EQ(cache.size(), 3u); // the two segments with points and the route, each once
    check("again, from the cache");

    // A point appended is seen without being told; one moved in place once told.
    track[0]->Append(new Waypoint(*track[0]->back()));
    // The copied point is moved before the cache is asked again, so this change is covered by the
    // append and needs no Forget.
    track[0]->back()->lat += 0.01;
    check("appended");
    (*track[2])[1]->lat += 0.02;
    // Moving a point leaves the number of points as it was, so the cache has to be told. Forget
    // comes after the move and before the next computation; without it the old summary could be
    // used again.
    cache.Forget(track[2]);
    check("moved and forgotten");

    // Another method or moving-speed limit is another summary.
    ProjectTreeStatsOptions sphere;
    // The cache still holds summaries of the same segments made with the default options. A lookup
    // that ignored method or speed limit would return those and the rows would differ.
    sphere.method = Sphere;
    sphere.movingSpeedLimit = 5.0;
    ProjectTreeRow direct;
    ProjectTreeRow kept;
    ASSERT_TRUE(ComputeProjectTreeRow(MetaItem::OfTrack(&track), sphere, direct));
    ASSERT_TRUE(ComputeProjectTreeRow(MetaItem::OfTrack(&track), sphere, kept, &cache));
    EXPECT_TRUE(SameRow(direct, kept));

    // Left to the worker, every row waits without statistics (its ascent
    // cell empty too); once the summaries are delivered the rows are the
    // direct ones again, ascent and descent included.
    WaySummaryCache deferred;
    deferred.SetDeferFrom(1);
    for (const MetaItem& item : rows) {
        ProjectTreeRow waiting;
        // Waiting is not a failure: the call returns true and the row is usable, but its
        // statistics flag is false until the summaries have been delivered.
        ASSERT_TRUE(ComputeProjectTreeRow(item, ProjectTreeStatsOptions(), waiting, &deferred));
        EXPECT_FALSE(waiting.statistics) << "kind " << static_cast<int>(item.kind);
        EXPECT_EQ(FormatProjectTreeCell(GetProjectTreeColumns(0), ProjectTreeColumnId::TotalAscent, waiting), L"");
    }
    for (const WaySummaryCache::Request& request : deferred.TakeRequests()) {
        WaySummary summary;
        // The summary must be computed with the limit and method carried by the request, since the
        // later lookup is made with the same options. The ticket then tells the cache which
        // request the result answers.
        request.way->ComputeSummary(summary, request.movingSpeedLimit, request.method);
        deferred.Deliver(request.ticket, summary);
    }
    // Every request taken has been answered, so nothing may be left waiting. The check after it
    // then compares the delivered summaries with direct ones for all six rows.
    EXPECT_FALSE(deferred.IsWaiting());
    checkWith(deferred, "delivered");
}

} // namespace
