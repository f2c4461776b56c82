#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// The pixels a tile is decoded into: 32-bit pixels 0xAARRGGBB, rows from
// the top, width apart. The tile worker gives the shared memory the program
// reads them from, so that a tile's rows are written once; tests and fuzz
// targets let the canvas keep its own.
class TileCanvas {
public:
    // Pixels of its own.
    TileCanvas() = default;
    // Pixels in memory of the caller's, for at most capacity pixels.
    TileCanvas(std::uint32_t* memory, std::size_t capacity) : memory_(memory), capacity_(capacity) {}
    TileCanvas(const TileCanvas&) = delete;
    TileCanvas& operator=(const TileCanvas&) = delete;

    // What the pixels are when they are made: transparent black, or what
    // the memory held (for a decoder that writes every pixel before it
    // answers that it decoded the picture: a tile it fails on is refused
    // whatever its rows hold).
    enum class Start { Cleared, Overwritten };

    // Makes the pixels of a picture of these sides (at least 1 each); false
    // when the caller's memory cannot take them.
    bool Make(std::uint32_t width, std::uint32_t height, Start start = Start::Cleared)
    {
        const std::size_t count = std::size_t{width} * height;
        if (memory_ != nullptr) {
            if (count > capacity_)
                return false;
            pixels = memory_;
            if (start == Start::Cleared)
                std::fill(pixels, pixels + count, 0u);
        } else {
            own_.assign(count, 0u);
            pixels = own_.data();
        }
        this->width = static_cast<int>(width);
        this->height = static_cast<int>(height);
        return true;
    }
    bool IsEmpty() const { return pixels == nullptr; }
    void Clear()
    {
        width = height = 0;
        pixels = nullptr;
        own_ = std::vector<std::uint32_t>();
    }
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }

    int width = 0;
    int height = 0;
    std::uint32_t* pixels = nullptr; // width × height, once made

private:
    std::uint32_t* memory_ = nullptr;
    std::size_t capacity_ = 0;
    std::vector<std::uint32_t> own_;
};
