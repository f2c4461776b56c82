/*
 * Turns the routes or tracks of one list into sort keys and returns the order in which a chosen
 * column puts them. SortProjectTreeList builds one record per item, and SortProjectTreeRecords
 * sorts indices into those records with ProjectTreeSortBefore, so the list itself stays as it is.
 * The slot numbers written by MakeProjectTreeSortRecord and those read through ValueIndex must
 * agree; nothing but the numbers ties them together.
 */
#include "ui/core/ProjectTreeSort.h"

#include "geo/model/Route.h"
#include "geo/model/Track.h"

#include <algorithm>
#include <numeric>

bool Utf16Less(const std::wstring& a, const std::wstring& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<std::uint32_t>(a[i]);
        const auto y = static_cast<std::uint32_t>(b[i]);
        if (x == y)
            continue;
        // A code point beyond U+FFFF is compared by its lead surrogate: U+1F600 gives 0xD83D, so
        // it sorts below U+FF01 although its code point is greater.
        auto lead = [](std::uint32_t c) { return c < 0x10000 ? c : 0xD800 + ((c - 0x10000) >> 10); };
        if (lead(x) != lead(y))
            return lead(x) < lead(y);
        return x < y; // same lead surrogate: the trail surrogates order as the code points
    }
    return a.size() < b.size();
}

double SortQuotient(double a, double b)
{
    // Tested first, so 0 over 0 or over a missing value is 0, while 5 over 0 is NoValue.
    if (a == 0.0)
        return 0.0;
    if (!HasValue(a) || b == 0.0 || !HasValue(b))
        return NoValue;
    return a / b;
}

int CompareSortValues(double x, double y)
{
    if (x == y)
        return 0;
    if (!HasValue(x))
        return -1;
    if (!HasValue(y))
        return 1;
    return x < y ? -1 : 1;
}

ProjectTreeSortRecord MakeProjectTreeSortRecord(const MetaItem& item, const ProjectTreeStatsOptions& options)
{
    ProjectTreeSortRecord record;
    if (item.kind != MetaItemKind::Route && item.kind != MetaItemKind::Track)
        return record;
    ProjectTreeRow row;
    // On failure the record goes back with empty texts and zeros, without the item's name.
    if (!ComputeProjectTreeRow(item, options, row))
        return record;
    if (item.kind == MetaItemKind::Route) {
        record.name = item.GetRoute()->name;
        record.comment = item.GetRoute()->comment;
    } else {
        record.name = item.GetTrack()->name;
        record.comment = item.GetTrack()->comment;
    }
    record.points = row.points;
    const WaySummary& s = row.summary;
    // Fills four slots from at on: distance 1000 and time 250 also store speed 4 and pace 0.25.
    // The starts 0, 6 and 10 leave slots 4 and 5 for ascent and descent.
    auto group = [&](std::size_t at, double distance, double time) {
        record.values[at] = distance;
        record.values[at + 1] = time;
        record.values[at + 2] = SortQuotient(distance, time);
        record.values[at + 3] = SortQuotient(time, distance);
    };
    group(0, s.totalDistance, s.totalTime);
    record.values[4] = row.ascent;
    record.values[5] = row.descent;
    group(6, s.segmentDistance, s.segmentTime);
    group(10, s.movingDistance, s.movingTime);
    record.values[14] = SortQuotient(s.heartBeats, s.heartBeatTime);
    record.values[15] = SortQuotient(s.revolutions, s.revolutionTime);
    record.values[16] = SortQuotient(s.energy, s.energyTime);
    return record;
}

namespace {

// The index into ProjectTreeSortRecord::values of a column above Points.
std::size_t ValueIndex(std::uint32_t column)
{
    // Indexed by column id, so a new column needs its entry at the same place. Columns 13 and 14
    // both read slot 8 and therefore sort alike.
    static constexpr std::array<std::uint8_t, ProjectTreeColumnCount> index{
        0, 0, 0,                   // name, comment, points: not values
        0, 1, 2, 2, 3, 3,          // total
        4, 5,                      // ascent, descent
        6, 7, 8, 8, 9, 9,          // traced
        10, 11, 12, 12, 13, 13,    // moving
        14, 15, 16,                // averages
    };
    return index[column];
}

} // namespace

bool ProjectTreeSortBefore(const ProjectTreeSortRecord& a, const ProjectTreeSortRecord& b, std::uint32_t column,
                           bool descending)
{
    // Descending swaps the operands instead of negating the result: equal records must not come
    // before each other, or std::stable_sort would get an invalid ordering.
    switch (column) {
    case ProjectTreeColumnId::Name: return descending ? Utf16Less(b.name, a.name) : Utf16Less(a.name, b.name);
    case ProjectTreeColumnId::Comment:
        return descending ? Utf16Less(b.comment, a.comment) : Utf16Less(a.comment, b.comment);
    case ProjectTreeColumnId::Points: return descending ? b.points < a.points : a.points < b.points;
    default: break;
    }
    // An unknown column puts no record before another, so the sort keeps the old order; the test
    // also guards the unchecked array access in ValueIndex.
    if (column >= ProjectTreeColumnCount)
        return false;
    const std::size_t at = ValueIndex(column);
    const int order = CompareSortValues(a.values[at], b.values[at]);
    return descending ? order > 0 : order < 0;
}

std::vector<std::uint64_t> SortProjectTreeRecords(const std::vector<ProjectTreeSortRecord>& records,
                                                  std::uint32_t column, bool descending)
{
    std::vector<std::uint64_t> order(records.size());
    // Only indices are moved, not the records with their texts: keys 5, 2, 9 sorted ascending give
    // 1, 0, 2.
    std::iota(order.begin(), order.end(), std::uint64_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::uint64_t x, std::uint64_t y) {
        return ProjectTreeSortBefore(records[x], records[y], column, descending);
    });
    return order;
}

std::vector<std::uint64_t> SortProjectTreeList(const MetaItem& list, const ProjectTreeStatsOptions& options,
                                               std::uint32_t column, bool descending)
{
    std::vector<ProjectTreeSortRecord> records;
    if (list.item == nullptr)
        return {};
    // The keys are computed once per item before sorting, not again in each comparison.
    if (list.kind == MetaItemKind::RouteList) {
        for (Route* route : *list.GetRouteList())
            records.push_back(MakeProjectTreeSortRecord(MetaItem::OfRoute(route), options));
    } else if (list.kind == MetaItemKind::TrackList) {
        for (Track* track : *list.GetTrackList())
            records.push_back(MakeProjectTreeSortRecord(MetaItem::OfTrack(track), options));
    } else {
        return {};
    }
    return SortProjectTreeRecords(records, column, descending);
}
