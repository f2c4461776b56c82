#pragma once

// The 44 graph types of the diagrams pane without any toolkit: what a panel
// plots over the distance of a way, in which unit, and how the value at the
// cursor is written. One table for metric and one for imperial units, in the
// same order; the row number is the graph type's number and its identifier
// is what the pane stores.
//
// Library: kv::ui_core (plain C++).

#include <array>
#include <string>
#include <string_view>

// How the pane treats a graph type.
enum class GraphKind {
    None,        // no graph: the panel is hidden
    Elevation,   // converted elevation; the cursor also writes the ascent
    Value,       // converted values
    Temperature, // converted values; the cursor writes no value
    Pace,        // converted speeds; a speed of 0 is no value; durations as labels
    Elapsed,     // elapsed seconds; durations as labels
    Relative,    // elapsed seconds less those of the main way at the same distance
    TimeOfDay,   // the point's time; local date and time as labels
    Histogram,   // zone bars
};

// Unit conversions of the stored values.
enum class GraphConversion {
    Identity,
    MetresToKilometres,
    MetresToFeet,
    MetresToMiles,
    MpsToKmh,
    MpsToYardsPerSecond,
    MpsToMph,
    SecondsPer100m,
    SecondsPerKm,
    SecondsPer100yd,
    SecondsPerMile,
    CelsiusToFahrenheit,
};

struct GraphType {
    const wchar_t* identifier;
    std::wstring title;       // list box text and chart title
    std::wstring noValue;     // appended to the cursor text when the value is missing (a format)
    std::wstring valueFormat; // appended to the cursor text with the value
    int quantity;             // WayQuantity; 26 = the point's time of day
    GraphConversion conversion;

    double Convert(double value) const;
};

inline constexpr int GraphTypeCount = 44;
inline constexpr int TimeOfDayQuantity = 26;
namespace GraphNumber {
inline constexpr int None = 0;
inline constexpr int Elevation = 1;
inline constexpr int Gradient = 2;
inline constexpr int GradientHistogram = 3;
inline constexpr int TimeElapsed = 32;
inline constexpr int TimeElapsedRelative = 33;
inline constexpr int TimeOfDay = 34;
inline constexpr int HeartRateHistogram = 37;
inline constexpr int CadenceHistogram = 39;
inline constexpr int PowerHistogram = 42;
inline constexpr int Temperature = 43;
} // namespace GraphNumber

using GraphTypeTable = std::array<GraphType, GraphTypeCount>;

// The table of the system of measurement: 1 imperial, anything else metric.
const GraphTypeTable& GetGraphTypes(int systemOfMeasurement);
GraphKind GetGraphKind(int number);
// The number of the identifier; -1 when it names no graph type.
int FindGraphType(std::wstring_view identifier);
double ConvertGraphValue(GraphConversion conversion, double value);

// Writes a printf-like format of the tables: "%.Nlf" takes the next number
// (locale-independent fixed point), "%s" the text, "%%" a per-cent sign.
// Missing numbers are written as 0.
std::wstring FormatGraphText(std::wstring_view format, std::initializer_list<double> numbers = {},
                             const std::wstring& text = {});
