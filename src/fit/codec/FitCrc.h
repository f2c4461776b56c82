#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The FIT file checksum: CRC-16/ARC (reflected polynomial 0xA001, start 0, no
// final XOR). A whole file, its own two CRC bytes included, sums to 0.

namespace fit {

namespace detail {

// The CRC of each byte value, a byte at a time.
constexpr std::array<std::uint16_t, 256> MakeCrcTable()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        std::uint16_t crc = static_cast<std::uint16_t>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>((crc & 1) != 0 ? (crc >> 1) ^ 0xA001 : crc >> 1);
        table[byte] = crc;
    }
    return table;
}

inline constexpr std::array<std::uint16_t, 256> CrcTable = MakeCrcTable();

// Row k: the CRC of a byte followed by k zero bytes, for eight bytes a step.
constexpr std::array<std::array<std::uint16_t, 256>, 8> MakeSlicedCrcTables()
{
    std::array<std::array<std::uint16_t, 256>, 8> tables{};
    tables[0] = MakeCrcTable();
    for (std::size_t k = 1; k < 8; ++k) {
        for (unsigned byte = 0; byte < 256; ++byte) {
            const std::uint16_t previous = tables[k - 1][byte];
            tables[k][byte] = static_cast<std::uint16_t>((previous >> 8) ^ tables[0][previous & 0xFF]);
        }
    }
    return tables;
}

inline constexpr std::array<std::array<std::uint16_t, 256>, 8> SlicedCrcTables =
    MakeSlicedCrcTables();

} // namespace detail

// Inline: the decoder feeds every byte of a file through it.
inline std::uint16_t FitCrc16Update(std::uint16_t crc, std::uint8_t byte)
{
    return static_cast<std::uint16_t>((crc >> 8) ^ detail::CrcTable[(crc ^ byte) & 0xFF]);
}

// The CRC of a block, started from 0.
std::uint16_t FitCrc16(const std::uint8_t* bytes, std::size_t length);
// The same, continued from crc, eight bytes a step.
std::uint16_t FitCrc16Update(std::uint16_t crc, const std::uint8_t* bytes, std::size_t length);

} // namespace fit
