/*
 * Holds the graph types as two tables, metric and imperial, indexed by graph number, and turns raw
 * values into display text. BuildTable fills a table from fixed rows plus a grid of speed and pace
 * types computed from group and member. GetGraphTypes hands out the finished tables, while
 * FindGraphType and GetGraphKind map an identifier to its number and a number to its kind. A value
 * is converted by the row's conversion first and then set into the row's format by
 * FormatGraphText. The numbering ties all of this together, so the identifiers, rows and switch
 * cases must change in step.
 */
#include "ui/core/GraphTypes.h"

#include "geo/base/NumberText.h"

#include <cwctype>
#include <vector>

namespace {

// The position in this array is the graph number. Moving an entry would detach its identifier from
// the title, format and kind that other code here selects by the same number.
constexpr const wchar_t* Identifiers[GraphTypeCount] = {
    L"NONE",           L"ELEVATION",         L"GRADIENT",           L"GRADIENT_HISTOGRAM", L"CUR_SPEED_1",
    L"CUR_SPEED_2",    L"CUR_PACE_1",        L"CUR_PACE_2",         L"AVR1_SPEED_1",       L"AVR1_SPEED_2",
    L"AVR1_PACE_1",    L"AVR1_PACE_2",       L"AVR2_SPEED_1",       L"AVR2_SPEED_2",       L"AVR2_PACE_1",
    L"AVR2_PACE_2",    L"AVR3_SPEED_1",      L"AVR3_SPEED_2",       L"AVR3_PACE_1",        L"AVR3_PACE_2",
    L"SPLIT1_SPEED_1", L"SPLIT1_SPEED_2",    L"SPLIT1_PACE_1",      L"SPLIT1_PACE_2",      L"SPLIT2_SPEED_1",
    L"SPLIT2_SPEED_2", L"SPLIT2_PACE_1",     L"SPLIT2_PACE_2",      L"AUTOSPLIT_SPEED_1",  L"AUTOSPLIT_SPEED_2",
    L"AUTOSPLIT_PACE_1", L"AUTOSPLIT_PACE_2", L"TIME_ELAPSED",      L"TIME_ELAPSED_RELATIVE", L"TIME_DAYTIME",
    L"CUR_BPM",        L"AVR1_BPM",          L"HISTOGRAM_BPM",      L"CUR_RPM",            L"HISTOGRAM_RPM",
    L"CUR_POWER",      L"AVR1_POWER",        L"HISTOGRAM_POWER",    L"CUR_TEMPERATURE",
};

// One table entry with its graph number spelled out, because the fixed rows leave a gap: 4 to 31
// are computed in BuildTable.
struct Row {
    int number;
    const wchar_t* title;
    const wchar_t* noValue;
    const wchar_t* format;
    int quantity;
    GraphConversion conversion;
};

// The rows outside the speed and pace groups, metric.
const Row CommonRows[] = {
    {0, L" None", L"km", L"%.1lf km", 0, GraphConversion::MetresToKilometres},
    {1, L"Elevation [m]", L" \u00B7 -- m \u00B7 -- m+", L" \u00B7 %.0lf m \u00B7 %.0lf m+", 17, GraphConversion::Identity},
    {2, L"Gradient [%]", L" \u00B7 -- %%", L" \u00B7 %.1lf %%", 19, GraphConversion::Identity},
    {3, L"Gradient Histogram [%]", L" \u00B7 -- %%", L" \u00B7 %.1lf %%", 19, GraphConversion::Identity},
    {32, L"Time Elapsed", L" \u00B7 --", L" \u00B7 %s", 2, GraphConversion::Identity},
    {33, L"Time Elapsed Relative", L" \u00B7 --", L" \u00B7 %s", 2, GraphConversion::Identity},
    {34, L"Time of Day", L" \u00B7 --", L" \u00B7 %s", TimeOfDayQuantity, GraphConversion::Identity},
    {35, L"Heartbeat [bpm]", L" \u00B7 -- bpm", L" \u00B7 %.0lf bpm", 20, GraphConversion::Identity},
    {36, L"Heartbeat Avr. [bpm]", L" \u00B7 -- bpm", L" \u00B7 %.0lf bpm", 21, GraphConversion::Identity},
    {37, L"Heartbeat Histogram [bpm]", L" \u00B7 -- bpm", L" \u00B7 %.0lf bpm", 20, GraphConversion::Identity},
    {38, L"Cadence [rpm]", L" \u00B7 -- rpm", L" \u00B7 %.0lf rpm", 24, GraphConversion::Identity},
    {39, L"Cadence Histogram [rpm]", L" \u00B7 -- rpm", L" \u00B7 %.0lf rpm", 24, GraphConversion::Identity},
    {40, L"Power [W]", L" \u00B7 -- W", L" \u00B7 %.0lfW", 22, GraphConversion::Identity},
    {41, L"Power Avr. [W]", L" \u00B7 -- W", L" \u00B7 %.0lfW", 23, GraphConversion::Identity},
    {42, L"Power Histogram [W]", L" \u00B7 -- W", L" \u00B7 %.0lfW", 22, GraphConversion::Identity},
    {43, L"Temperature [\u00B0C]", L" \u00B7 -- \u00B0C", L" \u00B7 %.1lf\u00B0C", 25, GraphConversion::Identity},
};

// The part of a speed or pace type that depends on its unit alone; the prefix and quantity come
// from the group.
struct Member {
    const wchar_t* unit;   // title suffix
    const wchar_t* noValue;
    const wchar_t* format;
    GraphConversion conversion;
};

// The order must match the identifiers within a group: SPEED_1, SPEED_2, PACE_1, PACE_2. The paces
// use %s because their text is supplied ready-made, the speeds a numeric format.
const Member MetricMembers[4] = {
    {L"Speed [m/s]", L" \u00B7 -- m/s", L" \u00B7 %.1lf m/s", GraphConversion::Identity},
    {L"Speed [km/h]", L" \u00B7 -- km/h", L" \u00B7 %.1lf km/h", GraphConversion::MpsToKmh},
    {L"Pace [/100m]", L" \u00B7 --/100m", L" \u00B7 %s/100m", GraphConversion::SecondsPer100m},
    {L"Pace [/km]", L" \u00B7 --/km", L" \u00B7 %s/km", GraphConversion::SecondsPerKm},
};
const Member ImperialMembers[4] = {
    {L"Speed [yd/s]", L" \u00B7 -- yd/s", L" \u00B7 %.1lf yd/s", GraphConversion::MpsToYardsPerSecond},
    {L"Speed [mi/h]", L" \u00B7 -- mi/h", L" \u00B7 %.1lf mi/h", GraphConversion::MpsToMph},
    {L"Pace [/100yd]", L" \u00B7 --/100yd", L" \u00B7 %s/100yd", GraphConversion::SecondsPer100yd},
    {L"Pace [/mi]", L" \u00B7 --/mi", L" \u00B7 %s/mi", GraphConversion::SecondsPerMile},
};
// Indexed by group, in the order in which the identifiers run from CUR to AUTOSPLIT.
const wchar_t* const MetricPrefixes[7] = {L"Cur.", L"Avr.", L"Avr. 100m", L"Avr. 1km", L"Split 100m", L"Split 1km",
                                          L"Autosplit"};
const wchar_t* const ImperialPrefixes[7] = {L"Cur.", L"Avr.", L"Avr. 100yd", L"Avr. 1mi", L"Split 100yd",
                                            L"Split 1mi", L"Autosplit"};
// Also indexed by group. Metric and imperial differ just in groups 2 to 5, whose prefixes name a
// distance; the other three share their quantity.
constexpr int MetricQuantities[7] = {3, 4, 5, 6, 9, 10, 13};
constexpr int ImperialQuantities[7] = {3, 4, 7, 8, 11, 12, 13};

// Fills the metric rows first, then the speed and pace grid in the chosen units, and for imperial
// finally overwrites the fixed rows whose units differ. That overwrite has to come after the first
// loop, which would otherwise put the metric rows back.
GraphTypeTable BuildTable(bool imperial)
{
    GraphTypeTable table{};
    for (const Row& row : CommonRows)
        table[static_cast<std::size_t>(row.number)] = {Identifiers[row.number], row.title, row.noValue, row.format,
                                                       row.quantity, row.conversion};
    for (int group = 0; group < 7; ++group) {
        for (int member = 0; member < 4; ++member) {
            const Member& m = imperial ? ImperialMembers[member] : MetricMembers[member];
            // Seven groups of four fill 4 to 31. Group 4, member 2 gives 4 + 16 + 2 = 22, which is
            // SPLIT1_PACE_1, titled "Split 100m Pace [/100m]" in metric.
            const int number = 4 + 4 * group + member;
            table[static_cast<std::size_t>(number)] = {
                Identifiers[number],
                std::wstring(imperial ? ImperialPrefixes[group] : MetricPrefixes[group]) + L" " + m.unit, m.noValue,
                m.format, imperial ? ImperialQuantities[group] : MetricQuantities[group], m.conversion};
        }
    }
    if (imperial) {
        // Time, heart rate, cadence, power and gradient rows read the same in both systems and
        // stay as they are.
        table[0] = {Identifiers[0], L" None", L"mi", L"%.1lf mi", 0, GraphConversion::MetresToMiles};
        table[1] = {Identifiers[1], L"Elevation [ft]", L" \u00B7 -- ft \u00B7 -- ft+",
                    L" \u00B7 %.0lf ft \u00B7 %.0lf ft+", 17, GraphConversion::MetresToFeet};
        table[43] = {Identifiers[43], L"Temperature [\u00B0F]", L" \u00B7 -- \u00B0F", L" \u00B7 %.1lf\u00B0F", 25,
                     GraphConversion::CelsiusToFahrenheit};
    }
    return table;
}

} // namespace

