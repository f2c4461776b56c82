#pragma once

#include "garmintools/router/NodArc.h"

#include <cstdint>
#include <limits>

// One state of a route search: the arc at `arc index` of the node's arcs,
// reached from the predecessor's arc, with the cost to the arc's end (g) and
// that cost plus the estimate of the rest (f). The entry keeps what the
// search reads of its arc (SetArc), so that taking it from the open list
// needs no second decoding of the node's arcs.
struct RouteSearchEntry {
    static constexpr std::uint32_t ArcIndexMask = 0xFF;
    static constexpr std::uint32_t Anchor = 0x100;        // later frames or the path lead back here
    static constexpr std::uint32_t Start = 0x200;         // a source stub
    static constexpr std::uint32_t ToDestination = 0x400; // the arc ends at the destination point
    static constexpr std::uint32_t Retained = 0x800;      // compaction marks
    static constexpr std::uint32_t Dropped = 0x1000;
    static constexpr std::uint64_t Infinite = std::numeric_limits<std::uint64_t>::max();
    static constexpr std::uint32_t NoRoad = 0xFFFFFFFF;

    NodNode node = 0;
    std::uint32_t flags = 0;
    // The arc's class byte, access byte, final heading and arc flags.
    std::uint8_t arcClass = 0;
    std::uint8_t arcAccess = 0;
    std::uint8_t arcHeadingOut = 0;
    std::uint8_t arcFlags = 0;
    RouteSearchEntry* predecessor = nullptr;
    std::uint64_t g = 0;
    std::uint64_t f = 0;
    // The arc's start: the node itself, or for an arc of a tile boundary
    // node its twin in the neighbouring tile, which restrictions name.
    NodNode arcFrom = 0;
    NodNode arcTo = 0;
    std::uint32_t arcRoad = NoRoad;  // the arc's NET road offset, NoRoad for none

    unsigned GetArcIndex() const { return flags & ArcIndexMask; }
    void SetArc(const NodArc& arc)
    {
        arcClass = arc.classByte;
        arcAccess = arc.access;
        arcHeadingOut = arc.headingOut;
        arcFlags = arc.flags;
        arcFrom = arc.from;
        arcTo = arc.to;
        arcRoad = arc.road == NodArc::NoRoad ? NoRoad : static_cast<std::uint32_t>(arc.road);
    }
    // The arc as the search's turn costs see it: its ends, road, class,
    // access, final heading and flags, without restrictions.
    NodArc GetArc() const
    {
        NodArc arc;
        arc.from = arcFrom;
        arc.to = arcTo;
        arc.classByte = arcClass;
        arc.access = arcAccess;
        arc.headingOut = arcHeadingOut;
        arc.flags = arcFlags;
        arc.road = arcRoad == NoRoad ? NodArc::NoRoad : arcRoad;
        return arc;
    }
    bool Has(std::uint32_t bits) const { return (flags & bits) != 0; }
    // Only the retained mark of the two compaction marks is set.
    bool IsRetained() const { return (flags & (Retained | Dropped)) == Retained; }
};
