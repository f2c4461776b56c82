// The route endpoints of GarminRouter: attaching free positions to roads,
// the stub arcs that join them to the road graph, and the pieces of a route
// along the roads they lie on.
#include "garmintools/router/GarminRouter.h"

#include "garmin/img/GarminSubImage.h"
#include "garmin/img/ImgBytes.h"
#include "garmin/img/NetRoad.h"
#include "garmin/img/RgnCursor.h"
#include "garmintools/router/IPathProfile.h"
#include "garmintools/router/SegmentDistance.h"
#include "geo/base/Geodesy.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <unordered_set>

namespace {

// Compares exactly, without a tolerance, so a point matches only if both coordinates are the same
// doubles.
bool Same(const GarminPosition& a, const GarminPosition& b) { return a.lat == b.lat && a.lon == b.lon; }

// The first polyline index whose point is the node's position, or -1.
int FindPoint(const GarminPosition* polyline, std::size_t count, double lat, double lon)
{
    // A road that passes the same position twice, such as a closed loop, gives the lower index.
    for (std::size_t i = 0; i < count; ++i)
        if (polyline[i].lat == lat && polyline[i].lon == lon)
            return static_cast<int>(i);
    return -1;
}

// The positions hold latitude first, but the geodesy calls take longitude first, hence the swapped
// arguments.
double Length(const GarminPosition& a, const GarminPosition& b) { return GreatCircleDistance(a.lon, a.lat, b.lon, b.lat); }

// Degrees of the direction from one point to the other; the distance that comes with it is
// dropped.
double Azimuth(const GarminPosition& from, const GarminPosition& to)
{
    double distance, azimuth;
    GeoDistanceAzimuth(from.lon, from.lat, to.lon, to.lat, distance, azimuth, GeodesyMethod::Ellipsoid);
    return azimuth;
}

// Maps the full circle to 256 steps, cutting off the fraction. 90 degrees gives 64, 360 gives 256
// and wraps to 0, and -90 gives -64, which the mask turns into 192.
std::uint8_t HeadingByte(double degrees)
{
    return static_cast<std::uint8_t>(static_cast<int>(degrees / 360.0 * 256.0) & 0xFF);
}

// A stub of the given length in metres: no road, neutral class and access.
// Lengths of 65535 units (314 km) or more saturate, as NOD lengths do.
NodArc Stub(NodNode from, NodNode to, double metres, double heading)
{
    NodArc stub;
    stub.from = from;
    stub.to = to;
    // Metres become 4.8 m units, rounded down: 100 m is 20.83 units and is stored as 20.
    stub.length = static_cast<std::uint16_t>(std::min(metres / 4.8, 65535.0));
    // The flag marks a distance of exactly zero. A 3 m stub also has length 0 after the division
    // but doesn't get the flag.
    stub.flags = metres == 0.0 ? NodArc::ZeroStub : 0;
    stub.headingIn = stub.headingOut = HeadingByte(heading);
    return stub;
}

// Gives a stub the road attributes of the real arc it is cut from; ends, length, headings and
// restrictions stay the stub's own. The flags are overwritten, so a caller has to set ZeroStub
// again afterwards.
void CopyRoad(NodArc& stub, const NodArc& real)
{
    stub.classByte = real.classByte;
    stub.access = real.access;
    stub.flags = real.flags;
    stub.roadIndex = real.roadIndex;
    stub.road = real.road;
}

int HeadingDifference(std::uint8_t a, std::uint8_t b) { return std::abs(static_cast<int>(a) - static_cast<int>(b)); }

} // namespace

