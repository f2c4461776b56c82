#pragma once

#include "platform/core/Colour.h"

#include <cstdint>
#include <string>

// The style of the text, image, table or cell being laid out by the HTML
// drawer. There is no computed style per element: one current record is
// carried through the text, an opening tag saves a copy on a stack and the
// matching closing tag restores it.
struct HtmlStyle {
    std::wstring tagName;        // style name of the tag that pushed this record
    int fontHeight = 16;         // pixels
    int weight = 400;            // 0..1000
    int italic = 0;
    int underline = 0;
    int strikeOut = 0;
    int overline = 0;
    std::wstring faceName = L"Verdana";
    COLORREF textColour = 0x000000;
    COLORREF backgroundColour = 0xFFFFFF;
    COLORREF borderLightColour = 0x000000; // top and left border lines
    COLORREF borderDarkColour = 0x000000;  // bottom and right border lines
    COLORREF backgroundMiddleColour = 0xFFFFFF;
    COLORREF backgroundEndColour = 0xFFFFFF;
    int backgroundMode = 1;      // 1 transparent, 2 opaque
    int backgroundEffect = -1;   // -1 none, 0 solid, 1..15 fill effects
    std::wstring backgroundImage;
    int horizontalAlign = 0;     // 0 left, 1 centre, 2 right, 3 justify
    int verticalAlign = 3;       // 0 top, 1 middle, 2 bottom, 3 baseline
    int borderStyle = 0;         // 0 none .. 6 double
    int borderWidth = 0;
    int width = 0;               // element size from table and image attributes
    int height = 0;
    int tableValue1 = 0;         // kept for the table layout
    int tableValue2 = 0;
    int textTransform = 0;       // 0 none, 1 upper, 2 lower, 3 capitalise
    int cellPadding = 2;
    int cellSpacing = 0;
    int linkKind = 0;            // 0 none, 1 shell target, 2 message to the owner
    std::wstring linkTarget;
};

// One laid-out line: written by the measuring pass, replayed by drawing.
struct LineInfo {
    int width = 0;       // from the block's left edge to the end of the content
    int height = 0;      // ascent part plus descent part
    int descent = 0;
    int percentage = 0;  // sum of the percentages of rules on the line
    int alignment = 0;
    int spaces = 0;      // blanks in the line's text
    int justify = 0;     // 1 when the line was ended by wrapping
};
