#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TileWork;

// A decoded map tile: 32-bit pixels 0xAARRGGBB, rows from the top.
struct TileImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // width × height

    bool IsEmpty() const { return pixels.empty(); }
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Decodes a picture of the formats tile servers send (PNG, JPEG, GIF, WebP,
// BMP), recognised by its content (see PictureBytes::WebPicture), with the
// decoder of its format (TileDecoders.h), never with the image library.
// False (and the image left empty) for anything else, for a picture that
// claims more pixels than its bytes can hold, for bytes its decoder cannot
// decode and for a picture that takes more work than a tile may (TileWork).
bool DecodeTileImage(const std::uint8_t* data, std::size_t size, TileImage& image);
// The same within the given work.
bool DecodeTileImage(const std::uint8_t* data, std::size_t size, TileWork& work, TileImage& image);
