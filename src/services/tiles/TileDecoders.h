#pragma once

#include "services/tiles/TileImage.h"
#include "services/tiles/TileWork.h"

#include <cstddef>
#include <cstdint>

// The decoders of the formats tile servers send, one a file, each called
// with bytes its format was told from (PictureBytes::WebFormat) and within
// the pixel budget of their header. Each fills the image with 32-bit pixels
// 0xAARRGGBB, rows from the top, and takes the work of what it decodes from
// the budget; false (the image then left to the caller to empty) for bytes
// it cannot decode and for a picture that takes more than its work.
bool DecodeJpegTile(const std::uint8_t* data, std::size_t size, TileWork& work, TileImage& image);
bool DecodePngTile(const std::uint8_t* data, std::size_t size, TileWork& work, TileImage& image);
bool DecodeGifTile(const std::uint8_t* data, std::size_t size, TileWork& work, TileImage& image);
bool DecodeWebpTile(const std::uint8_t* data, std::size_t size, TileWork& work, TileImage& image);
bool DecodeBmpTile(const std::uint8_t* data, std::size_t size, TileWork& work, TileImage& image);
