#pragma once

#include "garmin/typ/TypElements.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A pen of a line style. Dashes are lengths in pixels, on first; empty for a
// solid pen. dashOffset shifts the pattern's start (a pattern row that
// begins with a background run starts "off").
struct TypPen {
    int width = 1;
    TypColor colour = 0;
    bool flatEnds = false;
    std::vector<double> dashes;
    double dashOffset = 0.0;

    static TypPen Solid(int width, TypColor colour, bool flatEnds = false);
    // 7 x width on, 7 x width off.
    static TypPen Dashed(int width, TypColor colour, bool flatEnds = false);
    // 1 on, 3 x width off.
    static TypPen Dotted(int width, TypColor colour, bool flatEnds = false);
};

enum class TypBrushKind { Hollow, Solid, Hatch, Pattern };
enum class TypHatch { Cross, DiagonalCross, BackwardDiagonal };

// The fill of a polygon style: a solid colour, a hatch, or a 32 x 32 pattern
// of foreground and background (the background left untouched when
// transparent).
struct TypBrush {
    TypBrushKind kind = TypBrushKind::Hollow;
    TypColor colour = 0;
    TypHatch hatch = TypHatch::Cross;
    std::array<std::uint32_t, 32> pattern{};  // rows top-down, bit x = pixel x
    TypColor background = TypNoColor;
    bool transparent = false;

    static TypBrush Solid(TypColor colour);
    static TypBrush Hatched(TypHatch hatch, TypColor colour);
};

// A line pattern stretched along each segment: 32 pixels wide, one row per
// pixel of width.
struct TypLinePattern {
    std::vector<std::uint32_t> rows;
    TypColor foreground = 0;
    TypColor background = TypNoColor;
    bool transparent = false;
};

enum class TypLabelFormat { None, FeetToMetres };

// The drawing style of one point, line or polygon type.
struct GarminTypStyle {
    std::wstring name;
    int font = -1;                       // one of the set's 33 label fonts, -1 none
    int symbolWidth = 0;                 // points: dot radius, or half the icon's width
    int symbolHeight = 0;                // points: 0, or half the icon's height
    int labelOffsetX = 3;
    int labelOffsetY = 3;
    TypColor labelColour = TypNoColor;
    TypLabelFormat labelFormat = TypLabelFormat::None;
    std::uint32_t levelMask = 0xFFFFFFFFu;

    // Points.
    std::shared_ptr<const TypIcon> icon;
    // Lines: the border is drawn first; or a pattern instead of the pens.
    std::optional<TypPen> border;
    std::optional<TypPen> inner;
    std::optional<TypLinePattern> linePattern;
    // Polygons.
    TypBrush brush;
    std::uint32_t drawOrder = 0xFFFFFFFFu;

    bool HasIcon() const { return icon != nullptr; }
    bool IsVisibleAt(unsigned level) const { return level == 255 || (level < 32 && (levelMask >> level & 1u)); }
    // Runs the label formatter (contour labels in feet become metres).
    std::wstring FormatLabel(const std::wstring& label) const;
};

// "1000" (feet) -> "305m"; anything that is not a whole number in the 32-bit
// range after conversion stays as it is.
std::wstring FormatContourLabel(const std::wstring& label);
