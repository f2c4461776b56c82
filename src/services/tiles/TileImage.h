#pragma once

#include "platform/decoderprotocol/TileRefusal.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A decoded map tile: 32-bit pixels 0xAARRGGBB, rows from the top.
struct TileImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // width × height

    bool IsEmpty() const { return pixels.empty(); }
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // The bytes its pixels hold.
    std::size_t Bytes() const { return pixels.capacity() * sizeof(std::uint32_t); }
};

// The refusal in the words the program shows the user, e.g. "the picture is
// cut short"; empty for none.
std::wstring DescribeTileRefusal(const TileRefusal& refusal);
