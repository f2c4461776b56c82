#pragma once

#include <FreeImage.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Picture bytes from outside (a tile server's reply, a picture file), looked
// at before any decoder sees them: which format their first bytes tell, which
// size their header claims, and what is left once the metadata a decoder
// would walk or inflate on its own is dropped. An image library's EXIF walk
// read past the block when a directory claimed more entries than the block
// held, libpng inflates every text chunk up to megabytes, and a header of a
// few bytes may claim a picture of gigabytes.
class PictureBytes {
public:
    // The longest side of a tile: servers send 256² and 512².
    static constexpr std::uint32_t MaxTileSide = 2048;

    // The formats tile servers send (PNG, JPEG, GIF, WebP, BMP), told by
    // their first bytes; FIF_UNKNOWN for anything else.
    static FREE_IMAGE_FORMAT WebFormat(const std::uint8_t* data, std::size_t size);

    // The width and height the header of a picture of a web format claims
    // (a GIF's the larger of its screen and its first picture); false when
    // the header ends before it tells them.
    static bool ClaimedSize(FREE_IMAGE_FORMAT format, const std::uint8_t* data, std::size_t size,
                            std::uint32_t& width, std::uint32_t& height);

    // The bytes without the metadata a decoder would walk on its own: a JPEG
    // as a decoder needs it (without its APP1 to APP13 and APP15 segments and
    // comments, see JpegSegments), a PNG with its critical chunks and those
    // of its colours only (palette transparency, gamma, chromaticities,
    // sRGB, significant bits, background: no text, no colour profile, no
    // private chunk), a WebP without its EXIF and XMP chunks, a PSD
    // without its EXIF, XMP and IPTC resources and its thumbnails (JPEGs of
    // their own). Other formats as they are.
    static std::vector<std::uint8_t> WithoutMetadata(FREE_IMAGE_FORMAT format, const std::uint8_t* data,
                                                     std::size_t size);
    // The same in place: the bytes kept move to the front, and their count
    // is answered.
    static std::size_t DropMetadata(FREE_IMAGE_FORMAT format, std::uint8_t* data, std::size_t size);
    // The formats whose metadata WithoutMetadata drops.
    static bool DropsMetadataOf(FREE_IMAGE_FORMAT format);
};
