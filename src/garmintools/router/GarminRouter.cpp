/*
 * Answers the route search's questions about the road graph directly from the registered tiles'
 * views. GetArcs is the centre: it joins a node's own arcs, the stubs of the route's ends and the
 * arcs of twin nodes across tile borders, and GetTurnCost then prices the step from one arc to the
 * next. The view cache holds pointers into tiles_, so the two must be emptied together.
 */
#include "garmintools/router/GarminRouter.h"

#include "garmin/img/GarminSubImage.h"
#include "garmin/img/ImgBytes.h"
#include "garmintools/router/IPathProfile.h"
#include "garmintools/router/RouteEndpoint.h"

#include <algorithm>

namespace {

// Drops all but the low 24 bits so that a road compares equal to a restriction's road: 0x1200ABCD
// becomes 0x00ABCD.
std::uint32_t Road24(std::uint64_t road) { return static_cast<std::uint32_t>(road & 0xFFFFFF); }

} // namespace

bool GarminRouter::AddTile(const GarminSubImage& tile)
{
    if (!tile.GetNod() || tiles_.count(&tile))
        return false;
    // Map entries keep their address when others are added, so views already in the cache stay
    // valid. The new tile may bring new road kinds, hence the reset below.
    tiles_[&tile].Init(&tile);
    kindsState_ = KindsState::Unknown;
    return true;
}

void GarminRouter::Clear()
{
    tiles_.clear();
    roadKinds_.clear();
    kindsState_ = KindsState::Unknown;
    // The cached pointers would dangle once tiles_ is empty.
    cached_ = 0;
    // The room kept for the next search goes with the maps.
    spareEntries_ = RouteEntryPool::Spare();
    // Swapping with an empty vector releases the memory; clear() would keep the capacity.
    std::vector<OpenPair>().swap(spareOpen_);
}

// Finds the lower bound by trying the profile on made-up arcs of every road kind. The kinds are
// gathered once and kept until the tiles change, but the costs are computed anew on each call,
// since they depend on the profile.
double GarminRouter::GetLeastCostPerUnit(const IPathProfile& profile)
{
    if (kindsState_ == KindsState::Unknown) {
        kindsState_ = KindsState::Complete;
        roadKinds_.clear();
        std::vector<std::uint16_t> kinds;
        for (const auto& [tile, view] : tiles_) {
            if (!view.ListRoadKinds(kinds))
                kindsState_ = KindsState::Incomplete;
            roadKinds_.insert(roadKinds_.end(), kinds.begin(), kinds.end());
        }
        // The stubs that join a route's ends to the graph may have the
        // neutral class and access.
        roadKinds_.push_back(0);
        std::sort(roadKinds_.begin(), roadKinds_.end());
        roadKinds_.erase(std::unique(roadKinds_.begin(), roadKinds_.end()), roadKinds_.end());
    }
    // With kinds unread, a computed minimum could lie above the true one and make the estimate too
    // high, so the floor value is used.
    if (kindsState_ != KindsState::Complete)
        return 1.0;
    // Every kind with every combination of the arc flags a profile may
    // look at; a long arc, so that a cost rounded down says little less.
    constexpr std::uint16_t Length = 4096;
    constexpr std::uint8_t FlagBits[] = {NodArc::Group1, NodArc::Group2, NodArc::Group3, NodArc::Forward,
        NodArc::Curve};
    double least = 0.0;
    bool any = false;
    for (const std::uint16_t kind : roadKinds_) {
        // The five flags give 32 combinations; combination 5 has bits 0 and 2 and so sets Group1
        // and Group3.
        for (unsigned combination = 0; combination < 32; ++combination) {
            NodArc arc;
            arc.classByte = static_cast<std::uint8_t>(kind >> 8);
            arc.access = static_cast<std::uint8_t>(kind & 0xFF);
            arc.length = Length;
            for (unsigned bit = 0; bit < 5; ++bit)
                if (combination & (1u << bit))
                    arc.flags |= FlagBits[bit];
            const std::int64_t cost = profile.GetCost(arc);
            if (cost < 0)
                continue;
            // A cost of 6144 for the 4096 units gives 1.5 per unit. Negative costs mark arcs the
            // profile refuses and were skipped above.
            const double perUnit = static_cast<double>(cost) / Length;
            if (!any || perUnit < least)
                least = perUnit;
            any = true;
        }
    }
    return any ? std::max(1.0, least) : 1.0;
}

