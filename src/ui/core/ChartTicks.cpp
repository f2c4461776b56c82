/*
 * Places ticks at multiples of 1, 2 or 5 times a power of ten, roughly ten pixels apart, working
 * in scaled values throughout. CalcChartTicks settles the step and its decimals, then walks the
 * range, each tick taking its label from TickText and its measured size from MakeTick. Those sizes
 * finally decide how many ticks lie between labels.
 */
#include "ui/core/ChartTicks.h"

#include "geo/base/NumberText.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

std::wstring TickText(double value, int decimals, const ChartLabelCallback& callback)
{
    if (callback)
        return callback(value, decimals);
    if (decimals < 0)
        return FormatChartValue(value);
    return FormatFixed(value, decimals);
}

ChartTick MakeTick(int offset, double value, std::wstring text, int insetX, int insetY,
                   const ChartMeasureText& measure)
{
    ChartTick tick;
    tick.offset = offset;
    tick.value = value;
    const ChartTextSize size = measure ? measure(text) : ChartTextSize{};
    tick.width = size.width + 2 * insetX;
    tick.height = size.height + 2 * insetY;
    tick.text = std::move(text);
    return tick;
}

} // namespace

int ChartValueDecimals(double value)
{
    const double magnitude = std::fabs(value);
    // The negated comparison catches NaN as well as 0, whose log10 would be minus infinity.
    if (!(magnitude > 0.0) || !std::isfinite(magnitude))
        return 0;
    // 0.004 has a log10 of about -2.4, floored to -3, hence 3 decimals; 12 gives -1, which the
    // clamp raises to 0.
    const double decimals = -std::floor(std::log10(magnitude));
    return static_cast<int>(std::clamp(decimals, 0.0, 15.0));
}

std::wstring FormatChartValue(double value)
{
    return FormatFixed(value, ChartValueDecimals(value));
}

std::wstring ChartTickFormat(int decimals)
{
    return L"%." + std::to_wstring(std::max(decimals, 0)) + L"lf";
}

ChartTickList CalcChartTicks(const ChartTickAxis& axis, int pixels, bool alongX, int labelInsetX, int labelInsetY,
                             const ChartMeasureText& measure, const ChartLabelCallback& callback)
{
    ChartTickList list;
    const double scaledMin = axis.minimum * axis.scale;
    const double scaledMax = axis.maximum * axis.scale;
    const double span = scaledMax - scaledMin;
    // An empty, reversed or NaN range, or one too short in pixels, gets one tick at its scaled
    // minimum; step and decimals keep their defaults.
    if (pixels < axis.minTickSpacing || axis.minTickSpacing == 0 || !(axis.minimum < axis.maximum) || span == 0.0 ||
        !std::isfinite(span)) {
        list.ticks.push_back(MakeTick(0, scaledMin, TickText(scaledMin, -1, callback), labelInsetX, labelInsetY,
                                      measure));
        return list;
    }

    // The value covered by ten pixels. For 0 to 1 over 200 pixels: raw 0.05, power 0.01, fraction
    // 5, so step 0.05 with 2 decimals.
    const double raw = std::max(std::fabs(span) / pixels * 10.0, DBL_EPSILON);
    const double exponent = std::floor(std::log10(raw));
    const double power = std::pow(10.0, exponent);
    const double fraction = raw / power;
    const double factor = fraction <= 1.5 ? 1.0 : (fraction <= 3.0 ? 2.0 : 5.0);
    // A negative scale makes the span negative; the step takes its sign so that the walk still
    // runs from scaledMin towards scaledMax.
    const double step = std::copysign(factor * power, span);
    const int decimals = exponent >= 0.0 ? 0 : static_cast<int>(-exponent);
    list.step = step;
    list.decimals = decimals;

    const double perPixel = span / pixels;
    const double first = std::ceil(scaledMin / step) * step;
    const auto inside = [&](double v) { return span > 0.0 ? v <= scaledMax : v >= scaledMax; };
    // Every tick is the first plus a multiple of the step, so that the
    // rounding of a long walk does not drop the last tick.
    double value = first;
    for (long long i = 0; inside(value); ++i) {
        const int offset = static_cast<int>((value - scaledMin) / perPixel);
        list.ticks.push_back(MakeTick(offset, value, TickText(value, decimals, callback), labelInsetX, labelInsetY,
                                      measure));
        const double next = first + static_cast<double>(i + 1) * step;
        if (next == value)
            break; // the step no longer changes the value
        value = next;
    }

    int largest = 0;
    for (const ChartTick& tick : list.ticks)
        largest = std::max(largest, alongX ? tick.width : tick.height);
    const double stepPixels = step * pixels / span;
    // Labels 35 pixels wide on ticks 10 pixels apart go on every 4th tick; the 1e-9 keeps an exact
    // fit, 30 over 10, at 3 despite rounding.
    if (stepPixels > 0.0 && largest > 0)
        list.labelStep = std::max(1, static_cast<int>(std::ceil(largest / stepPixels - 1e-9)));
    return list;
}
