#pragma once

#include "garmin/img/RgnObject.h"
#include "garmintools/router/NodArc.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class GarminSubImage;

// One end of a route request: the road the free position attaches to, the
// routing nodes on both sides of the attachment point along that road, and
// the stub arcs that join the point to the road graph.
struct RouteEndpoint {
    // A routing node of the road and how far along the road it lies from
    // the snapped position.
    struct NodeLink {
        double distance = 0.0;  // metres along the road
        int index = 0;          // of the node's point in the polyline
        NodNode node = 0;       // 0: no such node
    };

    // Attachment flags.
    static constexpr std::uint8_t StartAtBack = 0x01;
    static constexpr std::uint8_t StartAtForward = 0x02;
    static constexpr std::uint8_t EndAtBack = 0x04;
    static constexpr std::uint8_t EndAtForward = 0x08;
    static constexpr std::uint8_t BackToForward = 0x10;  // the road can be travelled so
    static constexpr std::uint8_t ForwardToBack = 0x20;

    const GarminSubImage* tile = nullptr;
    std::vector<GarminPosition> polyline;  // the road's points at map level 0
    std::uint32_t roadRecord = 0;          // the road's NOD2 record
    bool hasRoadRecord = false;
    // The polyline object's identity: two endpoints lie on the same road
    // object when these are equal.
    const std::uint8_t* object = nullptr;
    const std::uint8_t* subdivision = nullptr;
    unsigned level = 0;
    int t = 0;         // first point of the nearest segment
    double e = 0.0;    // where the foot point lies on it, 0 to 1
    GarminPosition snapped;
    GarminPosition query;
    NodeLink back;     // at an index <= t
    NodeLink forward;  // at an index > t
    std::uint8_t flags = 0;
    NodArc stubs[2];
    std::size_t stubCount = 0;

    bool HasRoad() const { return !polyline.empty(); }
    // Exactly one of the back node and the forward node exists.
    bool HasSingleNode() const { return (back.node != 0) != (forward.node != 0); }
    bool IsOnSameRoad(const RouteEndpoint& other) const
    {
        return tile == other.tile && object == other.object && subdivision == other.subdivision &&
            level == other.level && object != nullptr;
    }
};
