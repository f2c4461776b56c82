/*
 * Serves pixels, palette and title from memory, so that a test can build a map source without a
 * picture file. A test sets the size and depth once, fills pixels with Set and the public fields
 * directly, then hands the object to the creator, which reads it through the overridden getters.
 * Set, Get and GetSubImage count rows from the top, GetScanLine from the bottom; both views share
 * one buffer.
 */
#pragma once

// A picture held in memory for the map creator: rows stored top first and
// handed out bottom first as the creator's sources do.

#include "raster/creator/MapCreator.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace kvtest::raster {

class MemoryImage : public MapCreator::Image {
public:
    MemoryImage(int width, int height, int bits) : width_(width), height_(height), bits_(bits)
    {
        // Bits are rounded up to whole bytes, with no further padding: 5 pixels of 4 bits are 20
        // bits, so 3 bytes a row.
        stride_ = (static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 7) / 8;
        pixels_.assign(stride_ * static_cast<std::size_t>(height), 0);
    }

    // Pixel (x, y) from the top: an index, or 0xBBGGRR for 24 bits.
    void Set(int x, int y, std::uint32_t value)
    {
        // Neither x nor y is checked here; the caller keeps them inside the picture.
        std::uint8_t* row = pixels_.data() + stride_ * static_cast<std::size_t>(y);
        if (bits_ == 24) {
            row[3 * x] = static_cast<std::uint8_t>(value >> 16);      // blue
            row[3 * x + 1] = static_cast<std::uint8_t>(value >> 8);   // green
            row[3 * x + 2] = static_cast<std::uint8_t>(value);        // red
        } else if (bits_ == 8) {
            row[x] = static_cast<std::uint8_t>(value);
        } else if (bits_ == 4) {
            std::uint8_t& b = row[x / 2];
            // Two pixels share a byte, the even x in the high half; the mask keeps the neighbour's
            // half as it was.
            b = (x & 1) ? static_cast<std::uint8_t>((b & 0xF0) | (value & 0x0F))
                        : static_cast<std::uint8_t>((b & 0x0F) | (value & 0x0F) << 4);
        }
    }

    std::string title = "picture";
    std::vector<std::array<std::uint8_t, 4>> palette;
    int scale = 0;
    bool subImages = false;
    int nullRow = -1;  // a scan line (from the bottom) that is not available

    int GetHeight() const override { return height_; }
    int GetWidth() const override { return width_; }
    std::size_t GetTitle(char* buffer, std::size_t size) const override
    {
        // A null buffer asks for the size needed, terminating zero included: 8 for "picture".
        if (!buffer)
            return title.size() + 1;
        const std::size_t n = std::min(size, title.size() + 1);
        std::memcpy(buffer, title.c_str(), n);
        return n;
    }
    int GetBitsPerPixel() const override { return bits_; }
    unsigned GetPaletteSize() const override { return static_cast<unsigned>(palette.size()); }
    unsigned GetPalette(std::uint8_t (*out)[4], unsigned max) const override
    {
        const unsigned n = std::min<unsigned>(max, static_cast<unsigned>(palette.size()));
        for (unsigned i = 0; i < n; ++i)
            std::memcpy(out[i], palette[i].data(), 4);
        return n;
    }
    const std::uint8_t* GetScanLine(int row) const override
    {
        // A null row lets a test play a source that fails partway through.
        if (row < 0 || row >= height_ || row == nullRow)
            return nullptr;
        // Turns the row over: with a height of 768, row 0 is stored row 767.
        return pixels_.data() + stride_ * static_cast<std::size_t>(height_ - 1 - row);
    }
    int GetScale() const override { return scale; }
    bool PrefersSubImages() const override { return subImages; }
    std::unique_ptr<Image> GetSubImage(int x0, int y0, int x1, int y1) const override
    {
        // x1 and y1 are exclusive. Only pixels are copied; the new picture's palette, title and
        // scale keep their defaults.
        auto sub = std::make_unique<MemoryImage>(x1 - x0, y1 - y0, bits_);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                sub->Set(x - x0, y - y0, Get(x, y));
        return sub;
    }

    // Reverses Set, so a value read here can be passed straight to a picture of the same depth.
    std::uint32_t Get(int x, int y) const
    {
        const std::uint8_t* row = pixels_.data() + stride_ * static_cast<std::size_t>(y);
        if (bits_ == 24)
            return std::uint32_t{row[3 * x]} << 16 | std::uint32_t{row[3 * x + 1]} << 8 | row[3 * x + 2];
        if (bits_ == 8)
            return row[x];
        return (x & 1) ? (row[x / 2] & 0x0F) : (row[x / 2] >> 4);
    }

private:
    int width_;
    int height_;
    int bits_;
    std::size_t stride_;
    std::vector<std::uint8_t> pixels_;
};

} // namespace kvtest::raster
