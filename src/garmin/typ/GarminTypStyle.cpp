/*
 * Builds solid, dashed, dotted and hatched drawing tools for styles, and turns contour labels from
 * feet into metres. The dashed and dotted pens start from the solid one and add a dash pattern. A
 * style converts a label only when its format asks for it.
 */
#include "garmin/typ/GarminTypStyle.h"

#include <climits>
#include <cmath>
#include <cwchar>

TypPen TypPen::Solid(int width, TypColor colour, bool flatEnds)
{
    TypPen pen;
    pen.width = width;
    pen.colour = colour;
    pen.flatEnds = flatEnds;
    return pen;
}

TypPen TypPen::Dashed(int width, TypColor colour, bool flatEnds)
{
    TypPen pen = Solid(width, colour, flatEnds);
    // Both lengths grow with the width: width 2 gives 14 and 14.
    pen.dashes = {7.0 * width, 7.0 * width};
    return pen;
}

TypPen TypPen::Dotted(int width, TypColor colour, bool flatEnds)
{
    TypPen pen = Solid(width, colour, flatEnds);
    // Only the second length grows: width 2 gives 1 and 6.
    pen.dashes = {1.0, 3.0 * width};
    return pen;
}

TypBrush TypBrush::Solid(TypColor colour)
{
    TypBrush brush;
    brush.kind = TypBrushKind::Solid;
    brush.colour = colour;
    return brush;
}

TypBrush TypBrush::Hatched(TypHatch hatch, TypColor colour)
{
    TypBrush brush;
    brush.kind = TypBrushKind::Hatch;
    brush.hatch = hatch;
    brush.colour = colour;
    return brush;
}

std::wstring GarminTypStyle::FormatLabel(const std::wstring& label) const
{
    return labelFormat == TypLabelFormat::FeetToMetres ? FormatContourLabel(label) : label;
}

std::wstring FormatContourLabel(const std::wstring& label)
{
    // Read the number by hand: the process locale must not change the
    // decimal separator.
    std::size_t i = 0;
    const std::size_t n = label.size();
    while (i < n && (label[i] == L' ' || label[i] == L'\t'))
        ++i;
    bool negative = false;
    if (i < n && (label[i] == L'-' || label[i] == L'+'))
        negative = label[i++] == L'-';
    double value = 0.0;
    bool digits = false;
    while (i < n && label[i] >= L'0' && label[i] <= L'9') {
        value = value * 10.0 + (label[i++] - L'0');
        digits = true;
    }
    if (i < n && label[i] == L'.') {
        ++i;
        double scale = 0.1;
        while (i < n && label[i] >= L'0' && label[i] <= L'9') {
            value += (label[i++] - L'0') * scale;
            scale /= 10.0;
            digits = true;
        }
    }
    // The number must reach the end of the text, so "100 ft" and a lone "." come back unchanged.
    if (!digits || i != n)
        return label;
    if (negative)
        value = -value;
    // Very long digit strings can reach infinity; this keeps the cast below in range.
    if (!std::isfinite(value) || value < INT_MIN || value > INT_MAX)
        return label;
    // Rounds to the nearest metre, also below zero: 1000 gives 304.8, then "305m"; -100 gives
    // -30.48, then "-30m".
    const double metres = std::floor(value * 0.3048 + 0.5);
    return std::to_wstring(static_cast<long long>(metres)) + L"m";
}
