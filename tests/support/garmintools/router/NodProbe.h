#pragma once

// Reads a NOD view the way hostile data would be met: every byte offset of
// the node section taken as a node, every boundary record looked up, the
// node walk run to its end. Counts the answers that leave the section.

#include "garmintools/router/NodHeader.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace kvtest::router {

struct NodProbeCounts {
    std::size_t nodes = 0;   // offsets with arcs
    std::size_t arcs = 0;
    std::size_t walked = 0;  // nodes the walk visited
    std::size_t faults = 0;  // arcs or restrictions naming a node outside
    std::vector<std::uint16_t> kinds;  // NodHeader::ListRoadKinds
    bool kindsComplete = false;
};

inline NodProbeCounts ProbeNod(const NodHeader& nod)
{
    NodProbeCounts counts;
    std::vector<NodArc> arcs(64);
    std::vector<NodArc> few(2);
    for (std::size_t offset = 0; offset < nod.GetNodeSectionSize(); ++offset) {
        const NodNode node = nod.GetNode(static_cast<std::uint32_t>(offset));
        double lat, lon;
        nod.GetNodePosition(node, lat, lon);
        std::size_t end = 0;
        if (nod.GetNodeRecordEnd(node, end) && (end <= offset || end > nod.GetNodeSectionSize()))
            ++counts.faults;
        const std::size_t n = std::min(nod.ReadNodeArcs(node, arcs.data(), arcs.size()), arcs.size());
        // A short list is written no further than asked.
        nod.ReadNodeArcs(node, few.data(), few.size(), NodHeader::KeepFinalHeadings);
        counts.nodes += n > 0;
        counts.arcs += n;
        for (std::size_t i = 0; i < n; ++i) {
            const NodArc& a = arcs[i];
            if (a.from != node || !nod.HoldsNode(a.to) || a.restrictionCount > NodArc::MaxRestrictions)
                ++counts.faults;
            for (unsigned r = 0; r < a.restrictionCount && r < NodArc::MaxRestrictions; ++r)
                counts.faults += !nod.HoldsNode(a.restrictions[r].from);
        }
    }
    for (std::size_t i = 0; i < nod.GetBoundaryCount(); ++i) {
        NodNode node = 0;
        double lat, lon;
        if (nod.GetBoundaryRecord(i, node, lat, lon)) {
            counts.faults += !nod.HoldsNode(node);
            const NodNode twin = nod.FindBoundaryNode(static_cast<std::int32_t>(std::lround(lat / (360.0 / 16777216.0))),
                static_cast<std::int32_t>(std::lround(lon / (360.0 / 16777216.0))));
            counts.faults += twin != 0 && !nod.HoldsNode(twin);
        }
    }
    counts.kindsComplete = nod.ListRoadKinds(counts.kinds);
    NodWalk walk;
    for (NodNode node = nod.NextNode(walk); node; node = nod.NextNode(walk)) {
        counts.faults += !nod.HoldsNode(node);
        if (++counts.walked > nod.GetNodeSectionSize()) {
            ++counts.faults;  // the walk does not end
            break;
        }
    }
    return counts;
}

} // namespace kvtest::router
