#pragma once

#include "geo/model/ElevationAccumulator.h"
#include "geo/model/SmartArray.h"
#include "geo/model/WaySummary.h"
#include "geo/model/Waypoint.h"

#include <cstdint>
#include <list>
#include <memory>

// A temporary list of owned points that densifying, milestones and copy
// operations fill before moving the points into an array with
// SmartArray::InsertFromList.
using WaypointList = std::list<std::unique_ptr<Waypoint>>;

// Deletes every point of the list and leaves it empty.
inline void DeleteWaypointList(WaypointList& list) { list.clear(); }

// An ordered list of points: the project's waypoint list, and the base of
// routes and track segments. It measures itself as one way.
class Wpts : public SmartArray<Waypoint>, public IComputableDistance, public IComputableElevation {
public:
    std::uint8_t visible = 1; // 1 = shown

    Wpts() = default;
    Wpts(const Wpts&) = default;
    Wpts(Wpts&&) noexcept = default;
    Wpts& operator=(const Wpts&) = default;
    Wpts& operator=(Wpts&&) noexcept = default;
    virtual ~Wpts() = default;

    void ComputeSummary(WaySummary& summary, double movingSpeedLimit, GeodesyMethod method) const override;
    double GetLength(GeodesyMethod method) const override;
    double GetSegmentsLength(GeodesyMethod method) const override;
    void AccumulateElevation(ElevationAccumulator& accumulator) const override;
    std::size_t AccumulateElevationBySegment(ElevationAccumulator& accumulator) const override;

    // True as soon as one point of the list lies at most the distance (m)
    // from the point, measured on the WGS 84 ellipsoid (WptsProximity.cpp).
    bool IsNearAnyPoint(const Waypoint& point, double distance) const;
};

// One segment of a track.
class TrkSeg : public Wpts {
public:
    TrkSeg() = default;
    TrkSeg(const TrkSeg&) = default;
    TrkSeg& operator=(const TrkSeg&) = default;
};
