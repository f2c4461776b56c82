/*
 * Orders the points list by a field and finds the rows with a column's smallest and largest cells.
 * Sorting works on the waypoints themselves and yields a list of indices, so the points are not
 * moved. The extremes are instead taken from the cell texts: the field's id string decides whether
 * they compare as numbers or as code units, and the caller's function supplies each text.
 * ChooseExtremeTarget then picks one of the two rows found, depending on where the anchor stands.
 */
#include "ui/core/PointRowOrder.h"

#include "geo/base/NumberText.h"

#include "ui/core/ProjectTreeSort.h"
#include "ui/core/PtsFields.h"

#include <algorithm>
#include <numeric>
#include <string_view>

namespace {

// The ids by which points can be ordered. IsPointOrderField and PointRowBefore must accept the
// same set, since SortPointRows asks the first before it sorts with the second.
enum Field : int {
    No = 0,
    Name = 1,
    Comment = 2,
    Latitude = 3,
    Longitude = 4,
    Elevation = 5,
    Time = 12,
    HeartRate = 14,
    Cadence = 15,
    Power = 16,
};

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// The value of the text's leading number in the "C" format ("47.5" of
// "47.5 km"); 0 when it does not start with one.
double LeadingNumber(const std::wstring& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t'))
        ++i;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        ++i;
    // Digits on both sides of the point are counted together, so ".5" and "5." are numbers, while
    // a lone sign or point leaves the count at 0 and yields 0.
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == L'.') {
        ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return 0.0;
    // An exponent belongs to the number only when a digit follows it: "2e3" is read whole, but of
    // "2em" only "2" is taken, because i stays in front of the "e".
    if (i < text.size() && (text[i] == L'e' || text[i] == L'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == L'+' || text[j] == L'-'))
            ++j;
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j]))
                ++j;
            i = j;
        }
    }
    double value = 0.0;
    return ParseDoubleC(std::wstring_view(text).substr(start, i - start), value) ? value : 0.0;
}

// Descending swaps the operands instead of negating the result. Equal values thus give false in
// both directions, which std::stable_sort needs of its comparison and which keeps equal rows in
// their old order.
template <class T>
bool Less(const T& x, const T& y, bool descending)
{
    return descending ? y < x : x < y;
}

} // namespace

bool IsPointOrderField(int fieldId)
{
    switch (fieldId) {
    case No:
    case Name:
    case Comment:
    case Latitude:
    case Longitude:
    case Elevation:
    case Time:
    case HeartRate:
    case Cadence:
    case Power: return true;
    default: return false;
    }
}

bool PointRowBefore(const Waypoint& x, const Waypoint& y, int fieldId, bool descending)
{
    switch (fieldId) {
    case No: return Less(x.symbol, y.symbol, descending);
    case Name: return descending ? Utf16Less(y.name, x.name) : Utf16Less(x.name, y.name);
    case Comment: return descending ? Utf16Less(y.comment, x.comment) : Utf16Less(x.comment, y.comment);
    case Latitude: return Less(x.lat, y.lat, descending);
    case Longitude: return Less(x.lon, y.lon, descending);
    case Elevation: return Less(x.elevation, y.elevation, descending);
    case Time: return Less(x.time, y.time, descending);
    case HeartRate: return Less(x.heartRate, y.heartRate, descending);
    case Cadence: return Less(x.cadence, y.cadence, descending);
    case Power: return Less(x.power, y.power, descending);
    default: return false;
    }
}

// Starts from the order 0, 1, 2, ... and sorts only the indices; a field that orders nothing
// returns that order unchanged. The comparison dereferences the entries of points, so none may be
// null.
std::vector<std::uint64_t> SortPointRows(const Wpts& points, int fieldId, bool descending)
{
    std::vector<std::uint64_t> order(points.size());
    std::iota(order.begin(), order.end(), std::uint64_t{0});
    if (IsPointOrderField(fieldId)) {
        std::stable_sort(order.begin(), order.end(), [&](std::uint64_t a, std::uint64_t b) {
            return PointRowBefore(*points[a], *points[b], fieldId, descending);
        });
    }
    return order;
}

