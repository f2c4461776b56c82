// BMP tiles, read here: every read is checked against the bytes, every
// write against the picture.
#include "platform/decoder/TileDecoders.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace {

std::uint32_t Little16(const std::uint8_t* p)
{
    return p[0] | (std::uint32_t{p[1]} << 8);
}

std::uint32_t Little32(const std::uint8_t* p)
{
    return Little16(p) | (Little16(p + 2) << 16);
}

enum Compression : std::uint32_t { Plain = 0, Rle8 = 1, Rle4 = 2, BitFields = 3, AlphaBitFields = 6 };

// A channel given by a mask over a pixel of 16 or 32 bits, scaled to 8 bits.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;

    explicit Channel(std::uint32_t m = 0) : mask(m)
    {
        if (m != 0) {
            shift = std::countr_zero(m);
            max = m >> shift;
        }
    }
    std::uint32_t Of(std::uint32_t value) const
    {
        return max == 0 ? 0 : static_cast<std::uint32_t>(std::uint64_t{(value & mask) >> shift} * 255 / max);
    }
};

struct BmpHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool topDown = false;
    unsigned depth = 0;
    std::uint32_t compression = Plain;
    std::uint32_t masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    bool hasMasks = false;
    std::array<std::uint32_t, 256> palette{};
};

// The headers and the palette; false for what is not a BMP this reader
// decodes.
bool ReadHeader(const std::uint8_t* data, std::size_t size, BmpHeader& header)
{
    if (size < 18)
        return false;
    const std::uint32_t infoSize = Little32(data + 14);
    if (infoSize < 12 || infoSize > size - 14)
        return false;
    const std::uint8_t* info = data + 14;
    std::size_t paletteAt = 14 + std::size_t{infoSize};
    unsigned entryBytes = 4;
    std::uint32_t colourCount = 0;
    if (infoSize == 12) {
        header.width = Little16(info + 4);
        header.height = Little16(info + 6);
        header.depth = Little16(info + 10);
        entryBytes = 3;
    } else {
        if (infoSize < 40)
            return false;
        const auto width = static_cast<std::int32_t>(Little32(info + 4));
        const auto height = static_cast<std::int64_t>(static_cast<std::int32_t>(Little32(info + 8)));
        if (width <= 0 || height == 0)
            return false;
        header.width = static_cast<std::uint32_t>(width);
        header.topDown = height < 0;
        header.height = static_cast<std::uint32_t>(height < 0 ? -height : height);
        header.depth = Little16(info + 14);
        header.compression = Little32(info + 16);
        colourCount = Little32(info + 32);
        if (header.compression == BitFields || header.compression == AlphaBitFields) {
            // In the later headers the masks are a part of them; after the
            // first one of 40 bytes they follow it.
            const unsigned count = header.compression == AlphaBitFields ? 4 : 3;
            const std::size_t masksAt = infoSize >= 52 ? 14 + 40 : paletteAt;
            if (size < masksAt + 4 * count)
                return false;
            for (unsigned i = 0; i < count; ++i)
                header.masks[i] = Little32(data + masksAt + 4 * i);
            if (infoSize >= 56)
                header.masks[3] = Little32(data + 14 + 52);
            if (infoSize == 40)
                paletteAt += 4 * count;
            header.hasMasks = true;
        }
    }
    const unsigned depth = header.depth;
    if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32)
        return false;
    if (header.compression == Rle8 && (depth != 8 || header.topDown))
        return false;
    if (header.compression == Rle4 && (depth != 4 || header.topDown))
        return false;
    if (header.hasMasks && depth != 16 && depth != 32)
        return false;
    if (header.compression != Plain && header.compression != Rle8 && header.compression != Rle4 && !header.hasMasks)
        return false;
    // Entries past what the file gives are the grey ramp of a fresh 8-bit
    // picture, black at the smaller depths.
    if (depth <= 8) {
        const std::uint32_t entries = 1u << depth;
        for (std::uint32_t i = 0; i < entries; ++i)
            header.palette[i] = 0xFF000000u | (depth == 8 ? i * 0x010101u : 0);
        if (colourCount == 0 || colourCount > entries)
            colourCount = entries;
        for (std::uint32_t i = 0; i < colourCount && paletteAt + entryBytes <= size; ++i, paletteAt += entryBytes) {
            const std::uint8_t* e = data + paletteAt;
            header.palette[i] = 0xFF000000u | (std::uint32_t{e[2]} << 16) | (std::uint32_t{e[1]} << 8) | e[0];
        }
    }
    return true;
}

