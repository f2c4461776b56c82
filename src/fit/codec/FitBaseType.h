#pragma once

#include <cstddef>
#include <cstdint>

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

// Bytes per element; 0 for a code without a table entry.
std::uint8_t BaseTypeSize(std::uint8_t type);
// The invalid value as its BaseTypeSize little-endian bytes, so that a stored
// element can be compared with it byte by byte; null without a table entry.
const std::uint8_t* BaseTypeInvalidBytes(std::uint8_t type);

// The invalid value of the float readings: all bits set (a NaN, so compare
// with IsFloat64Invalid / IsFloat32Invalid, never with ==).
double Float64Invalid();
float Float32Invalid();
bool IsFloat64Invalid(double value);
bool IsFloat32Invalid(float value);

} // namespace fit
