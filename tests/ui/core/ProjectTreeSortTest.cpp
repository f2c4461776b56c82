// The sort of the project tree's route and track lists by a column: the
// quotient and comparison rules for missing values, stable order with ties,
// both directions, and the keys taken from real routes and tracks.
#include "support/geo/model/WayFixtures.h"
#include "geo/model/ProjectContent.h"
#include "ui/core/ProjectTreeSort.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace waytest;
using Order = std::vector<std::uint64_t>;

TEST(ProjectTreeSortTest, QuotientAndComparisonTreatMissingValues)
{
    struct Case {
        double a, b, quotient;
    } cases[] = {
        {0.0, 0.0, 0.0},          // nothing covered: 0, not missing
        {0.0, NoValue, 0.0},
        {NoValue, 10.0, NoValue}, // missing numerator
        {100.0, 0.0, NoValue},    // no time
        {100.0, NoValue, NoValue},
        {100.0, 4.0, 25.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SortQuotient(c.a, c.b), c.quotient) << c.a << " / " << c.b;

    EXPECT_EQ(CompareSortValues(NoValue, NoValue), 0);
    EXPECT_EQ(CompareSortValues(NoValue, -1e9), -1); // missing is below every value
    EXPECT_EQ(CompareSortValues(-1e9, NoValue), 1);
    EXPECT_EQ(CompareSortValues(1.0, 2.0), -1);
    EXPECT_EQ(CompareSortValues(2.0, 1.0), 1);
    EXPECT_EQ(CompareSortValues(0.0, 0.0), 0);
}

TEST(ProjectTreeSortTest, RecordsSortStablyInBothDirections)
{
    auto record = [](const wchar_t* name, std::uint64_t points, double time) {
        ProjectTreeSortRecord r;
        r.name = name;
        r.points = points;
        r.values.fill(0.0);
        r.values[1] = time;
        return r;
    };
    // Two missing times, and ties on the point count and the time.
    const std::vector<ProjectTreeSortRecord> records{record(L"b", 5, 60.0), record(L"a", 3, NoValue),
                                                     record(L"c", 5, 60.0), record(L"B", 3, NoValue),
                                                     record(L"a", 9, 30.0)};
    struct Case {
        std::uint32_t column;
        bool descending;
        Order order;
    } cases[] = {
        {ProjectTreeColumnId::Name, false, {3, 1, 4, 0, 2}},     // "B" < "a" by code units; ties stay
        {ProjectTreeColumnId::Name, true, {2, 0, 1, 4, 3}},
        {ProjectTreeColumnId::Points, false, {1, 3, 0, 2, 4}},
        {ProjectTreeColumnId::Points, true, {4, 0, 2, 1, 3}},
        {ProjectTreeColumnId::TotalTime, false, {1, 3, 4, 0, 2}}, // missing first
        {ProjectTreeColumnId::TotalTime, true, {0, 2, 4, 1, 3}},  // missing last
        {ProjectTreeColumnId::Comment, false, {0, 1, 2, 3, 4}},   // all equal: nothing moves
    };
    for (const Case& c : cases)
        EXPECT_EQ(SortProjectTreeRecords(records, c.column, c.descending), c.order)
            << "column " << c.column << (c.descending ? " descending" : " ascending");
}

TEST(ProjectTreeSortTest, TextOrderIsThatOfUtf16CodeUnits)
{
    // U+1F600 is stored as surrogates (0xD83D ...), which sort below U+FF21.
    EXPECT_TRUE(Utf16Less(L"\U0001F600", L"\uFF21"));
    EXPECT_FALSE(Utf16Less(L"\uFF21", L"\U0001F600"));
    EXPECT_TRUE(Utf16Less(L"\U0001F600", L"\U0001F601"));
    EXPECT_TRUE(Utf16Less(L"ab", L"abc"));
    EXPECT_FALSE(Utf16Less(L"ab", L"ab"));
}

TEST(ProjectTreeSortTest, KeysOfRoutesAndTracksFollowTheirSummaries)
{
    ProjectContent project;
    auto slow = std::make_unique<Route>(MakeWay({{0.0, T0}, {3000.0, T0 + 3600}})); // 3 km/h
    slow->name = L"slow";
    auto fast = std::make_unique<Route>(MakeWay({{0.0, T0}, {12000.0, T0 + 3600}})); // 12 km/h
    fast->name = L"fast";
    auto untimed = std::make_unique<Route>(MakeWay({{0.0}, {6000.0}}));
    untimed->name = L"untimed";
    project.routes.Append(std::move(slow));
    project.routes.Append(std::move(fast));
    project.routes.Append(std::move(untimed));

    ProjectTreeStatsOptions options;
    options.method = Sphere;
    const MetaItem list = MetaItem::RouteList(&project.routes);

    const ProjectTreeSortRecord fastKeys = MakeProjectTreeSortRecord(MetaItem::OfRoute(project.routes[1]), options);
    EXPECT_NEAR(fastKeys.values[0], 12000.0, 1e-6);
    EXPECT_EQ(fastKeys.values[1], 3600.0);
    EXPECT_NEAR(fastKeys.values[2], 12000.0 / 3600.0, 1e-9); // m/s, no unit factor
    EXPECT_NEAR(fastKeys.values[3], 0.3, 1e-9);              // s/m
    const ProjectTreeSortRecord untimedKeys =
        MakeProjectTreeSortRecord(MetaItem::OfRoute(project.routes[2]), options);
    EXPECT_EQ(untimedKeys.values[1], NoValue);
    EXPECT_EQ(untimedKeys.values[2], NoValue);
    EXPECT_EQ(untimedKeys.values[14], 0.0); // no heart beats: 0, not missing

    struct Case {
        std::uint32_t column;
        bool descending;
        Order order;
    } cases[] = {
        {ProjectTreeColumnId::TotalDistance, false, {0, 2, 1}},
        {ProjectTreeColumnId::TotalDistance, true, {1, 2, 0}},
        {ProjectTreeColumnId::TotalTime, false, {2, 0, 1}}, // untimed first, then a tie in order
        {ProjectTreeColumnId::TotalTime, true, {0, 1, 2}},
        {6, false, {2, 0, 1}},                              // speed in the second unit
        {7, false, {2, 1, 0}},                              // pace: fast before slow
        {ProjectTreeColumnId::Name, false, {1, 0, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SortProjectTreeList(list, options, c.column, c.descending), c.order) << "column " << c.column;

    // Tracks count the points of every segment.
    project.tracks.Append(std::make_unique<Track>(MakeWayTrack({{{0.0}, {10.0}}, {{20.0}}})));
    EXPECT_EQ(MakeProjectTreeSortRecord(MetaItem::OfTrack(project.tracks[0]), options).points, 3u);
    // Only the two lists sort.
    EXPECT_TRUE(SortProjectTreeList(MetaItem::WaypointList(&project.waypoints), options, 3, false).empty());
}

TEST(ProjectTreeSortTest, SortStateFlipsOnTheSameColumnOnly)
{
    ColumnSortState state;
    state.Select(0); // the first click on the initial column sorts descending
    EXPECT_EQ(state.columnId, 0u);
    EXPECT_TRUE(state.descending);
    state.Select(3);
    EXPECT_EQ(state.columnId, 3u);
    EXPECT_FALSE(state.descending);
    state.Select(3);
    EXPECT_TRUE(state.descending);
    state.Select(3);
    EXPECT_FALSE(state.descending);
}

} // namespace