double ConvertGraphValue(GraphConversion conversion, double x)
{
    switch (conversion) {
    case GraphConversion::Identity: return x;
    case GraphConversion::MetresToKilometres: return x / 1000.0;
    case GraphConversion::MetresToFeet: return x / 0.9144 * 3.0;
    case GraphConversion::MetresToMiles: return x / 0.9144 / 1760.0;
    case GraphConversion::MpsToKmh: return x * 3.6;
    case GraphConversion::MpsToYardsPerSecond: return x / 0.9144;
    case GraphConversion::MpsToMph: return x / 0.9144 / 1760.0 * 3600.0;
    case GraphConversion::SecondsPer100m: return 100.0 / x;
    case GraphConversion::SecondsPerKm: return 1000.0 / x;
    case GraphConversion::SecondsPer100yd: return 100.0 / (x / 0.9144);
    case GraphConversion::SecondsPerMile: return 1.0 / (x / 0.9144 / 1760.0);
    case GraphConversion::CelsiusToFahrenheit: return x * 9.0 / 5.0 + 32.0;
    }
    return x;
}

double GraphType::Convert(double value) const
{
    return ConvertGraphValue(conversion, value);
}

// Both tables are built on the first call and live until the program ends, so the reference can be
// kept. Any argument other than 1 selects metric.
const GraphTypeTable& GetGraphTypes(int systemOfMeasurement)
{
    static const GraphTypeTable metric = BuildTable(false);
    static const GraphTypeTable imperial = BuildTable(true);
    return systemOfMeasurement == 1 ? imperial : metric;
}

