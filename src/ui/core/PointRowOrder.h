#pragma once

// The header tools of the points list without any widget: the order of the
// waypoint list by a field (a plain header click) and the search of the rows
// with the smallest and the largest value of a column (Ctrl + header click).

#include "geo/model/Wpts.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Whether the field orders points at all: "NO" (the symbol), "NAME", "CMNT",
// "LAT", "LON", "ELEV", "TIME", "BPM", "RPM" and "WATT". Every other field
// keeps the order as it is.
bool IsPointOrderField(int fieldId);

// Whether x goes before y when sorting by the field: texts by UTF-16 code
// units, coordinates and elevation numerically, the time as a signed 64-bit
// number, symbol, heart rate, cadence and power as signed 16-bit numbers (so
// the missing values -1 and 0xFFFF come first ascending).
bool PointRowBefore(const Waypoint& x, const Waypoint& y, int fieldId, bool descending);

// The new order of the points (the i-th is the index of the point that goes
// to place i), sorted stably by the field.
std::vector<std::uint64_t> SortPointRows(const Wpts& points, int fieldId, bool descending);

// How the cells of a field compare when the extremes are searched.
enum class PtsExtremeKind {
    None,          // the field has no extremes
    RowNumber,     // "NO": the first and the last row
    Number,        // the cell's leading number; empty cells are skipped
    Text,          // code units; empty cells are skipped (times, durations, paces)
    TextWithEmpty, // code units; an empty cell is the smallest ("NAME", "CMNT")
};

PtsExtremeKind GetPtsExtremeKind(int fieldId);

// The first row with the smallest and the first with the largest cell; -1
// where there is none.
struct PtsExtremeRows {
    std::ptrdiff_t smallest = -1;
    std::ptrdiff_t largest = -1;
};

// Searches the rows 0 .. rows-1 of the field, reading each cell's text with cell.
PtsExtremeRows FindPtsExtremeRows(int fieldId, std::size_t rows,
                                  const std::function<std::wstring(std::size_t row)>& cell);

// The row a Ctrl + header click selects: the smallest, unless there is none or
// it is the anchor already; then the largest on the same terms; else -1.
std::ptrdiff_t ChooseExtremeTarget(const PtsExtremeRows& extremes, std::ptrdiff_t anchor);