// Finds the nearest road the route may use at this end. Tiles and subdivisions are filtered by
// their bounds, then each remaining road is measured segment by segment, and a road counts only if
// FindRoadNodes links it to a node and the profile leaves it at least one flag. Returns false if
// no road qualifies or on cancel; after a cancel the endpoint may already hold a candidate road
// without its query and snapped positions.
bool GarminRouter::SnapToRoad(RouteEndpoint& endpoint, const IPathProfile& profile, double latitude, double longitude,
    bool isSource, const std::atomic<bool>* cancel)
{
    auto cancelled = [&] { return cancel && cancel->load(); };
    const GarminPosition query{latitude, longitude};
    double best = DBL_MAX;
    bool stored = false;
    // A road can be met through several polylines and subdivisions; its record address makes sure
    // it is measured once.
    std::unordered_set<const std::uint8_t*> examined;
    for (const auto& [tile, view] : tiles_) {
        const TreFile* tre = tile->GetTre();
        if (!tre || !tre->HasLevel(0))
            continue;
        const double west = tre->GetWest();
        // With both edges at -180 the tile spans the whole circle, so its east edge has to read as
        // 180 or no longitude above -180 would pass the test below.
        const double east = west == -180.0 && tre->GetEast() == -180.0 ? 180.0 : tre->GetEast();
        if (!(tre->GetSouth() <= latitude && latitude <= tre->GetNorth() && west <= longitude && longitude <= east))
            continue;
        for (unsigned j = 0; j < tre->GetSubdivisionCount(0); ++j) {
            if (cancelled())
                return false;
            double north, subEast, south, subWest;
            if (!tre->GetSubdivisionBounds(0, j, north, subEast, south, subWest) || !(south <= latitude &&
                    latitude <= north && subWest <= longitude && longitude <= subEast))
                continue;
            RgnCursor cursor;
            for (bool more = cursor.BeginPolylines(*tile, 0, j, true); more; more = cursor.Next()) {
                if (cancelled())
                    return false;
                const RgnObject& object = cursor.Object();
                const std::uint8_t* record = object.GetNetRoad();
                if (!record || !examined.insert(record).second)
                    continue;
                NetRoad road;
                // A road without a node pointer has no link to the road graph, so no route could
                // get on or off it.
                if (!road.Parse(*tile, record) || !road.GetNodePointer())
                    continue;
                // The buffer is a member shared with EmitArcPoints and is refilled for the next
                // road, which is why an accepted road is copied into the endpoint.
                points_.clear();
                road.GetPolylines(points_, 0);
                double roadBest = DBL_MAX;
                int t = 0;
                double e = 0.0;
                for (std::size_t k = 1; k < points_.size(); ++k) {
                    // A segment of zero length has no direction to project the query onto.
                    if (Same(points_[k - 1], points_[k]))
                        continue;
                    double f;
                    const double d = SegmentDistance(points_[k - 1], points_[k], query, f);
                    // t is the index of the segment's first point and e the fraction along it, so
                    // e = 0.25 with t = 3 lies a quarter of the way from point 3 to point 4.
                    if (d < roadBest)
                        roadBest = d, t = static_cast<int>(k) - 1, e = f;
                }
                RouteEndpoint::NodeLink back, forward;
                // The distance is tested first, so the walk over the node arcs is spent only on
                // roads nearer than the best so far. The comparison is strict: of two equally near
                // roads the first one stays.
                if (!(roadBest < best) ||
                    !FindRoadNodes(back, forward, points_.data(), points_.size(), t, e, view, road.GetNodeOffset()))
                    continue;
                std::uint8_t flags = 0;
                const NodNode b = back.node, f = forward.node;
                // With a node on one side only, the endpoint attaches to that node and the profile
                // is not asked.
                if (!f) {
                    flags = isSource ? RouteEndpoint::StartAtBack : RouteEndpoint::EndAtBack;
                } else if (!b) {
                    flags = isSource ? RouteEndpoint::StartAtForward : RouteEndpoint::EndAtForward;
                } else if (e <= 0.0 && back.index == t) {
                    // The foot lies exactly on the back node, so the endpoint attaches to the node
                    // itself instead of being placed between two nodes.
                    if (isSource ? CanLeave(view, b, 0, profile) : CanLeave(view, f, b, profile))
                        flags = isSource ? RouteEndpoint::StartAtBack : RouteEndpoint::EndAtBack;
                } else if (e >= 1.0 && forward.index == t + 1) {
                    if (isSource ? CanLeave(view, f, 0, profile) : CanLeave(view, b, f, profile))
                        flags = isSource ? RouteEndpoint::StartAtForward : RouteEndpoint::EndAtForward;
                } else {
                    // Between two nodes the directions are tested separately: a road the profile
                    // allows one way gets one flag, and BuildStubArcs makes one stub for it.
                    if (CanLeave(view, b, f, profile))
                        flags |= RouteEndpoint::BackToForward;
                    if (CanLeave(view, f, b, profile))
                        flags |= RouteEndpoint::ForwardToBack;
                }
                // A refused road leaves best unchanged, so a road farther away can still be
                // chosen.
                if (!flags)
                    continue;
                endpoint.tile = tile;
                endpoint.polyline = points_;
                endpoint.roadRecord = road.GetNodeOffset();
                endpoint.hasRoadRecord = true;
                endpoint.object = object.GetRecord();
                endpoint.subdivision = object.GetSubdivision();
                endpoint.level = object.GetLevel();
                endpoint.t = t;
                endpoint.e = e;
                endpoint.back = back;
                endpoint.forward = forward;
                endpoint.flags = flags;
                best = roadBest;
                stored = true;
            }
        }
    }
    if (!stored)
        return false;
    endpoint.query = query;
    const GarminPosition& p = endpoint.polyline[static_cast<std::size_t>(endpoint.t)];
    const GarminPosition& q = endpoint.polyline[static_cast<std::size_t>(endpoint.t) + 1];
    // At the ends of the segment the polyline point is taken over unchanged rather than
    // interpolated, so that later exact comparisons with polyline points succeed.
    if (endpoint.e <= 0.0)
        endpoint.snapped = p;
    else if (endpoint.e >= 1.0)
        endpoint.snapped = q;
    else
        endpoint.snapped = GarminPosition{p.lat + endpoint.e * (q.lat - p.lat), p.lon + endpoint.e * (q.lon - p.lon)};
    endpoint.stubCount = 0;
    return true;
}

