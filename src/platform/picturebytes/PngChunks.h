#pragma once

#include <cstddef>
#include <cstdint>

// The chunks of a PNG file as a decoder is to see them: its critical chunks
// (header, palette, image data, end, and any other the decoder must refuse
// when it does not know it) and the ancillary ones its pixels depend on as
// the image library reads them (transparency, gamma, the sRGB intent, which
// overrides a gamma, and the significant bits, which send a picture past the
// decoder's plain reader). Every other ancillary chunk goes before a decoder
// sees it: libpng inflates each text and ICC chunk up to 8 MB and keeps up
// to 1,000 of them, so a file of a few megabytes of them would cost
// gigabytes and minutes before the first pixel.
class PngChunks {
public:
    // Whether the pixels depend on an ancillary chunk of this type (its four
    // letters).
    static bool PixelsDependOn(const std::uint8_t* type);

    // Drops the other ancillary chunks from the PNG in place (those kept
    // does not answer true for; by default those the pixels do not depend
    // on), in one walk from chunk to chunk by their lengths; answers the bytes
    // left. Bytes that do not start as a PNG are left as they are. A chunk
    // that runs past the end of the bytes, or whose length no PNG has, ends
    // the walk: a dropped one with it, any other with it kept as far as the
    // bytes go (the decoder then fails on it as it would on the file).
    // Nothing after the end chunk is kept.
    static std::size_t DropAncillary(std::uint8_t* data, std::size_t size,
                                     bool (*kept)(const std::uint8_t* type) = PixelsDependOn);
};
