#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The elements of TYP data as plain records, decoded with every read checked
// against the end of the element's section. A decoder answers false for an
// element that is cut off or of a colour type it does not know; the caller
// then keeps the built-in style of that type.

// A colour as 0xRRGGBB; TypNoColor means none (or transparent).
using TypColor = std::uint32_t;
inline constexpr TypColor TypNoColor = 0xFF000000u;

// The extended label block: font choice 0 keep the base font, 1 no label,
// 2 small, 3 normal, 4 large (5 to 7 count as 0); the day label colour.
struct TypLabelBlock {
    bool present = false;
    std::uint8_t font = 0;
    TypColor dayColor = TypNoColor;
};

// A point icon: a palette of up to 255 colours and one index per pixel, rows
// top-down. An index at or beyond the palette, or a palette entry marked
// transparent, is a transparent pixel.
struct TypIcon {
    int width = 0;
    int height = 0;
    std::uint8_t colourCount = 0;
    std::uint8_t mode = 0;
    std::uint8_t bitsPerPixel = 0;
    std::vector<TypColor> palette;
    std::vector<bool> transparentEntry;
    std::vector<std::uint8_t> indices;

    bool IsTransparent(int x, int y) const;
    TypColor ColorAt(int x, int y) const;
    bool AllTransparent() const;
    // The icon as a packed 8-bit device-independent bitmap (header, palette,
    // rows bottom-up): width W, height 2H, the mask half (black opaque, white
    // transparent) first in memory, then the picture. The palette holds the
    // colours, then black and white (black at 254, white at 255 when the
    // colours reach that far).
    std::vector<std::uint8_t> ToPackedDib() const;
};

struct TypPointElement {
    std::uint8_t flags = 0;
    int width = 0;
    int height = 0;
    bool hasDayIcon = false;
    bool hasNightIcon = false;
    TypIcon dayIcon;
    TypIcon nightIcon;
    std::wstring name;
    TypLabelBlock label;
};

struct TypLineElement {
    std::uint8_t colourType = 0;
    std::uint8_t flags = 0;          // the element's second byte
    int patternRows = 0;             // 0: a line of two pens
    TypColor colour = TypNoColor;    // the day colour, or the pattern's foreground
    TypColor border = TypNoColor;    // the day border, or the pattern's background; none when transparent
    int lineWidth = 0;
    int borderWidth = 0;
    bool flatEnds = false;
    bool transparent = false;        // the pattern's background
    std::vector<std::uint32_t> pattern;  // one row per entry, bit x = pixel x, set = foreground
    std::wstring name;
    TypLabelBlock label;
};

struct TypPolygonElement {
    std::uint8_t colourType = 0;
    bool hasPattern = false;
    TypColor colour = TypNoColor;      // a solid fill, or the pattern's foreground
    TypColor background = TypNoColor;  // the pattern's background; none when transparent
    bool transparent = false;
    std::array<std::uint32_t, 32> pattern{};  // rows top-down, bit x = pixel x
    std::wstring name;
    TypLabelBlock label;
};

bool DecodeTypPoint(const std::uint8_t* element, const std::uint8_t* end, unsigned codePage, TypPointElement& out);
bool DecodeTypLine(const std::uint8_t* element, const std::uint8_t* end, unsigned codePage, TypLineElement& out);
bool DecodeTypPolygon(const std::uint8_t* element, const std::uint8_t* end, unsigned codePage, TypPolygonElement& out);

// Reads an icon of the given size at p (colour count, mode, colours, rows)
// and moves p past it; false when it runs beyond end.
bool DecodeTypIcon(const std::uint8_t*& p, const std::uint8_t* end, int width, int height, TypIcon& icon);
// Reads a text block at p and moves past it: the language-4 text when there
// is one, else a language-0 text, else the first.
bool DecodeTypTexts(const std::uint8_t*& p, const std::uint8_t* end, unsigned codePage, std::wstring& name);
bool DecodeTypLabelBlock(const std::uint8_t*& p, const std::uint8_t* end, TypLabelBlock& label);

// Bits per pixel of an icon of n colours and the given mode.
unsigned TypIconBitsPerPixel(unsigned colourCount, unsigned mode);

// A packed device-independent bitmap of one bit per pixel (palette
// background, foreground): a polygon's 32 x 32 pattern or a line's pattern
// rows, top row first in the data given.
std::vector<std::uint8_t> MakePatternDib(const std::uint32_t* rows, int rowCount, TypColor foreground, TypColor background);

// Writes a packed DIB as a ".bmp" file (file header, then the DIB), through
// a temporary file renamed over the target; true only when every write, the
// sync and the rename succeeded.
bool WriteBmpFile(const std::wstring& path, const std::vector<std::uint8_t>& packedDib);
