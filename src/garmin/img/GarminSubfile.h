#pragma once

#include <cstddef>
#include <cstdint>

// The subfile types of an IMG container, in the order of their names.
enum GarminSubfileType : unsigned {
    GarminTre = 0,
    GarminLbl = 1,
    GarminRgn = 2,
    GarminNet = 3,
    GarminNod = 4,
    GarminMdr = 5,
    GarminTypSubfile = 6,
    GarminMps = 7,
    GarminUnknown = 8,
};

inline constexpr unsigned GarminSubfileTypeCount = 8;

// The bytes of one subfile, its common header included; not owned.
struct GarminSubfileView {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

// The type named by the three letters at offset 9 of a 512-byte directory
// entry; GarminUnknown for any other name or no entry.
GarminSubfileType GetSubfileType(const std::uint8_t* entry);