const NodHeader* GarminRouter::FindTile(const GarminSubImage& tile) const
{
    const auto it = tiles_.find(&tile);
    return it != tiles_.end() ? &it->second : nullptr;
}

const NodHeader* GarminRouter::GetNodHeader(NodNode node)
{
    for (std::size_t i = 0; i < cached_; ++i) {
        const NodHeader* view = cache_[i];
        if (view->HoldsNode(node)) {
            // Moves the hit to the front and shifts those before it back by one: A B C with a hit
            // on C becomes C A B.
            std::rotate(cache_.begin(), cache_.begin() + static_cast<std::ptrdiff_t>(i),
                cache_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            return view;
        }
    }
    for (const auto& [tile, view] : tiles_) {
        if (!view.HoldsNode(node))
            continue;
        // The count grows up to five. The rotation brings the last counted slot to the front,
        // where it is overwritten, so a full cache loses the view used longest ago.
        cached_ = std::min(cached_ + 1, CacheSize);
        std::rotate(cache_.begin(), cache_.begin() + static_cast<std::ptrdiff_t>(cached_) - 1,
            cache_.begin() + static_cast<std::ptrdiff_t>(cached_));
        cache_[0] = &view;
        return &view;
    }
    return nullptr;
}

bool GarminRouter::GetNodePosition(NodNode node, double& latitude, double& longitude)
{
    const NodHeader* view = GetNodHeader(node);
    return view && view->GetNodePosition(node, latitude, longitude);
}

std::size_t GarminRouter::FindTilesAt(const GarminSubImage* excluded, double latitude, double longitude,
    const NodHeader** out, std::size_t room) const
{
    std::size_t count = 0;
    for (const auto& [tile, view] : tiles_) {
        const TreFile* tre = tile->GetTre();
        if (tile == excluded || !tre)
            continue;
        const double west = tre->GetWest();
        const double east = west == -180.0 && tre->GetEast() == -180.0 ? 180.0 : tre->GetEast();
        // Both edges count as inside, so a point on a shared border is found in the tiles on
        // either side.
        if (tre->GetSouth() <= latitude && latitude <= tre->GetNorth() && west <= longitude && longitude <= east) {
            if (count < room)
                out[count] = &view;
            ++count;
        }
    }
    return count;
}

std::size_t GarminRouter::GetBoundaryArcs(NodNode node, NodArc* out, std::size_t room)
{
    const NodHeader* view = GetNodHeader(node);
    std::int32_t lat24, lon24;
    if (!view || !view->GetNodePosition24(node, lat24, lon24))
        return 0;
    const NodHeader* others[MaxArcs];
    // FindTilesAt counts beyond the room it was given, so the count is capped to the pointers
    // really written.
    const std::size_t found = std::min(
        FindTilesAt(view->GetTile(), CoordToDegrees(lat24), CoordToDegrees(lon24), others, MaxArcs), MaxArcs);
    twins_.resize(MaxArcs);
    std::size_t delivered = 0;
    for (std::size_t i = 0; i < found; ++i) {
        const NodNode twin = others[i]->FindBoundaryNode(lat24, lon24);
        if (!twin)
            continue;
        // Read into the scratch list first: a twin that does not fit in the
        // room left adds nothing.
        const std::size_t k = others[i]->ReadNodeArcs(twin, twins_.data(), twins_.size());
        if (k <= twins_.size() && k < room - delivered) {
            std::copy_n(twins_.begin(), k, out + delivered);
            delivered += k;
        }
    }
    return delivered;
}

std::size_t GarminRouter::GetArcs(NodNode node, NodArc* out, std::size_t room, const RouteEndpoint* source,
    const RouteEndpoint* destination)
{
    if (node == SourceNode) {
        std::size_t n = 0;
        for (std::size_t i = 0; source && i < source->stubCount && n < room; ++i) {
            out[n] = source->stubs[i];
            // A source stub's restrictions concern the arcs that follow it; they are moved onto
            // those arcs when the stub's end node is asked for.
            out[n++].restrictionCount = 0;
        }
        return n;
    }
    if (node == DestinationNode)
        return 0;
    const NodHeader* view = GetNodHeader(node);
    std::size_t n = view ? std::min(view->ReadNodeArcs(node, out, room), room) : 0;
    auto addStubsFrom = [&](NodNode from) {
        for (std::size_t i = 0; destination && i < destination->stubCount && n < room; ++i)
            if (destination->stubs[i].from == from)
                out[n++] = destination->stubs[i];
    };
    addStubsFrom(node);
    // A restriction that applies after the road the source lies on applies
    // after the source stub too.
    for (std::size_t s = 0; source && s < source->stubCount; ++s) {
        const NodArc& stub = source->stubs[s];
        if (stub.to != node)
            continue;
        for (unsigned r = 0; r < stub.restrictionCount; ++r) {
            const NodArcRestriction& restriction = stub.restrictions[r];
            for (std::size_t i = 0; i < n; ++i) {
                NodArc& arc = out[i];
                // A stub's restriction names the arc that may not follow it, by end node and road.
                // It is turned round here into one on that arc naming the stub, the form
                // GetTurnCost tests. The exception goes above the road's 24 bits: exception 2 and
                // road 0x1234 give 0x02001234.
                if (arc.to == restriction.from && Road24(arc.road) == restriction.GetRoad())
                    arc.AddRestriction(SourceNode,
                        Road24(stub.road) | (static_cast<std::uint32_t>(restriction.GetException()) << 24));
            }
        }
    }
    if (view && (view->GetNodeFlags(node) & NodHeader::NodeBoundary) && n < room) {
        const std::size_t first = n;
        const std::size_t m = GetBoundaryArcs(node, out + n, room - n);
        n += m;
        for (std::size_t i = first; i < first + m; ++i)
            if (i == first || out[i].from != out[i - 1].from)
                addStubsFrom(out[i].from);
    }
    return n;
}

// Checks run from strongest to weakest: free stubs, restrictions, profile exemptions, forbidden
// turns back, then penalties. The arc b must be an element of arcs, because it is recognised by
// address below.
std::int64_t GarminRouter::GetTurnCost(const NodArc& a, const NodArc& b, const NodArc* arcs, std::size_t n,
    const IPathProfile& profile)
{
    if ((a.flags | b.flags) & NodArc::ZeroStub)
        return 0;
    for (unsigned r = 0; r < b.restrictionCount && r < NodArc::MaxRestrictions; ++r) {
        const NodArcRestriction& restriction = b.restrictions[r];
        if (restriction.from == a.from && restriction.GetRoad() == Road24(a.road) &&
            !profile.IgnoresRestriction(restriction))
            return -1;
    }
    if (profile.IgnoresTurnCosts())
        return 0;
    if (a.flags & NodArc::Group1)
        return 0;
    // The byte difference wraps round the circle and is cut into 16 sectors: 10 after 250 differs
    // by 16, sector 1. Sectors 7 to 9 are close to an about-turn, refused below between two fast
    // roads that both bar pedestrians or bicycles.
    const unsigned d = static_cast<std::uint8_t>(b.headingIn - a.headingOut) >> 4;
    constexpr std::uint8_t Closed = NodArc::NoPedestrians | NodArc::NoBicycles;
    if (d >= 7 && d <= 9 && a.GetSpeedClass() >= 3 && b.GetSpeedClass() >= 3 && (a.access & Closed) &&
        (b.access & Closed))
        return -1;
    if (a.road == b.road && ((a.flags ^ b.flags) & NodArc::Forward))
        return profile.AllowsTurnBack() ? 20 : -1;
    if (a.GetRoadClass() < b.GetRoadClass())
        return d <= 2 ? 5 : d <= 7 ? 10 : 14;
    std::int64_t c = 0;
    // Counts the other arcs whose road class is at least that of a. One or none costs nothing;
    // with three, sector 4 costs 14 and sector 1 costs 9.
    for (std::size_t i = 0; i < n; ++i)
        c += &arcs[i] != &b && arcs[i].GetRoadClass() >= a.GetRoadClass();
    if (c <= 1)
        return 0;
    return d >= 3 && d <= 13 ? 2 * c + 8 : 2 * c + 3;
}

bool GarminRouter::CanLeave(const NodHeader& view, NodNode node, NodNode to, const IPathProfile& profile)
{
    if (!node)
        return false;
    // The node wanted is the node itself, so no arc is needed and none is read.
    if (node == to)
        return true;
    NodArc arcs[MaxArcs];
    const std::size_t n = std::min(view.ReadNodeArcs(node, arcs, MaxArcs), MaxArcs);
    for (std::size_t i = 0; i < n; ++i)
        if (profile.GetCost(arcs[i]) != -1 && (!to || arcs[i].to == to))
            return true;
    return false;
}