// Finds the nearest nodes on both sides of the foot by walking from the road's first node along
// arcs whose ends lie on the polyline. With nodes at points 0, 4 and 9 and t = 5, back starts at 0
// and moves to 4, then forward becomes 9. At a dead end one side can remain empty. Returns false
// if the first node can't be placed on the polyline or t has no following point.
bool GarminRouter::FindRoadNodes(RouteEndpoint::NodeLink& back, RouteEndpoint::NodeLink& forward,
    const GarminPosition* polyline, std::size_t count, int t, double e, const NodHeader& view,
    std::uint32_t roadRecord)
{
    back = forward = RouteEndpoint::NodeLink();
    const NodNode first = view.GetRoadFirstNode(roadRecord);
    double lat, lon;
    if (!first || !view.GetNodePosition(first, lat, lon) || t < 0 || static_cast<std::size_t>(t) + 1 >= count)
        return false;
    const int i = FindPoint(polyline, count, lat, lon);
    if (i < 0)
        return false;
    // The extremes stand for a side without a node yet, so the first index found there always
    // improves on them.
    int backIndex = INT_MIN, forwardIndex = INT_MAX;
    if (i <= t)
        back.node = first, backIndex = i;
    else
        forward.node = first, forwardIndex = i;
    std::unordered_set<NodNode> visited;
    NodArc arcs[MaxArcs];
    for (NodNode current = first; current;) {
        visited.insert(current);
        const std::size_t n = std::min(view.ReadNodeArcs(current, arcs, MaxArcs), MaxArcs);
        // The walk ends unless an arc below tightens one of the two sides.
        current = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const NodNode to = arcs[k].to;
            if (visited.count(to) || !view.GetNodePosition(to, lat, lon))
                continue;
            const int j = FindPoint(polyline, count, lat, lon);
            // The neighbour isn't a point of this road, so the arc leads away along another one.
            if (j < 0)
                continue;
            // A node at point t itself counts as back, and one at t + 1 or later as forward, so
            // the two never claim the same point.
            if (j <= t && j > backIndex) {
                back.node = to, backIndex = j, current = to;
            } else if (j > t && j < forwardIndex) {
                forward.node = to, forwardIndex = j, current = to;
            }
        }
    }
    if (!back.node && !forward.node)
        return false;
    const std::size_t ts = static_cast<std::size_t>(t);
    const double h = Length(polyline[ts], polyline[ts + 1]);
    if (back.node) {
        back.index = backIndex;
        // The distance is the part of the segment before the foot plus the whole segments back to
        // the node. With t = 5 and the node at 4 that is h * e plus the length from 4 to 5.
        back.distance = h * e;
        for (int k = backIndex; k < t; ++k)
            back.distance += Length(polyline[k], polyline[k + 1]);
    }
    if (forward.node) {
        forward.index = forwardIndex;
        // Likewise the rest of the segment after the foot; with t = 5 and the node at 9 the
        // segments 6-7, 7-8 and 8-9 are added.
        forward.distance = h * (1.0 - e);
        for (int k = t + 1; k < forwardIndex; ++k)
            forward.distance += Length(polyline[k], polyline[k + 1]);
    }
    return true;
}

