/*
 * Compacts a PNG within its own buffer, walking from chunk to chunk by their lengths. One offset
 * reads while another marks the end of the bytes kept, so the next chunk kept closes the gap a
 * dropped one leaves. Checksums move with their chunks and are not checked.
 */
#include "platform/picturebytes/PngChunks.h"

#include <cstring>

namespace {

constexpr std::uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The longest chunk the format allows.
constexpr std::uint32_t MaxLength = 0x7FFFFFFFu;

std::uint32_t BigEndian(const std::uint8_t* bytes)
{
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
           bytes[3];
}

} // namespace

bool PngChunks::PixelsDependOn(const std::uint8_t* type)
{
    static constexpr char Kept[][5] = {"tRNS", "gAMA", "sRGB", "sBIT"};
    for (const char* kept : Kept)
        if (std::memcmp(type, kept, 4) == 0)
            return true;
    return false;
}

std::size_t PngChunks::DropAncillary(std::uint8_t* data, std::size_t size, bool (*kept)(const std::uint8_t* type))
{
    if (size < sizeof Signature || std::memcmp(data, Signature, sizeof Signature) != 0)
        return size;
    std::size_t at = sizeof Signature;
    std::size_t out = at;
    // Moves the bytes from the walk's place to the end of what is kept.
    const auto keep = [&](std::size_t length) {
        if (out != at)
            std::memmove(data + out, data + at, length);
        out += length;
        at += length;
    };
    while (size - at >= 8) {
        const std::uint32_t length = BigEndian(data + at);
        const std::uint8_t* type = data + at + 4;
        // Length, type, data and checksum.
        const std::uint64_t chunk = std::uint64_t{length} + 12;
        // The chunk's size is 64 bits wide and compared with what is left, so a huge length cannot
        // wrap; 13 data bytes make a chunk of 25.
        const bool whole = length <= MaxLength && chunk <= size - at;
        // The case of the first letter tells an ancillary chunk.
        const bool dropped = (type[0] & 0x20) != 0 && !kept(type);
        if (dropped && whole) {
            at += static_cast<std::size_t>(chunk);
            continue;
        }
        // A dropped chunk that is cut has no next chunk to step to.
        if (dropped)
            return out;
        if (!whole)
            break;
        const bool end = std::memcmp(type, "IEND", 4) == 0;
        keep(static_cast<std::size_t>(chunk));
        if (end)
            return out;
    }
    // Reached with a kept chunk that is cut, or a tail under 8 bytes, too short for a length and
    // type.
    keep(size - at);
    return out;
}
