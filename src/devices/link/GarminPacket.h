#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One packet of the Garmin device protocol: an id and its data. The
// checksum is what the serial line carries: the two's complement of the
// 8-bit sum of id, data size and data bytes. It is kept up to date by Set
// and SetId; the USB link ignores it.
struct GarminPacket {
    std::uint16_t id = 0;
    std::vector<std::uint8_t> data;
    std::uint8_t checksum = 0;

    GarminPacket() { SetId(0); }
    explicit GarminPacket(std::uint16_t packetId) { SetId(packetId); }
    GarminPacket(std::uint16_t packetId, const void* bytes, std::size_t length) { Set(packetId, bytes, length); }

    void Set(std::uint16_t packetId, const void* bytes, std::size_t length);
    void SetId(std::uint16_t packetId) { Set(packetId, nullptr, 0); }

    // The checksum of an id and data as the serial line counts them (id
    // and size by their low bytes).
    static std::uint8_t Checksum(std::uint16_t packetId, const std::uint8_t* bytes, std::size_t length);
};
