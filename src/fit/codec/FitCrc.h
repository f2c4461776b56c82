#pragma once

#include <cstddef>
#include <cstdint>

// The FIT file checksum: CRC-16/ARC (reflected polynomial 0xA001, start 0, no
// final XOR). A whole file, its own two CRC bytes included, sums to 0.

namespace fit {

std::uint16_t FitCrc16Update(std::uint16_t crc, std::uint8_t byte);
// The CRC of a block, started from 0.
std::uint16_t FitCrc16(const std::uint8_t* bytes, std::size_t length);

} // namespace fit