PtsExtremeKind GetPtsExtremeKind(int fieldId)
{
    // The range check must come first, because the id is used as an index into the field table
    // right after it.
    if (fieldId < 0 || fieldId >= PtsCells::FieldCount)
        return PtsExtremeKind::None;
    const std::wstring_view id = PtsCells::GetFieldIds()[fieldId];
    if (id == L"NO")
        return PtsExtremeKind::RowNumber;
    if (id == L"NAME" || id == L"CMNT")
        return PtsExtremeKind::TextWithEmpty;
    if (id == L"TIME" || id == L"ELAPSED" || id.find(L"_PACE_") != std::wstring_view::npos)
        return PtsExtremeKind::Text;
    static constexpr std::wstring_view numbers[] = {L"LAT",       L"LON",      L"ELEV",   L"DIST_DELTA", L"DIST_TOTAL",
                                                    L"ASC_TOTAL", L"DSC_TOTAL", L"GRADIENT", L"COURSE", L"BPM",
                                                    L"RPM",       L"WATT",     L"TEMP"};
    if (std::find(std::begin(numbers), std::end(numbers), id) != std::end(numbers) ||
        id.find(L"_SPEED_") != std::wstring_view::npos)
        return PtsExtremeKind::Number;
    return PtsExtremeKind::None;
}

PtsExtremeRows FindPtsExtremeRows(int fieldId, std::size_t rows,
                                  const std::function<std::wstring(std::size_t row)>& cell)
{
    PtsExtremeRows found;
    const PtsExtremeKind kind = GetPtsExtremeKind(fieldId);
    if (rows == 0 || kind == PtsExtremeKind::None)
        return found;
    if (kind == PtsExtremeKind::RowNumber) {
        found.smallest = 0;
        found.largest = static_cast<std::ptrdiff_t>(rows - 1);
        return found;
    }
    if (kind == PtsExtremeKind::Number) {
        // The limits of a signed 32-bit number serve as start values, so a cell must lie strictly
        // inside them to be taken. The strict comparisons keep the first of equal rows: "12", "",
        // "47.5", "12" gives smallest 0 and largest 2. If all cells are empty, both stay -1.
        double smallest = 2147483647.0;
        double largest = -2147483648.0;
        for (std::size_t row = 0; row < rows; ++row) {
            const std::wstring text = cell(row);
            if (text.empty())
                continue;
            // The leading numeric part, as the cell shows it ("47.5" of "47.5°").
            const double value = LeadingNumber(text);
            if (value < smallest) {
                smallest = value;
                found.smallest = static_cast<std::ptrdiff_t>(row);
            }
            if (value > largest) {
                largest = value;
                found.largest = static_cast<std::ptrdiff_t>(row);
            }
        }
        return found;
    }
    // 256 units of 0xFFFF stand above ordinary text, so the first cell considered replaces them.
    // The largest starts empty and needs a text above that: in a column of the TextWithEmpty kind
    // with nothing but empty cells, the smallest is row 0 and the largest stays -1.
    std::wstring smallest(256, static_cast<wchar_t>(0xFFFF));
    std::wstring largest;
    for (std::size_t row = 0; row < rows; ++row) {
        const std::wstring text = cell(row);
        if (text.empty() && kind == PtsExtremeKind::Text)
            continue;
        if (Utf16Less(text, smallest)) {
            smallest = text;
            found.smallest = static_cast<std::ptrdiff_t>(row);
        }
        if (Utf16Less(largest, text)) {
            largest = text;
            found.largest = static_cast<std::ptrdiff_t>(row);
        }
    }
    return found;
}

// Repeated calls with the last result as the anchor alternate between the two rows. With smallest
// 4 and largest 9, anchor 0 gives 4, anchor 4 gives 9 and anchor 9 gives 4 again. If both are the
// anchor, the result is -1.
std::ptrdiff_t ChooseExtremeTarget(const PtsExtremeRows& extremes, std::ptrdiff_t anchor)
{
    if (extremes.smallest >= 0 && extremes.smallest != anchor)
        return extremes.smallest;
    if (extremes.largest >= 0 && extremes.largest != anchor)
        return extremes.largest;
    return -1;
}
