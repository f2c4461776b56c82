#pragma once

#include "platform/decoder/TileCanvas.h"
#include "platform/decoder/TileWork.h"

#include <cstddef>
#include <cstdint>

// The decoders of the formats tile servers send, one a file, each called
// with bytes its format was told from (PictureBytes::WebFormat) and whose
// header claims sides a tile may have. Each makes the tile's pixels with
// TileWork::Allocate and fills them with 32-bit pixels 0xAARRGGBB, rows from
// the top; it holds its buffers of the whole picture and takes the work of
// what it decodes from the work. False (the canvas then left to the caller
// to clear, and the problem noted in the work where it is known) for bytes
// it cannot decode, for data that ends before the last row, and for a
// picture that takes more than its work or memory.
bool DecodeJpegTile(const std::uint8_t* data, std::size_t size, TileWork& work, TileCanvas& image);
bool DecodePngTile(const std::uint8_t* data, std::size_t size, TileWork& work, TileCanvas& image);
bool DecodeGifTile(const std::uint8_t* data, std::size_t size, TileWork& work, TileCanvas& image);
bool DecodeWebpTile(const std::uint8_t* data, std::size_t size, TileWork& work, TileCanvas& image);
bool DecodeBmpTile(const std::uint8_t* data, std::size_t size, TileWork& work, TileCanvas& image);
