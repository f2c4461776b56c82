#pragma once

#include "garmintools/router/NodArc.h"

#include <cstdint>
#include <limits>

// One state of a route search: the arc at `arc index` of the node's arcs,
// reached from the predecessor's arc, with the cost to the arc's end (g) and
// that cost plus the estimate of the rest (f).
struct RouteSearchEntry {
    static constexpr std::uint32_t ArcIndexMask = 0xFF;
    static constexpr std::uint32_t Anchor = 0x100;        // later frames or the path lead back here
    static constexpr std::uint32_t Start = 0x200;         // a source stub
    static constexpr std::uint32_t ToDestination = 0x400; // the arc ends at the destination point
    static constexpr std::uint32_t Retained = 0x800;      // compaction marks
    static constexpr std::uint32_t Dropped = 0x1000;
    static constexpr std::uint64_t Infinite = std::numeric_limits<std::uint64_t>::max();

    NodNode node = 0;
    std::uint32_t flags = 0;
    RouteSearchEntry* predecessor = nullptr;
    std::uint64_t g = 0;
    std::uint64_t f = 0;

    unsigned GetArcIndex() const { return flags & ArcIndexMask; }
    bool Has(std::uint32_t bits) const { return (flags & bits) != 0; }
    // Only the retained mark of the two compaction marks is set.
    bool IsRetained() const { return (flags & (Retained | Dropped)) == Retained; }
};
