// The points list's header tools without a widget: the order of waypoints by
// a field (16-bit keys with their missing values, ties, fields that order
// nothing) and the search for the smallest and largest cell of a column.
#include "geo/model/Wpts.h"
#include "ui/core/PointRowOrder.h"
#include "ui/core/PtsFields.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Order = std::vector<std::uint64_t>;

int FieldOf(const wchar_t* id)
{
    for (int i = 0; i < PtsCells::FieldCount; ++i) {
        if (std::wstring(PtsCells::GetFieldIds()[i]) == id)
            return i;
    }
    ADD_FAILURE() << "no field";
    return -1;
}

TEST(PointRowOrderTest, WaypointsSortByTheirKeys)
{
    struct Values {
        const wchar_t* name;
        std::int16_t symbol;
        double elevation;
        std::int64_t time;
        std::int16_t cadence;
    } rows[] = {
        {L"b", 7, 300.0, 200, 80},
        {L"a", -1, NoValue, 0, -1}, // no symbol, no elevation, no time, no cadence
        {L"C", 2, 100.0, -5, 90},
        {L"a", 7, 100.0, 100, 0},
    };
    Wpts points;
    for (const Values& s : rows) {
        auto p = std::make_unique<Waypoint>();
        p->name = s.name;
        p->symbol = s.symbol;
        p->elevation = s.elevation;
        p->time = s.time;
        p->cadence = s.cadence;
        p->temperature = 20.0;
        points.Append(std::move(p));
    }
    struct Case {
        const wchar_t* field;
        bool descending;
        Order order;
    } cases[] = {
        {L"NO", false, {1, 2, 0, 3}}, // the symbol; -1 first, the tie 0/3 keeps its order
        {L"NO", true, {0, 3, 2, 1}},
        {L"NAME", false, {2, 1, 3, 0}},
        {L"NAME", true, {0, 1, 3, 2}},
        {L"ELEV", false, {1, 2, 3, 0}}, // the missing value is the smallest double
        {L"TIME", false, {2, 1, 3, 0}}, // a signed 64-bit number
        {L"RPM", false, {1, 3, 0, 2}},  // -1 (0xFFFF) before 0
        {L"TEMP", false, {0, 1, 2, 3}}, // orders nothing
        {L"TEMP", true, {0, 1, 2, 3}},
        {L"DIST_TOTAL", true, {0, 1, 2, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SortPointRows(points, FieldOf(c.field), c.descending), c.order)
            << std::string(c.field, c.field + wcslen(c.field)) << (c.descending ? " descending" : "");
}

TEST(PointRowOrderTest, ExtremeRowsFollowTheKindOfTheColumn)
{
    auto search = [](const wchar_t* field, std::vector<std::wstring> cells) {
        return FindPtsExtremeRows(FieldOf(field), cells.size(), [&](std::size_t row) { return cells[row]; });
    };
    struct Case {
        const wchar_t* field;
        std::vector<std::wstring> cells;
        std::ptrdiff_t smallest, largest;
    } cases[] = {
        {L"ELEV", {L"", L"12.5", L"-3.0", L"", L"12.5", L"-3"}, 2, 1}, // empty skipped; the first of equals wins
        {L"ELEV", {L"", L""}, -1, -1},
        {L"TEMP", {L"21°", L"4 x"}, 1, 0},                               // the leading number
        {L"AVR1_SPEED_2", {L"5.0", L"7.5", L"1.25"}, 2, 1},
        {L"TIME", {L"", L"12:00:00", L"09:30:00"}, 2, 1},               // texts, empty skipped
        {L"ELAPSED", {L"0:10:00.0", L"0:02:00.0"}, 1, 0},
        {L"NAME", {L"b", L"", L"a", L""}, 1, 0},                        // empty is the smallest
        {L"NO", {L"x", L"y", L"z"}, 0, 2},                               // first and last row
        {L"NO", {}, -1, -1},
    };
    for (const Case& c : cases) {
        const PtsExtremeRows found = search(c.field, c.cells);
        EXPECT_EQ(found.smallest, c.smallest) << std::string(c.field, c.field + wcslen(c.field));
        EXPECT_EQ(found.largest, c.largest) << std::string(c.field, c.field + wcslen(c.field));
    }
}

TEST(PointRowOrderTest, RepeatedSearchesAlternateBetweenSmallestAndLargest)
{
    const PtsExtremeRows rows{4, 9};
    std::ptrdiff_t anchor = -1;
    std::vector<std::ptrdiff_t> targets;
    for (int click = 0; click < 3; ++click) {
        anchor = ChooseExtremeTarget(rows, anchor);
        targets.push_back(anchor);
    }
    EXPECT_EQ(targets, (std::vector<std::ptrdiff_t>{4, 9, 4}));
    // One row is both: the second click finds nothing.
    EXPECT_EQ(ChooseExtremeTarget({3, 3}, 3), -1);
    EXPECT_EQ(ChooseExtremeTarget({-1, -1}, -1), -1);
}

} // namespace