// In the grid from 4 to 31 the first two members of each group are plain values and the last two
// are paces. A number without a case here counts as None.
GraphKind GetGraphKind(int number)
{
    switch (number) {
    case 0: return GraphKind::None;
    case 1: return GraphKind::Elevation;
    case 2: case 4: case 5: case 8: case 9: case 12: case 13: case 16: case 17: case 20: case 21: case 24:
    case 25: case 28: case 29: case 35: case 36: case 38: case 40: case 41:
        return GraphKind::Value;
    case 43: return GraphKind::Temperature;
    case 6: case 7: case 10: case 11: case 14: case 15: case 18: case 19: case 22: case 23: case 26: case 27:
    case 30: case 31:
        return GraphKind::Pace;
    case 32: return GraphKind::Elapsed;
    case 33: return GraphKind::Relative;
    case 34: return GraphKind::TimeOfDay;
    case 3: case 37: case 39: case 42: return GraphKind::Histogram;
    default: return GraphKind::None;
    }
}

// Exact, case-sensitive match. The result indexes the tables, so -1 has to be ruled out first.
int FindGraphType(std::wstring_view identifier)
{
    for (int i = 0; i < GraphTypeCount; ++i)
        if (identifier == Identifiers[i])
            return i;
    return -1;
}

// Understands %%, %s and %.Nlf or %.Nf. Numbers are used up from left to right, whereas each %s
// inserts the same text. The metric elevation format with 120 and 35 yields "120 m" and "35 m+",
// each behind its dot.
std::wstring FormatGraphText(std::wstring_view format, std::initializer_list<double> numbers,
                             const std::wstring& text)
{
    std::wstring out;
    auto next = numbers.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        const wchar_t c = format[i];
        // A percent sign at the very end has nothing to introduce and is copied as it stands.
        if (c != L'%' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        const wchar_t d = format[i + 1];
        if (d == L'%') {
            out += L'%';
            ++i;
        } else if (d == L's') {
            out += text;
            ++i;
        } else if (d == L'.') {
            std::size_t j = i + 2;
            int decimals = 0;
            while (j < format.size() && std::iswdigit(format[j]))
                decimals = decimals * 10 + (format[j++] - L'0');
            if (format.substr(j, 2) == L"lf")
                j += 2;
            else if (j < format.size() && format[j] == L'f')
                j += 1;
            // When the numbers run out, further placeholders print 0.
            const double value = next != numbers.end() ? *next++ : 0.0;
            out += FormatFixed(value, decimals);
            // The loop's own increment then lands on the first character after the placeholder.
            i = j - 1;
        } else {
            // For an unknown sequence only the percent sign is copied here; the next pass handles
            // the character after it.
            out += c;
        }
    }
    return out;
}
