#pragma once

#include <cstddef>
#include <cstdint>

// A routing node: the address of its record in a tile's mapped NOD subfile,
// so that nodes of all the tiles of a map set are told apart. Two values are
// never records: the route's source point and its destination point.
using NodNode = std::uintptr_t;
inline constexpr NodNode SourceNode = 0;
inline constexpr NodNode DestinationNode = 1;

// A turn restriction on an arc: an approach from node `from` along the road
// may not continue on the arc, unless the exception byte frees the traveller.
struct NodArcRestriction {
    NodNode from = 0;
    // The NET road offset in bits 0-23, the exception byte in bits 24-31.
    std::uint32_t road = 0;

    std::uint32_t GetRoad() const { return road & 0xFFFFFF; }
    std::uint8_t GetException() const { return static_cast<std::uint8_t>(road >> 24); }
};

// An arc of the road graph, decoded from a NOD subfile or built to join a
// route's end point to the graph.
struct NodArc {
    // Arc flags.
    static constexpr std::uint8_t ZeroStub = 0x01;  // a stub arc of length 0
    static constexpr std::uint8_t Group2 = 0x02;    // road group 2: tracks
    static constexpr std::uint8_t Group3 = 0x04;    // road group 3: ferries
    static constexpr std::uint8_t Forward = 0x08;   // direction bit
    static constexpr std::uint8_t Curve = 0x10;     // curve data present
    static constexpr std::uint8_t Group1 = 0x40;    // road group 1: no turn cost when left
    // Class byte and access byte bits.
    static constexpr std::uint8_t OneWay = 0x08;
    static constexpr std::uint8_t Toll = 0x80;
    static constexpr std::uint8_t NoCars = 0x01;
    static constexpr std::uint8_t NoPedestrians = 0x10;
    static constexpr std::uint8_t NoBicycles = 0x20;
    static constexpr std::size_t MaxRestrictions = 8;
    static constexpr std::uint64_t NoRoad = ~std::uint64_t{0};

    NodNode from = 0;
    NodNode to = 0;
    std::uint16_t length = 0;  // 4.8 m units, 0xFFFF for 65535 or more
    std::uint8_t classByte = 0;
    std::uint8_t access = 0;
    std::uint8_t headingIn = 0;  // 256 units a turn
    std::uint8_t headingOut = 0;
    std::uint8_t flags = 0;
    std::uint8_t roadIndex = 0;
    std::uint64_t road = NoRoad;  // NET road offset, 22 bits used
    NodArcRestriction restrictions[MaxRestrictions];
    std::uint8_t restrictionCount = 0;

    unsigned GetRoadClass() const { return classByte & 7u; }
    unsigned GetSpeedClass() const { return (classByte >> 4) & 7u; }
    bool IsOneWay() const { return (classByte & OneWay) != 0; }
    // A one-way arc travelled against its direction.
    bool IsAgainst() const { return IsOneWay() && !(flags & Forward); }
    // Adds a restriction; false when the arc holds the most already.
    bool AddRestriction(NodNode node, std::uint32_t roadWord)
    {
        if (restrictionCount >= MaxRestrictions)
            return false;
        restrictions[restrictionCount++] = NodArcRestriction{node, roadWord};
        return true;
    }
};
