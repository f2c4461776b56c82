/*
 * Fills a packet and computes its checksum from the stored copy; null bytes give empty data
 * whatever the length.
 */
#include "devices/link/GarminPacket.h"

void GarminPacket::Set(std::uint16_t packetId, const void* bytes, std::size_t length)
{
    id = packetId;
    const auto* begin = static_cast<const std::uint8_t*>(bytes);
    if (begin == nullptr)
        length = 0;
    data.assign(begin, begin + length);
    checksum = Checksum(id, data.data(), data.size());
}

std::uint8_t GarminPacket::Checksum(std::uint16_t packetId, const std::uint8_t* bytes, std::size_t length)
{
    unsigned sum = (packetId & 0xFFu) + (length & 0xFFu);
    for (std::size_t i = 0; i < length; ++i)
        sum += bytes[i];
    // Id 10 with data 2, 0 sums to 14 and gives 242; the outer mask turns 256 into 0 when the sum
    // is 0.
    return static_cast<std::uint8_t>((256u - (sum & 0xFFu)) & 0xFFu);
}