// Builds the arcs that join both endpoints to the graph, from the flags and node links SnapToRoad
// left. Source stubs come before destination stubs because step 3 reads their restrictions, and
// the real node numbers stay in the stubs until step 4 because the matching depends on them.
void GarminRouter::BuildStubArcs(RouteEndpoint& source, RouteEndpoint& destination) const
{
    constexpr std::uint8_t Through = RouteEndpoint::BackToForward | RouteEndpoint::ForwardToBack;
    NodArc arcs[MaxArcs];
    // Fills the one shared buffer, so a pointer into it is no longer good after the next call.
    auto readArcs = [&](const RouteEndpoint& endpoint, NodNode node) -> std::size_t {
        const NodHeader* view = endpoint.tile ? FindTile(*endpoint.tile) : nullptr;
        return view ? std::min(view->ReadNodeArcs(node, arcs, MaxArcs), MaxArcs) : 0;
    };
    auto point = [](const RouteEndpoint& endpoint, int index) {
        return endpoint.polyline[static_cast<std::size_t>(index)];
    };
    // The polyline index next to n on the side of o: for n at 4 and o at 9 it is 5, for n at 9 and
    // o at 4 it is 8.
    auto neighbour = [](const RouteEndpoint::NodeLink& n, const RouteEndpoint::NodeLink& o) {
        return o.index >= n.index ? n.index + 1 : n.index - 1;
    };
    source.stubCount = destination.stubCount = 0;

    // 1. Endpoints that attach at one node.
    for (RouteEndpoint* endpoint : {&source, &destination}) {
        const bool isSource = endpoint == &source;
        const std::uint8_t f = endpoint->flags;
        const bool atBack = f & (RouteEndpoint::StartAtBack | RouteEndpoint::EndAtBack);
        const bool atForward = f & (RouteEndpoint::StartAtForward | RouteEndpoint::EndAtForward);
        if (!endpoint->HasRoad() || (!atBack && !atForward))
            continue;
        const RouteEndpoint::NodeLink& link = atBack ? endpoint->back : endpoint->forward;
        double heading = Azimuth(endpoint->snapped, point(*endpoint, link.index));
        // The azimuth points from the foot to the node, but travel to a destination goes the other
        // way: 300 becomes 480 and wraps to 120.
        if (!isSource)
            heading = std::fmod(heading + 180.0, 360.0);
        endpoint->stubs[endpoint->stubCount++] = isSource ? Stub(SourceNode, link.node, link.distance, heading)
                                                          : Stub(link.node, DestinationNode, link.distance, heading);
    }

    // 2. A source between two nodes: a stub towards each node it may go to,
    // cut from the real arc between them.
    if (source.HasRoad() && (source.flags & Through)) {
        for (const bool towardsBack : {true, false}) {
            if (!(source.flags & (towardsBack ? RouteEndpoint::ForwardToBack : RouteEndpoint::BackToForward)))
                continue;
            const RouteEndpoint::NodeLink& n = towardsBack ? source.back : source.forward;
            const RouteEndpoint::NodeLink& o = towardsBack ? source.forward : source.back;
            // The direction of the last segment before the node, which is how the route arrives
            // there.
            const double heading = Azimuth(point(source, neighbour(n, o)), point(source, n.index));
            // The stub starts as an arc from the far node o, like the real arc it shortens, but
            // with just the distance from the foot to n.
            NodArc stub = Stub(o.node, n.node, n.distance, heading);
            const std::size_t count = readArcs(source, o.node);
            const NodArc* real = nullptr;
            // Several arcs can join the same two nodes; the one whose heading is closest to the
            // stub's is taken.
            for (std::size_t i = 0; i < count; ++i)
                if (arcs[i].to == n.node &&
                    (!real || HeadingDifference(arcs[i].headingOut, stub.headingIn) <
                            HeadingDifference(real->headingOut, stub.headingIn)))
                    real = &arcs[i];
            if (real) {
                // The copy is needed because the second readArcs below overwrites the buffer real
                // points into.
                const NodArc copy = *real;
                CopyRoad(stub, copy);
                if (n.distance == 0.0)
                    stub.flags |= NodArc::ZeroStub;
                // Turns restricted after the real arc are restricted after
                // the stub.
                const std::size_t leaving = readArcs(source, n.node);
                for (std::size_t i = 0; i < leaving; ++i)
                    for (unsigned r = 0; r < arcs[i].restrictionCount; ++r) {
                        const NodArcRestriction& restriction = arcs[i].restrictions[r];
                        // An arc leaving n that may not follow the real arc names o and its road
                        // here. The stub records the node that arc leads to, with the arc's road
                        // in the low 24 bits and the exception in the top 8: road 0x000123 with
                        // exception 0x05 gives 0x05000123.
                        if (restriction.from == o.node && restriction.GetRoad() == (copy.road & 0xFFFFFF))
                            stub.AddRestriction(arcs[i].to, static_cast<std::uint32_t>(arcs[i].road & 0xFFFFFF) |
                                    (static_cast<std::uint32_t>(restriction.GetException()) << 24));
                    }
            }
            // If no real arc was found the stub is still added, with its neutral road values.
            source.stubs[source.stubCount++] = stub;
        }
    }

    // 3. A destination between two nodes: a stub from each node it may be
    // reached from.
    if (destination.HasRoad() && (destination.flags & Through)) {
        for (const bool fromBack : {true, false}) {
            if (!(destination.flags & (fromBack ? RouteEndpoint::BackToForward : RouteEndpoint::ForwardToBack)))
                continue;
            const RouteEndpoint::NodeLink& n = fromBack ? destination.back : destination.forward;
            const RouteEndpoint::NodeLink& o = fromBack ? destination.forward : destination.back;
            // The direction of the first segment after the node, which is how the route leaves it.
            const double heading = Azimuth(point(destination, n.index), point(destination, neighbour(n, o)));
            NodArc stub = Stub(n.node, o.node, n.distance, heading);
            const std::size_t count = readArcs(destination, n.node);
            const NodArc* real = nullptr;
            for (std::size_t i = 0; i < count; ++i)
                if (arcs[i].to == o.node &&
                    (!real || HeadingDifference(arcs[i].headingIn, stub.headingIn) <
                            HeadingDifference(real->headingIn, stub.headingIn)))
                    real = &arcs[i];
            if (real) {
                CopyRoad(stub, *real);
                if (n.distance == 0.0)
                    stub.flags |= NodArc::ZeroStub;
                // The destination stub begins like the real arc, so turns forbidden into that arc
                // are forbidden into the stub as well.
                for (unsigned r = 0; r < real->restrictionCount; ++r)
                    stub.AddRestriction(real->restrictions[r].from, real->restrictions[r].road);
            }
            if (source.flags & Through) {
                for (std::size_t s = 0; s < source.stubCount; ++s) {
                    const NodArc& sourceStub = source.stubs[s];
                    // Only a source stub that ends where this stub begins can turn straight into
                    // it.
                    if (sourceStub.to != n.node)
                        continue;
                    for (unsigned r = 0; r < sourceStub.restrictionCount; ++r) {
                        const NodArcRestriction& restriction = sourceStub.restrictions[r];
                        // Source stubs list the node a forbidden turn leads to, so that node is
                        // compared with stub.to, which is still the real far node. A match becomes
                        // a ban on coming from SourceNode, because the source stub will start
                        // there after step 4.
                        if (restriction.from == stub.to && restriction.GetRoad() == (stub.road & 0xFFFFFF))
                            stub.AddRestriction(SourceNode, static_cast<std::uint32_t>(sourceStub.road & 0xFFFFFF) |
                                    (static_cast<std::uint32_t>(restriction.GetException()) << 24));
                    }
                }
            }
            destination.stubs[destination.stubCount++] = stub;
        }
    }

    // 4. Stubs start at the source and end at the destination.
    for (std::size_t i = 0; i < source.stubCount; ++i)
        source.stubs[i].from = SourceNode;
    // This has to come last, since step 3 compares the real node in to.
    for (std::size_t i = 0; i < destination.stubCount; ++i)
        destination.stubs[i].to = DestinationNode;
}

