#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// Readers of the plain JPEG and PNG pictures most maps are, which decode
// straight into the rows the map import takes, skipping the library's
// detours: its JPEG loader decodes red first and then turns every pixel
// around, and libpng under it sums each PNG's zlib check although the
// chunk checksums already cover the same bytes. Each reader calls the same
// decoding library the image library calls, set as the image library sets
// it, so its pixels are the library's. A picture with anything the library
// would treat otherwise (other channels or depths, interlacing, gamma or
// transparency to apply, an error in the data) is no plain picture and
// goes to the library.

// A picture as the map import takes it: rows bottom first, pitch bytes
// apart, of 1, 4 or 8 bits a pixel with a palette of 2^bpp entries (blue,
// green, red, zero) or 24 bits (blue, green, red).
struct PlainPicture {
    PlainPicture() = default;
    ~PlainPicture();
    PlainPicture(const PlainPicture&) = delete;
    PlainPicture& operator=(const PlainPicture&) = delete;

    // Rows for the size and depth, zeroed nowhere (every byte is written);
    // false when the memory is refused.
    bool Allocate(std::uint32_t width, std::uint32_t height, std::uint32_t bpp);
    // The bits, from the heap (a large block lies in the memory file).
    std::uint8_t* Bits() const { return bits_; }
    // Keeps the bits past this object: rows handed over in the memory file
    // lie there until the process ends, and freeing them would clear them.
    void Keep() { bits_ = nullptr; }
    std::uint8_t* Row(std::uint32_t fromTop) const
    {
        return bits_ + std::size_t{pitch} * (height - 1 - fromTop);
    }

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bpp = 0;
    std::uint32_t pitch = 0;
    std::vector<std::array<std::uint8_t, 4>> palette;

private:
    std::uint8_t* bits_ = nullptr;
};

// What the header of a plain picture says: its size and the bits a pixel
// of its rows will have.
struct PlainHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bpp = 0;
};

// The header when the picture is a plain one of the reader's format, read
// without a pixel (the library walks every scan of a progressive JPEG for
// its header); false for any other.
using PlainHeaderReader = bool (*)(const std::vector<std::uint8_t>& bytes, PlainHeader& header);
// Decodes the picture when it is a plain one of the reader's format; false,
// with nothing kept, for any other.
using PlainReader = bool (*)(const std::vector<std::uint8_t>& bytes, PlainPicture& picture);

bool ReadPlainJpegHeader(const std::vector<std::uint8_t>& bytes, PlainHeader& header);
bool ReadPlainJpeg(const std::vector<std::uint8_t>& bytes, PlainPicture& picture);
bool ReadPlainPngHeader(const std::vector<std::uint8_t>& bytes, PlainHeader& header);
bool ReadPlainPng(const std::vector<std::uint8_t>& bytes, PlainPicture& picture);

// The plain readers of the image library's format; null ones for a format
// without.
struct PlainReaders {
    PlainHeaderReader header = nullptr;
    PlainReader picture = nullptr;
};
PlainReaders PlainReadersFor(int format);
