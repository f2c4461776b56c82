#pragma once

#include <cstddef>
#include <cstdint>

// A decoded table header of a NOD node section: what the nodes of one block
// group share. Every table lies inside the node section.
struct NodTableInfo {
    const std::uint8_t* header = nullptr;  // null: no usable table
    std::uint8_t format = 0;
    std::int32_t centreLatitude = 0;  // map units
    std::int32_t centreLongitude = 0;
    const std::uint8_t* roads = nullptr;  // entries of 5 bytes
    unsigned roadCount = 0;
    const std::uint8_t* links = nullptr;  // entries of 3 bytes
    unsigned linkCount = 0;
    const std::uint8_t* restrictions = nullptr;  // null without a restriction table
    std::size_t restrictionLength = 0;
    unsigned groups[3] = {0, 0, 0};
    std::size_t size = 0;  // of the header up to the end of the group counts

    bool IsValid() const { return header != nullptr; }
    // The NET road offset of road-table entry i (i below roadCount).
    std::uint32_t GetRoad(unsigned i) const
    {
        const std::uint8_t* e = roads + 5 * i;
        return static_cast<std::uint32_t>(e[0] | (e[1] << 8) | ((e[2] & 0x3F) << 16));
    }
    std::uint8_t GetClass(unsigned i) const { return roads[5 * i + 3]; }
    std::uint8_t GetAccess(unsigned i) const { return roads[5 * i + 4]; }
};