// Handles routes that need no graph search because both feet lie on one road with no node between
// them. True means the request is settled, with the points in result; false means the search has
// to run.
bool GarminRouter::FindDirectRoute(const RouteEndpoint& source, const RouteEndpoint& destination,
    std::vector<GarminPosition>& result)
{
    if (!source.HasRoad() || !destination.HasRoad())
        return false;
    const GarminPosition& qs = source.query;
    const GarminPosition& qd = destination.query;
    const double x = GreatCircleDistance(qs.lon, qs.lat, qd.lon, qd.lat);
    // If a foot is farther from its query than the queries are from each other, the detour to the
    // road isn't worth it. True is returned without touching result, which RunRequest has emptied
    // before.
    if (Length(qs, source.snapped) > x || Length(qd, destination.snapped) > x)
        return true;
    if (!source.IsOnSameRoad(destination)) {
        result.clear();
        return false;
    }
    const int ts = source.t, td = destination.t;
    auto at = [&](int k) { return source.polyline[static_cast<std::size_t>(k)]; };
    const NodNode sourceNode = source.back.node ? source.back.node : source.forward.node;
    const NodNode destinationNode = destination.back.node ? destination.back.node : destination.forward.node;
    // Both ends hang on the same single node, so the road between them is followed in either
    // direction without looking at the flags. With ts = 2 and td = 5 the points 3, 4, 5 are added,
    // with ts = 5 and td = 2 the points 5, 4, 3.
    if (source.HasSingleNode() && destination.HasSingleNode() && sourceNode == destinationNode) {
        result.clear();
        result.push_back(source.snapped);
        if (ts < td)
            for (int k = ts + 1; k <= td; ++k)
                result.push_back(at(k));
        else
            for (int k = ts; k > td; --k)
                result.push_back(at(k));
        result.push_back(destination.snapped);
        return true;
    }
    // Walks towards the back node and gives up beyond it. With ts = 5 and td = 3 the points 5 and
    // 4 are added before the destination's foot.
    if (source.flags & RouteEndpoint::ForwardToBack) {
        result.assign(1, source.snapped);
        for (int k = ts; k >= source.back.index && k >= 0; --k) {
            // Within the same segment the destination must lie behind the source, or this
            // direction would not meet it.
            if (k == td && (k < ts || source.e >= destination.e)) {
                result.push_back(destination.snapped);
                return true;
            }
            result.push_back(at(k));
        }
    }
    // The same walk towards the forward node: with ts = 3 and td = 5 the points 4 and 5 are added.
    // The assignment discards what a failed backward walk left.
    if (source.flags & RouteEndpoint::BackToForward) {
        result.assign(1, source.snapped);
        const int last = std::min<int>(source.forward.index, static_cast<int>(source.polyline.size()) - 1);
        for (int k = ts; k <= last - 1; ++k) {
            if (k == td && (k > ts || destination.e >= source.e)) {
                result.push_back(destination.snapped);
                return true;
            }
            result.push_back(at(k + 1));
        }
    }
    result.clear();
    return false;
}

