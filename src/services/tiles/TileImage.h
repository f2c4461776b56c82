#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TileWork;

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

// Why a tile body was not decoded.
enum class TileProblem {
    None,
    NotAPicture,   // of none of the formats tile servers send
    TooLarge,      // it claims more pixels than a tile may have, or than its bytes can hold
    TooMuchMemory, // its decoder would need more memory than its bytes allow
    Cut,           // its data ends before its last row
    TooMuchWork,   // it takes more work than a tile may (TileWork)
    Damaged,       // its decoder cannot decode it
};

// A refusal with the figures it names: the claimed sides and the bytes that
// reach the decoder (without the metadata that is dropped).
struct TileRefusal {
    TileProblem problem = TileProblem::None;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::size_t bytes = 0;
};

// The refusal in the words the program shows the user, e.g. "the picture is
// cut short"; empty for none.
std::wstring DescribeTileRefusal(const TileRefusal& refusal);

// Decodes a picture of the formats tile servers send (PNG, JPEG, GIF, WebP,
// BMP), recognised by its content (PictureBytes::WebFormat), with the
// decoder of its format (TileDecoders.h). Its metadata is dropped first
// (PictureBytes::WithoutMetadata), and what is left bounds it: its sides at
// most PictureBytes::MaxTileSide, its pixels within the budget of those
// bytes (PictureBytes::TilePixelBudget), its decoder's work and memory
// within TileWork. False (the image left empty, and the cause in refusal
// when it is given) for anything else.
bool DecodeTileImage(const std::uint8_t* data, std::size_t size, TileImage& image, TileRefusal* refusal = nullptr);
// The same within the given work.
bool DecodeTileImage(const std::uint8_t* data, std::size_t size, TileWork& work, TileImage& image,
                     TileRefusal* refusal = nullptr);
