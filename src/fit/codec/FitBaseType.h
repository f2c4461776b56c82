#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fit/profile/FitProfile.h"

// The FIT base types beyond those the profile tables use, and the two fixed
// tables of every base type: its size and its invalid value. A code is looked
// up by its low five bits; bit 7 marks the types wider than one byte.

namespace fit {

namespace BaseType {
inline constexpr std::uint8_t Float64 = 0x89;
inline constexpr std::uint8_t Sint64 = 0x8E;
inline constexpr std::uint8_t Uint64 = 0x8F;
inline constexpr std::uint8_t Uint64z = 0x90;
// A field whose type nobody knows (no profile row, no override).
inline constexpr std::uint8_t Unknown = 0xFF;
} // namespace BaseType

inline constexpr std::uint8_t BaseTypeNumMask = 0x1F;
inline constexpr std::size_t NumBaseTypes = 17;

namespace detail {

inline constexpr std::uint8_t BaseTypeSizes[NumBaseTypes] = {1, 1, 1, 2, 2, 4, 4, 1, 4,
                                                             8, 1, 2, 4, 1, 8, 8, 8};

// Eight bytes per row, of which the first BaseTypeSize count.
inline constexpr std::uint8_t BaseTypeInvalid[NumBaseTypes][8] = {
    {0xFF},                                           // enum
    {0x7F},                                           // sint8
    {0xFF},                                           // uint8
    {0xFF, 0x7F},                                     // sint16
    {0xFF, 0xFF},                                     // uint16
    {0xFF, 0xFF, 0xFF, 0x7F},                         // sint32
    {0xFF, 0xFF, 0xFF, 0xFF},                         // uint32
    {0x00},                                           // string
    {0xFF, 0xFF, 0xFF, 0xFF},                         // float32
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, // float64
    {0x00},                                           // uint8z
    {0x00, 0x00},                                     // uint16z
    {0x00, 0x00, 0x00, 0x00},                         // uint32z
    {0xFF},                                           // byte
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, // sint64
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, // uint64
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, // uint64z
};

} // namespace detail

// Bytes per element; 0 for a code without a table entry. Inline: every
// value read or written looks its type up.
inline std::uint8_t BaseTypeSize(std::uint8_t type)
{
    const std::size_t index = type & BaseTypeNumMask;
    return index < NumBaseTypes ? detail::BaseTypeSizes[index] : 0;
}
// The invalid value as its BaseTypeSize little-endian bytes, so that a stored
// element can be compared with it byte by byte; null without a table entry.
inline const std::uint8_t* BaseTypeInvalidBytes(std::uint8_t type)
{
    const std::size_t index = type & BaseTypeNumMask;
    return index < NumBaseTypes ? detail::BaseTypeInvalid[index] : nullptr;
}

// An element of width little-endian bytes as a number: 1, 2, 4 and 8
// bytes in one load, any other width byte by byte. Inline: every value
// read goes through it.
inline std::uint64_t LoadLittleEndian(const std::uint8_t* bytes, std::size_t width)
{
    if constexpr (std::endian::native == std::endian::little) {
        switch (width) {
        case 1:
            return bytes[0];
        case 2: {
            std::uint16_t v;
            std::memcpy(&v, bytes, 2);
            return v;
        }
        case 4: {
            std::uint32_t v;
            std::memcpy(&v, bytes, 4);
            return v;
        }
        case 8: {
            std::uint64_t v;
            std::memcpy(&v, bytes, 8);
            return v;
        }
        default:
            break;
        }
    }
    std::uint64_t value = 0;
    for (std::size_t k = 0; k < width; ++k)
        value |= std::uint64_t{bytes[k]} << (8 * k);
    return value;
}

// The low width bytes of value, little-endian.
inline void StoreLittleEndian(std::uint8_t* bytes, std::size_t width, std::uint64_t value)
{
    if constexpr (std::endian::native == std::endian::little) {
        switch (width) {
        case 1:
            bytes[0] = static_cast<std::uint8_t>(value);
            return;
        case 2: {
            const auto v = static_cast<std::uint16_t>(value);
            std::memcpy(bytes, &v, 2);
            return;
        }
        case 4: {
            const auto v = static_cast<std::uint32_t>(value);
            std::memcpy(bytes, &v, 4);
            return;
        }
        case 8:
            std::memcpy(bytes, &value, 8);
            return;
        default:
            break;
        }
    }
    for (std::size_t k = 0; k < width; ++k)
        bytes[k] = static_cast<std::uint8_t>(value >> (8 * k));
}

// The invalid value of the float readings: all bits set (a NaN, so compare
// with IsFloat64Invalid / IsFloat32Invalid, never with ==).
double Float64Invalid();
float Float32Invalid();
bool IsFloat64Invalid(double value);
bool IsFloat32Invalid(float value);

} // namespace fit
