// The queue dumps of the route search: at the start of every frame the open
// list is handed to the dump writer, one arc per live entry, named with the
// entry's nodes and costs in metres.
#include "garmintools/router/GarminRouter.h"

#include "garmin/img/GarminSubImage.h"
#include "garmintools/router/RouteSearchEntry.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double MetresPerUnit = 4.8;

} // namespace

std::wstring GarminRouter::FormatDumpPath(const std::wstring& base, std::size_t frame)
{
    wchar_t number[32];
    std::swprintf(number, 32, L".%02zu.gpx", frame);
    return base + number;
}

std::wstring GarminRouter::GetNodeName(NodNode node, GarminPosition& position, const RouteEndpoint& source,
    const RouteEndpoint& destination)
{
    if (node == SourceNode || node == DestinationNode) {
        const RouteEndpoint& endpoint = node == SourceNode ? source : destination;
        position = endpoint.query;
        return node == SourceNode ? L"Src" : L"Dst";
    }
    wchar_t text[64];
    const NodHeader* view = GetNodHeader(node);
    if (view && view->GetTile() && view->GetNodePosition(node, position.lat, position.lon)) {
        const std::string tile = view->GetTile()->GetTileName();
        std::swprintf(text, 64, L"%s:%08llx", tile.c_str(), static_cast<unsigned long long>(node));
        return text;
    }
    position = GarminPosition{0.0, 0.0};
    std::swprintf(text, 64, L"%08llx", static_cast<unsigned long long>(node));
    return text;
}

void GarminRouter::TraceArc(RouteQueueDump& dump, NodNode start, unsigned arcIndex, const NodArc& arc,
    std::uint64_t g, std::uint64_t f, const RouteEndpoint& source, const RouteEndpoint& destination)
{
    GarminPosition from, to;
    const std::wstring fromName = GetNodeName(start, from, source, destination);
    const std::wstring toName = GetNodeName(arc.to, to, source, destination);
    const double gm = static_cast<double>(g) * MetresPerUnit;
    const double fm = static_cast<double>(f) * MetresPerUnit;
    std::vector<wchar_t> name(fromName.size() + toName.size() + 256);
    std::swprintf(name.data(), name.size(), L"%ls.%02x-%ls %.0f+%.0f+%.0f(%.0f)=%.0f(g)+%.0f(h)=%.0f f=%.0f[m]",
        fromName.c_str(), arcIndex, toName.c_str(), gm, 0.0, 0.0, arc.length * MetresPerUnit, gm, 0.0, gm, fm);
    dump.arcs.push_back({name.data(), from, to});
}

void GarminRouter::DumpQueue(const std::vector<OpenPair>& open, const RouteEndpoint& source,
    const RouteEndpoint& destination, const std::wstring& path)
{
    if (!queueDumpWriter_)
        return;
    RouteQueueDump dump;
    // Walk a copy in heap order: the search's own list stays as it is.
    std::vector<OpenPair> queue = open;
    std::vector<NodArc> arcs(MaxArcs);
    while (!queue.empty()) {
        std::pop_heap(queue.begin(), queue.end(), OpenKeyGreater());
        const auto [key, e] = queue.back();
        queue.pop_back();
        if (key != e->f)
            continue;  // improved later: the entry is traced under its newer key
        const unsigned i = e->GetArcIndex();
        if (i < GetArcs(e->node, arcs.data(), MaxArcs, &source, &destination))
            TraceArc(dump, e->node, i, arcs[i], e->g, e->f, source, destination);
    }
    queueDumpWriter_(dump, path);
}
