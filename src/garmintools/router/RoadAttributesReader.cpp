/*
 * Looks up a line's road in the tile's routing graph and reports its class, access and group. The
 * line's NET record leads to the road's first routing node, whose arcs are then searched for that
 * road. The output is written only on a match, so it keeps its old values on false.
 */
#include "garmintools/router/RoadAttributesReader.h"

#include "garmin/img/NetRoad.h"
#include "garmin/img/RgnObject.h"
#include "garmintools/router/NodHeader.h"

#include <algorithm>

bool ReadRoadAttributes(const GarminSubImage& tile, const RgnObject& line, GarminMapSet::RoadAttributes& out)
{
    constexpr std::uint64_t RoadBits = 0x3FFFFF;
    constexpr std::size_t MaxArcs = 64;
    std::uint64_t offset = 0;
    const std::uint8_t* record = line.GetNetRoad(&offset);
    if (record == nullptr)
        return false;
    const NetRoad road(tile, record);
    if (!road.IsValid() || road.GetNodePointer() == nullptr)
        return false;
    NodHeader nod;
    if (!nod.Init(&tile))
        return false;
    const NodNode first = nod.GetRoadFirstNode(road.GetNodeOffset());
    if (first == SourceNode)
        return false;
    NodArc arcs[MaxArcs];
    // The count reported may exceed what was written: 70 is cut to 64, which keeps the loop inside
    // the array.
    const std::size_t count = std::min(
        nod.ReadNodeArcs(first, arcs, MaxArcs, NodHeader::KeepFinalHeadings | NodHeader::SkipRestrictions), MaxArcs);
    for (std::size_t i = 0; i < count; ++i) {
        const NodArc& arc = arcs[i];
        // Both sides are masked to 22 bits, the width NodTableInfo::GetRoad decodes.
        if ((arc.road & RoadBits) != (offset & RoadBits))
            continue;
        out.classByte = arc.classByte;
        out.access = arc.access;
        out.group = (arc.flags & NodArc::Group1) ? 1u : (arc.flags & NodArc::Group2) ? 2u : (arc.flags & NodArc::Group3) ? 3u : 0u;
        return true;
    }
    return false;
}
