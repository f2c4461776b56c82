#pragma once

#include <cstddef>
#include <cstdint>

// Little-endian fields and checked byte ranges of Garmin map files. Every
// reader here works on untrusted bytes: a table is used only as far as it
// lies inside its subfile, and an offset is compared with the end of its
// area before it is followed.

// Reads an unsigned little-endian field of n bytes (at most 8) and moves the
// cursor past it. Offsets stay unsigned: 0xFFFFFFFF is a large offset, not -1.
inline std::uint64_t ReadUIntLE(const std::uint8_t*& cursor, unsigned n)
{
    std::uint64_t value = 0;
    for (unsigned i = 0; i < n && i < 8; ++i)
        value |= static_cast<std::uint64_t>(cursor[i]) << (8 * i);
    cursor += n;
    return value;
}

inline std::uint32_t ReadU16(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t ReadU24(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
}

inline std::uint32_t ReadU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
        (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// A signed 24-bit coordinate.
inline std::int32_t ReadS24(const std::uint8_t* p)
{
    const std::uint32_t v = ReadU24(p);
    return static_cast<std::int32_t>(v & 0x800000u ? v | 0xFF000000u : v);
}

// Degrees of one unit of a 24-bit coordinate.
inline constexpr double CoordUnit = 360.0 / 16777216.0;

inline double CoordToDegrees(std::int32_t value)
{
    return value * CoordUnit;
}

// A range [begin, end) of byte positions inside one subfile.
struct ByteArea {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;

    std::uint64_t Size() const { return end - begin; }
    bool Empty() const { return end <= begin; }
};

// The part of [offset, offset + size) that lies inside a subfile of
// subfileSize bytes, shortened to whole records of recordSize bytes (1 for
// areas of variable records). Empty when the offset is past the end or the
// record size is 0.
inline ByteArea ClipArea(std::uint64_t offset, std::uint64_t size, std::uint64_t subfileSize,
    std::uint64_t recordSize = 1)
{
    ByteArea area;
    if (recordSize == 0 || offset >= subfileSize)
        return area;
    std::uint64_t length = subfileSize - offset;
    if (size < length)
        length = size;
    length -= length % recordSize;
    area.begin = offset;
    area.end = offset + length;
    return area;
}

// The position begin + (offset << shift) when it lies before end; false when
// the shift overflows or the position is not inside [begin, end).
inline bool ShiftedPosition(std::uint64_t begin, std::uint64_t end, std::uint64_t offset, unsigned shift,
    std::uint64_t& position)
{
    if (end <= begin)
        return false;
    if (shift >= 64 || (shift > 0 && (offset >> (64 - shift)) != 0))
        return false;
    const std::uint64_t shifted = offset << shift;
    if (shifted >= end - begin)
        return false;
    position = begin + shifted;
    return true;
}
