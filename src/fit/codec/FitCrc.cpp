#include "fit/codec/FitCrc.h"

namespace fit {

namespace {

// One nibble at a time: the table holds the CRC of each nibble value.
constexpr std::uint16_t kNibbleCrc[16] = {
    0x0000, 0xCC01, 0xD801, 0x1400, 0xF001, 0x3C00, 0x2800, 0xE401,
    0xA001, 0x6C00, 0x7800, 0xB401, 0x5000, 0x9C01, 0x8801, 0x4400,
};

std::uint16_t updateNibble(std::uint16_t crc, unsigned nibble)
{
    const std::uint16_t t = kNibbleCrc[crc & 0xF];
    crc = static_cast<std::uint16_t>((crc >> 4) & 0x0FFF);
    return static_cast<std::uint16_t>(crc ^ t ^ kNibbleCrc[nibble & 0xF]);
}

} // namespace

std::uint16_t FitCrc16Update(std::uint16_t crc, std::uint8_t byte)
{
    crc = updateNibble(crc, byte & 0xF);
    return updateNibble(crc, byte >> 4);
}

std::uint16_t FitCrc16(const std::uint8_t* bytes, std::size_t length)
{
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < length; ++i)
        crc = FitCrc16Update(crc, bytes[i]);
    return crc;
}

} // namespace fit
