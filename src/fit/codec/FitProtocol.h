#pragma once

#include <cstdint>
#include <map>

// The FIT protocol versions this library knows, by key: 0 is 1.0 (no
// developer data, no 64-bit integers), 1 is 2.0. A version byte holds the
// major version in its high nibble and the minor version in its low one.

namespace fit {

inline constexpr std::uint8_t MakeFitVersionByte(std::uint8_t major, std::uint8_t minor)
{
    return static_cast<std::uint8_t>((major << 4) | (minor & 0x0F));
}

inline constexpr std::uint8_t FitVersionMajor(std::uint8_t versionByte)
{
    return static_cast<std::uint8_t>(versionByte >> 4);
}

inline constexpr int FitProtocolV1 = 0;
inline constexpr int FitProtocolV2 = 1;

// The table by key; at() throws std::out_of_range for any other key.
const std::map<int, std::uint8_t>& FitProtocolVersions();

} // namespace fit