// The rows of an uncompressed picture.
bool ReadRows(const BmpHeader& header, const std::uint8_t* bits, std::size_t available, TileWork& work,
              TileCanvas& image)
{
    const std::uint32_t width = header.width;
    const std::size_t stride = ((std::size_t{width} * header.depth + 31) / 32) * 4;
    if (available / stride < header.height) {
        work.Refuse(TileProblem::Cut);
        return false;
    }
    // Sixteen bits are 5-5-5 unless masks say otherwise; 32 bits are BGRA,
    // their fourth byte the alpha, whatever masks they name, as before.
    std::uint32_t masks[4] = {0x7C00, 0x03E0, 0x001F, 0};
    if (header.hasMasks)
        std::memcpy(masks, header.masks, sizeof masks);
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
    for (std::uint32_t row = 0; row < header.height; ++row) {
        if (!work.Take(width))
            return false;
        const std::uint8_t* p = bits + stride * row;
        const std::uint32_t y = header.topDown ? row : header.height - 1 - row;
        std::uint32_t* target = &image.pixels[std::size_t{y} * width];
        switch (header.depth) {
        case 1:
        case 4:
        case 8: {
            const unsigned depth = header.depth;
            const unsigned perByte = 8 / depth;
            const unsigned mask = (1u << depth) - 1;
            for (std::uint32_t x = 0; x < width; ++x) {
                const unsigned shift = 8 - depth * (x % perByte + 1);
                target[x] = header.palette[(p[x / perByte] >> shift) & mask];
            }
            break;
        }
        case 16:
            for (std::uint32_t x = 0; x < width; ++x) {
                const std::uint32_t v = Little16(p + 2 * x);
                const std::uint32_t a = masks[3] != 0 ? alpha.Of(v) : 0xFF;
                target[x] = (a << 24) | (red.Of(v) << 16) | (green.Of(v) << 8) | blue.Of(v);
            }
            break;
        case 24:
            for (std::uint32_t x = 0; x < width; ++x, p += 3)
                target[x] = 0xFF000000u | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
            break;
        case 32:
            for (std::uint32_t x = 0; x < width; ++x)
                target[x] = Little32(p + 4 * x);
            break;
        default:
            return false;
        }
    }
    return true;
}

// A run-length coded picture of 8 or 4 bits, rows from the bottom. Pixels
// no run reaches keep the first colour; runs past a row's end are cut. The
// runs end on the last row: after its end of the row, or with the end of the
// picture on it. Runs that end before (with the end of the picture, or with
// the data) are a picture cut short, whose rest would be the first colour.
bool ReadRuns(const BmpHeader& header, const std::uint8_t* bits, std::size_t available, TileWork& work,
              TileCanvas& image)
{
    const std::uint32_t width = header.width;
    const std::uint32_t height = header.height;
    if (!work.Take(std::uint64_t{width} * height))
        return false;
    std::fill_n(image.pixels, std::size_t{width} * height, header.palette[0]);
    const bool four = header.compression == Rle4;
    std::uint32_t x = 0;
    std::uint32_t row = 0; // from the bottom
    std::size_t at = 0;
    auto put = [&](unsigned index) {
        if (x < width && row < height)
            image.pixels[std::size_t{height - 1 - row} * width + x] = header.palette[index & 0xFF];
        ++x;
    };
    while (row < height) {
        if (available - at < 2) {
            work.Refuse(TileProblem::Cut);
            return false;
        }
        const unsigned count = bits[at];
        const unsigned value = bits[at + 1];
        at += 2;
        if (count > 0) {
            for (unsigned i = 0; i < count && x < width; ++i)
                put(four ? (i % 2 == 0 ? value >> 4 : value & 15) : value);
            continue;
        }
        if (value == 0) { // end of the row
            x = 0;
            ++row;
        } else if (value == 1) { // end of the picture
            if (row + 1 < height) {
                work.Refuse(TileProblem::Cut);
                return false;
            }
            break;
        } else if (value == 2) { // a move right and up
            if (available - at < 2) {
                work.Refuse(TileProblem::Cut);
                return false;
            }
            x = std::min(x + bits[at], width);
            row += bits[at + 1];
            at += 2;
        } else { // so many pixels as they are, padded to a whole word
            const std::size_t length = four ? (value + 1) / 2 : value;
            const std::size_t padded = (length + 1) & ~std::size_t{1};
            if (available - at < padded) {
                work.Refuse(TileProblem::Cut);
                return false;
            }
            for (unsigned i = 0; i < value; ++i) {
                const std::uint8_t byte = bits[at + (four ? i / 2 : i)];
                put(four ? (i % 2 == 0 ? byte >> 4 : byte & 15) : byte);
            }
            at += padded;
        }
    }
    return true;
}

} // namespace

bool DecodeBmpTile(const std::uint8_t* data, std::size_t size, TileWork& work, TileCanvas& image)
{
    BmpHeader header;
    if (!ReadHeader(data, size, header))
        return false;
    const std::uint32_t bitsAt = Little32(data + 10);
    if (bitsAt >= size) {
        work.Refuse(TileProblem::Cut);
        return false;
    }
    if (!work.Allocate(image, header.width, header.height))
        return false;
    const bool runs = header.compression == Rle8 || header.compression == Rle4;
    return runs ? ReadRuns(header, data + bitsAt, size - bitsAt, work, image)
                : ReadRows(header, data + bitsAt, size - bitsAt, work, image);
}