// Puts the road from the foot to the stub's node in front of result, which EmitChain builds from
// the end. The node's own point is left out because the following arc's piece begins with it.
bool GarminRouter::EmitSourcePiece(NodNode entryNode, std::size_t arcIndex, const RouteEndpoint& source,
    std::vector<GarminPosition>& result)
{
    if (entryNode != SourceNode || !source.HasRoad() || arcIndex >= source.stubCount)
        return false;
    double lat, lon;
    if (!GetNodePosition(source.stubs[arcIndex].to, lat, lon))
        return false;
    const int i = FindPoint(source.polyline.data(), source.polyline.size(), lat, lon);
    if (i < 0)
        return false;
    std::vector<GarminPosition> piece;
    const int t = source.t;
    // Just the points strictly between foot and node are needed: t = 2 and i = 5 give 3, 4, while
    // t = 5 and i = 3 give 5, 4. A node at t or t + 1 has none.
    if (i > t + 1)
        for (int k = t + 1; k <= i - 1; ++k)
            piece.push_back(source.polyline[static_cast<std::size_t>(k)]);
    else if (i < t)
        for (int k = t; k >= i + 1; --k)
            piece.push_back(source.polyline[static_cast<std::size_t>(k)]);
    result.insert(result.begin(), piece.begin(), piece.end());
    if (result.empty() || !Same(result.front(), source.snapped))
        result.insert(result.begin(), source.snapped);
    return true;
}

