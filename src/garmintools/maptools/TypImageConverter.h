#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A small picture as the TYP image importer reads it: either a palette
// image (indices into the palette) or a deep one (one 32-bit value per
// pixel: blue, green, red and a fourth byte, alpha for 32-bit pictures, as
// 0xAARRGGBB). Rows top-down.
struct TypPicture {
    int width = 0;
    int height = 0;
    bool indexed = false;
    std::vector<std::uint32_t> palette;  // 0x00RRGGBB, indexed pictures only
    std::vector<std::uint32_t> pixels;   // width * height indices or values
};

// Turns a picture into the bitmap texts of TYP sources: the XPM block of the
// mkgmap source and the block of MapTk project files.
class TypImageConverter {
public:
    static constexpr int MaxSize = 32;
    static constexpr int MaxColours = 62;
    static constexpr const char* Symbols = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

    // Reduces a deep picture to at most MaxColours palette colours; false
    // when it cannot. The default uses Wu's quantiser of the image library.
    using Quantizer = bool (*)(TypPicture& picture);

    // Appends the size line and either an error or both blocks to the
    // report; false when an error ended it. A picture beyond MaxSize may
    // come without its pixels.
    static bool Convert(TypPicture picture, std::wstring& report, Quantizer quantizer = QuantizeWu);

    // Distinct palette indices in use, or distinct 32-bit values.
    static int CountColours(const TypPicture& picture);
    // Makes the picture a palette picture whose colours are ordered by use,
    // the most frequent first (ties in the order first met); unused
    // colours are dropped.
    static void CompactPalette(TypPicture& picture);
    static bool QuantizeWu(TypPicture& picture);
};
