#pragma once

#include <FreeImage.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Picture bytes from outside (a tile server's reply, a picture file), made
// fit for the image library before it sees them. Its own EXIF walk (of a
// JPEG's APP1 segment, of a WebP's EXIF chunk) reads past the block when a
// directory claims more entries than the block holds and takes the program
// down; its readers of the many formats a tile server never sends are
// reached by content alone and read past the end of what they are given;
// and a header of a few bytes may claim a picture of gigabytes.
class PictureBytes {
public:
    // The longest side of a picture from a tile server.
    static constexpr std::uint32_t MaxSide = 1u << 14;

    // The formats tile servers send (PNG, JPEG, GIF, WebP, BMP), told by
    // their first bytes; FIF_UNKNOWN for anything else.
    static FREE_IMAGE_FORMAT WebFormat(const std::uint8_t* data, std::size_t size);

    // The width and height the header of a picture of a web format claims
    // (a GIF's the larger of its screen and its first picture); false when
    // the header ends before it tells them.
    static bool ClaimedSize(FREE_IMAGE_FORMAT format, const std::uint8_t* data, std::size_t size,
                            std::uint32_t& width, std::uint32_t& height);

    // The most pixels a body of this many bytes decodes to: 1 Mpixel, or
    // 1,024 pixels a byte. A real tile of 256² to 1024² pixels never comes
    // near it; a header that claims more than its bytes can hold does.
    static std::uint64_t PixelBudget(std::size_t size);

    // The bytes without the metadata the library would walk on its own: a
    // JPEG as a decoder needs it (without its APP1 to APP13 and APP15
    // segments and comments, see JpegSegments), a WebP without its EXIF and
    // XMP chunks, a PSD without its EXIF, XMP and IPTC resources and its
    // thumbnails (JPEGs of their own). Other formats as they are.
    static std::vector<std::uint8_t> WithoutMetadata(FREE_IMAGE_FORMAT format, const std::uint8_t* data,
                                                     std::size_t size);
    // The formats whose metadata WithoutMetadata drops.
    static bool DropsMetadataOf(FREE_IMAGE_FORMAT format);

    // The format of a tile body fit to decode: of a web format by content,
    // its claimed sides within MaxSide and its pixels within the budget of
    // its bytes; FIF_UNKNOWN for anything else.
    static FREE_IMAGE_FORMAT WebPictureFormat(const std::uint8_t* data, std::size_t size);

    // A tile body the library may decode: of a web format by content, its
    // claimed sides within MaxSide and its pixels within the budget of its
    // bytes. Sets the format and the bytes the library is to get
    // (WithoutMetadata); false for anything else, with bytes emptied.
    static bool WebPicture(const std::uint8_t* data, std::size_t size, FREE_IMAGE_FORMAT& format,
                           std::vector<std::uint8_t>& bytes);
};
