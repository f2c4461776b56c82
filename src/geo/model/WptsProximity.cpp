#include "geo/model/WptsProximity.h"

#include "geo/base/Geodesy.h"
#include "geo/model/Wpts.h"

#include <algorithm>
#include <cmath>

namespace {

// No geodesic is shorter than the meridian arc between its end latitudes,
// and the meridian's radius of curvature is smallest at the equator:
// a·(1 − e²) = 6,335,439 m, 110,574 m per degree. A rounder figure leaves room.
constexpr double MetresPerDegreeOfLatitude = 110000.0;
// Along a parallel the metres per degree of longitude are N·cos φ with
// N ≥ a; the widest span is at the latitude of the box nearest a pole.
constexpr double EquatorRadius = 6378137.0;

} // namespace

GeoSearchBox::GeoSearchBox(double latitude, double longitude, double distance)
    : m_latitude(latitude), m_longitude(longitude)
{
    if (!(distance >= 0.0))
        return;
    m_latitudeSpan = distance / MetresPerDegreeOfLatitude + 1e-9;
    const double poleward = std::fabs(latitude) + m_latitudeSpan;
    if (poleward >= 89.0) {
        m_longitudeSpan = 360.0;
        return;
    }
    const double parallel = EquatorRadius * std::cos(poleward * GeoDegToRad);
    m_longitudeSpan = distance / parallel * GeoRadToDeg * 1.01 + 1e-9;
}

bool GeoSearchBox::Contains(double latitude, double longitude) const
{
    if (!(std::fabs(latitude - m_latitude) <= m_latitudeSpan))
        return false;
    if (m_longitudeSpan >= 180.0)
        return true;
    const double apart = std::fabs(std::remainder(longitude - m_longitude, 360.0));
    return apart <= m_longitudeSpan;
}

bool Wpts::IsNearAnyPoint(const Waypoint& point, double distance) const
{
    const GeoSearchBox box(point.lat, point.lon, distance);
    for (std::size_t i = 0; i < GetCount(); ++i) {
        const Waypoint* other = (*this)[i];
        if (other == nullptr || !box.Contains(other->lat, other->lon))
            continue;
        if (GeoDistance(point.lon, point.lat, other->lon, other->lat, GeodesyMethod::Ellipsoid) <= distance)
            return true;
    }
    return false;
}
