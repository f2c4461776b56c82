/*
 * Writes one tile's routing graph as text for reading or comparing, walking the node section with
 * a NodWalk and decoding each node's arcs and restrictions on the way. The text is appended, so
 * what the caller's string already holds stays.
 */
#include "garmintools/router/NodDump.h"

#include "garmin/img/GarminSubImage.h"
#include "garmintools/router/NodHeader.h"

#include <algorithm>
#include <cstdio>
#include <vector>

void DumpNodTile(const NodHeader& view, std::string& out)
{
    const std::string tile = view.GetTile() ? view.GetTile()->GetTileName() : std::string("-");
    std::vector<NodArc> arcs(64);
    char line[160];
    NodWalk walk;
    // SourceNode is 0, so the loop ends both at the end of the section and at a record NextNode
    // cannot decode.
    for (NodNode node = view.NextNode(walk); node; node = view.NextNode(walk)) {
        double lat = 0.0, lon = 0.0;
        view.GetNodePosition(node, lat, lon);
        std::snprintf(line, sizeof line, "node %s %u %.7f %.7f %02x\n", tile.c_str(), view.GetNodeOffset(node), lat, lon,
            view.GetNodeFlags(node));
        out += line;
        // The answer counts the arcs of the node, not those stored, so it is cut to the 64 slots.
        const std::size_t n = std::min<std::size_t>(view.ReadNodeArcs(node, arcs.data(), arcs.size()), arcs.size());
        for (std::size_t i = 0; i < n; ++i) {
            const NodArc& a = arcs[i];
            std::snprintf(line, sizeof line, "arc %u %u %02x %02x %02x %02x %02x %llu\n", view.GetNodeOffset(a.to),
                a.length, a.classByte, a.access, a.headingIn, a.headingOut, a.flags,
                static_cast<unsigned long long>(a.road));
            out += line;
            for (unsigned r = 0; r < a.restrictionCount; ++r) {
                const NodArcRestriction& x = a.restrictions[r];
                std::snprintf(line, sizeof line, "restr %u %u %02x\n", view.GetNodeOffset(x.from), x.GetRoad(),
                    x.GetException());
                out += line;
            }
        }
    }
}
