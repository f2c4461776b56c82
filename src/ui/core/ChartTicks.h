#pragma once

// The tick marks of a chart axis without any toolkit: which values get a
// tick, where they sit in pixels, their label texts and sizes, and how many
// ticks lie between two labels. Text sizes come from a measuring function so
// that the same arithmetic serves the screen, the printer and the tests.
//
// Library: kv::ui_core (plain C++).

#include <functional>
#include <string>
#include <vector>

// The size of a text as the drawing code measures it, in pixels.
struct ChartTextSize {
    int width = 0;
    int height = 0;
};

using ChartMeasureText = std::function<ChartTextSize(const std::wstring& text)>;

// Writes the label of a y axis tick: the scaled value, the decimals the tick
// step needs (-1 when the axis shows a single value). The owner's data is
// whatever the function object captures.
using ChartLabelCallback = std::function<std::wstring(double value, int decimals)>;

// One tick of an axis.
struct ChartTick {
    int offset = 0;     // pixels from the axis start (left of the x band, up from the bottom of a y column)
    double value = 0.0; // scaled value
    std::wstring text;  // label
    int width = 0;      // label size plus twice the axis's label inset
    int height = 0;
};

// The ticks of one axis and what the label texts were made with.
struct ChartTickList {
    std::vector<ChartTick> ticks;
    int labelStep = 1;  // every n-th tick carries a label, a long tick and a grid line
    double step = 0.0;  // scaled value between ticks; 0 for a single tick
    int decimals = -1;  // decimals of the label format; -1 for a single tick
};

// What the tick walk needs to know of an axis.
struct ChartTickAxis {
    double minimum = 0.0;
    double maximum = 0.0;
    double scale = 1.0;     // applied to the values before spacing and texts
    int minTickSpacing = 10; // pixels
};

// The ticks of an axis over the given pixels (the plot extent less the plot
// inset on both sides). alongX: the label step follows the widest label,
// else the tallest. labelInsetX/Y are added twice to every label size. The
// callback, when set, writes the texts; otherwise the fixed-point format the
// step needs ("%.0lf", "%.2lf") or, for a single tick, FormatChartValue.
ChartTickList CalcChartTicks(const ChartTickAxis& axis, int pixels, bool alongX, int labelInsetX, int labelInsetY,
                             const ChartMeasureText& measure, const ChartLabelCallback& callback = {});

// The printf format of the tick labels with that many decimals: "%.2lf".
std::wstring ChartTickFormat(int decimals);

// A single value with as many decimals as its first significant digit needs
// ("0.004", "12"); 0, infinities and NaN get none, and no value more than 15.
std::wstring FormatChartValue(double value);
int ChartValueDecimals(double value);
