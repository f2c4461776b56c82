#pragma once

// The column-header sort of the project tree's route and track lists, without
// any widget: one record of sort keys per route or track, the comparison of
// two records by a column, and the stable permutation the document reorders
// the list by.

#include "geo/model/MetaItem.h"
#include "ui/core/ProjectTreeColumns.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Whether a comes before b in the order of their UTF-16 code units (text
// beyond U+FFFF sorts as its surrogates, below U+E000).
bool Utf16Less(const std::wstring& a, const std::wstring& b);

// The quotient of the sort keys: 0 when a is 0; NoValue when a is NoValue or b
// is 0 or NoValue; a / b otherwise. No unit factor is applied.
double SortQuotient(double a, double b);

// -1, 0 or +1; a missing value (NoValue) is smaller than every other value.
int CompareSortValues(double x, double y);

// The sort keys of one route or track.
struct ProjectTreeSortRecord {
    std::wstring name;
    std::wstring comment;
    std::uint64_t points = 0; // a track counts the points of all its segments
    // Total distance, time, speed, pace; ascent, descent; traced distance,
    // time, speed, pace; moving distance, time, speed, pace; average heart
    // rate, cadence and power. NoValue where a value is missing.
    std::array<double, 17> values{};
};

// The keys of a route or a track (any other item gives the empty record).
ProjectTreeSortRecord MakeProjectTreeSortRecord(const MetaItem& item, const ProjectTreeStatsOptions& options);

// Whether a goes before b when sorting by the column (0 to 25).
bool ProjectTreeSortBefore(const ProjectTreeSortRecord& a, const ProjectTreeSortRecord& b, std::uint32_t column,
                           bool descending);

// The new order of the records: the i-th is the index of the record that
// goes to place i. Stable: equal records keep their order.
std::vector<std::uint64_t> SortProjectTreeRecords(const std::vector<ProjectTreeSortRecord>& records,
                                                  std::uint32_t column, bool descending);

// The permutation that sorts the routes of a route list or the tracks of a
// track list by the column; empty for any other item.
std::vector<std::uint64_t> SortProjectTreeList(const MetaItem& list, const ProjectTreeStatsOptions& options,
                                               std::uint32_t column, bool descending);
