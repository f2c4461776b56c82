/*
 * Runs the checksum over a block in steps of eight, then four, then single bytes, passing crc
 * along, so data may be split anywhere between calls. 15 bytes take one step of each size and
 * three singles.
 */
#include "fit/codec/FitCrc.h"

namespace fit {

std::uint16_t FitCrc16Update(std::uint16_t crc, const std::uint8_t* bytes, std::size_t length)
{
    const auto& t = detail::SlicedCrcTables;
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        // Only the first two bytes meet the 16-bit crc; each byte's row is the number of bytes
        // after it in the step.
        const unsigned a = (crc ^ bytes[i]) & 0xFF;
        const unsigned b = ((crc >> 8) ^ bytes[i + 1]) & 0xFF;
        crc = static_cast<std::uint16_t>(t[7][a] ^ t[6][b] ^ t[5][bytes[i + 2]] ^ t[4][bytes[i + 3]]
                                         ^ t[3][bytes[i + 4]] ^ t[2][bytes[i + 5]]
                                         ^ t[1][bytes[i + 6]] ^ t[0][bytes[i + 7]]);
    }
    for (; i + 4 <= length; i += 4) {
        const unsigned a = (crc ^ bytes[i]) & 0xFF;
        const unsigned b = ((crc >> 8) ^ bytes[i + 1]) & 0xFF;
        crc = static_cast<std::uint16_t>(t[3][a] ^ t[2][b] ^ t[1][bytes[i + 2]] ^ t[0][bytes[i + 3]]);
    }
    for (; i < length; ++i)
        crc = FitCrc16Update(crc, bytes[i]);
    return crc;
}

std::uint16_t FitCrc16(const std::uint8_t* bytes, std::size_t length)
{
    return FitCrc16Update(0, bytes, length);
}

} // namespace fit
