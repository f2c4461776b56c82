#pragma once

// Builders for ways with known lengths: points on the meridian of Greenwich,
// placed by their distance from the equator on the great-circle sphere, so that
// distances measured with GeodesyMethod::GreatCircle come out as given.

#include "geo/base/Geodesy.h"
#include "geo/model/Track.h"
#include "geo/model/Wpts.h"

#include <cstdint>
#include <initializer_list>
#include <memory>

namespace waytest {

inline constexpr GeodesyMethod Sphere = GeodesyMethod::GreatCircle;
inline constexpr std::int64_t T0 = 1'600'000'000; // a usable start time

// Degrees of latitude for a distance north of the equator on the sphere.
inline double NorthOf(double metres) { return metres / GeoSphereRadius * GeoRadToDeg; }

struct PointSpec {
    double distance = 0.0;         // metres along the meridian
    std::int64_t time = 0;         // 0 = none
    double elevation = NoValue;
    std::int16_t heartRate = 0;
    std::int16_t cadence = -1;
    std::int16_t power = -1;
};

inline std::unique_ptr<Waypoint> MakeWayPoint(const PointSpec& spec)
{
    auto p = std::make_unique<Waypoint>();
    p->lat = NorthOf(spec.distance);
    p->elevation = spec.elevation;
    p->time = spec.time;
    p->heartRate = spec.heartRate;
    p->cadence = spec.cadence;
    p->power = spec.power;
    return p;
}

inline void AddWayPoints(Wpts& list, std::initializer_list<PointSpec> points)
{
    for (const PointSpec& spec : points)
        list.Append(MakeWayPoint(spec));
}

template <class List = Route>
List MakeWay(std::initializer_list<PointSpec> points)
{
    List list;
    AddWayPoints(list, points);
    return list;
}

inline Track MakeWayTrack(std::initializer_list<std::initializer_list<PointSpec>> segments)
{
    Track track;
    for (auto points : segments) {
        auto seg = std::make_unique<TrkSeg>();
        AddWayPoints(*seg, points);
        track.Append(std::move(seg));
    }
    return track;
}

} // namespace waytest