// Adds the node, the road points after it and the foot at the end of result. Appending works
// because the arc to the destination is the first one EmitChain handles.
bool GarminRouter::EmitDestinationPiece(NodNode entryNode, std::size_t arcIndex, const RouteEndpoint& source,
    const RouteEndpoint& destination, std::vector<GarminPosition>& result)
{
    if (!destination.HasRoad())
        return false;
    NodArc arcs[MaxArcs];
    const std::size_t n = GetArcs(entryNode, arcs, MaxArcs, &source, &destination);
    double lat, lon;
    // The arcs are read again so that the stored index is known to mean a destination stub.
    if (arcIndex >= n || arcs[arcIndex].to != DestinationNode || !GetNodePosition(entryNode, lat, lon))
        return false;
    const int i = FindPoint(destination.polyline.data(), destination.polyline.size(), lat, lon);
    if (i < 0)
        return false;
    const int t = destination.t;
    result.push_back(GarminPosition{lat, lon});
    // The points run from the node to the foot: t = 2 and i = 5 give 4, 3, while t = 5 and i = 3
    // give 4, 5.
    if (i > t + 1)
        for (int k = i - 1; k >= t + 1; --k)
            result.push_back(destination.polyline[static_cast<std::size_t>(k)]);
    else if (i < t)
        for (int k = i + 1; k <= t; ++k)
            result.push_back(destination.polyline[static_cast<std::size_t>(k)]);
    if (!Same(result.back(), destination.snapped))
        result.push_back(destination.snapped);
    return true;
}
