#pragma once

#include "platform/decoder/TileCanvas.h"
#include "platform/decoder/TileWork.h"
#include "platform/decoderprotocol/TileRefusal.h"

#include <cstddef>
#include <cstdint>

// Decodes a picture of the formats tile servers send (PNG, JPEG, GIF, WebP,
// BMP), recognised by its content (PictureBytes::WebFormat), with the
// decoder of its format (TileDecoders.h) into the canvas. Its metadata is
// dropped first, in place (PictureBytes::DropMetadata: the bytes are the
// decoder's to change), and its claimed sides are at most
// PictureBytes::MaxTileSide; its decoder's work and buffers stay within the
// work. False (the canvas cleared, the cause in refusal with the sides
// claimed where they are known) for anything else.
bool DecodeTile(std::uint8_t* data, std::size_t size, TileWork& work, TileCanvas& canvas, TileRefusal& refusal);
