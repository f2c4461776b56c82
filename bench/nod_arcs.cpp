// Decodes every node record of each NOD node section of every tile of a map
// or map set through GarminRouter::GetArcs, as the route search reads them,
// and prints, each as "<number> <label>": the nodes, the arcs GetArcs
// delivered (twins' arcs included), the NOD subfiles' size in MB (10^6
// bytes), the decoding time in ms and the heap allocations made while
// decoding.
//
//     nod_arcs MAP            the figures
//     nod_arcs --dump MAP     per node "node TILE REF LAT LON FLAGS", per arc
//                             "arc TO LENGTH CLASS ACCESS HEADING_IN
//                             HEADING_OUT FLAGS ROAD", per restriction
//                             "restr FROM ROAD EXCEPTION"
//
// REF, TO and FROM are offsets in the node section of the node's tile.
#include "garmin/set/GarminMapSet.h"
#include "garmintools/router/GarminRouter.h"
#include "garmintools/router/GarminRouterListener.h"
#include "platform/files/PathBytes.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

std::atomic<std::size_t> g_allocations{0};

} // namespace

void* operator new(std::size_t size)
{
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

int main(int argc, char** argv)
{
    const bool dump = argc == 3 && std::strcmp(argv[1], "--dump") == 0;
    if (argc != 2 && !dump) {
        std::fprintf(stderr, "usage: nod_arcs [--dump] MAP\n");
        return 2;
    }
    GarminRouter router;
    GarminRouterListener listener(router);
    GarminMapSet map;
    map.AddListener(&listener);
    if (!map.Open(PathToWide(argv[argc - 1]), L"", false)) {
        std::fprintf(stderr, "%s: cannot be opened\n", argv[argc - 1]);
        return 1;
    }
    std::vector<const NodHeader*> views;
    double bytes = 0.0;
    for (const auto& tile : map.GetTiles()) {
        if (const NodHeader* view = router.FindTile(*tile)) {
            views.push_back(view);
            bytes += static_cast<double>(tile->GetNod()->size);
        }
    }
    std::vector<NodArc> arcs(GarminRouter::MaxArcs);
    std::size_t nodes = 0, delivered = 0;
    const std::size_t allocationsBefore = g_allocations.load();
    const auto start = std::chrono::steady_clock::now();
    for (const NodHeader* view : views) {
        NodWalk walk;
        const std::string name = dump ? view->GetTile()->GetTileName() : std::string();
        for (NodNode node = view->NextNode(walk); node; node = view->NextNode(walk)) {
            ++nodes;
            const std::size_t n = router.GetArcs(node, arcs.data(), arcs.size(), nullptr, nullptr);
            delivered += n;
            if (!dump)
                continue;
            double lat = 0.0, lon = 0.0;
            view->GetNodePosition(node, lat, lon);
            std::printf("node %s %u %.7f %.7f %02x\n", name.c_str(), view->GetNodeOffset(node), lat, lon,
                view->GetNodeFlags(node));
            auto offset = [&](NodNode n) {
                const NodHeader* holder = router.GetNodHeader(n);
                return holder ? holder->GetNodeOffset(n) : 0u;
            };
            for (std::size_t i = 0; i < n; ++i) {
                const NodArc& a = arcs[i];
                std::printf("arc %u %u %02x %02x %02x %02x %02x %llu\n", offset(a.to), a.length, a.classByte, a.access,
                    a.headingIn, a.headingOut, a.flags, static_cast<unsigned long long>(a.road));
                for (unsigned r = 0; r < a.restrictionCount; ++r)
                    std::printf("restr %u %u %02x\n", offset(a.restrictions[r].from), a.restrictions[r].GetRoad(),
                        a.restrictions[r].GetException());
            }
        }
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const std::size_t allocations = g_allocations.load() - allocationsBefore;
    if (dump)
        return 0;
    std::printf("%zu nodes\n%zu arcs\n%.3f MB\n%.1f ms\n%zu allocations\n", nodes, delivered, bytes / 1e6, ms,
        allocations);
    return 0;
}
