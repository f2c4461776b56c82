#pragma once

#include "geo/base/Geodesy.h"

#include <cfloat>
#include <cstdint>

// The running geodesic length of a polyline fed one position at a time.
// Restart before an Add leaves a gap: no leg joins the last position before
// it and the first one after it (track segments drawn apart, a new chain).
//
//   DistanceAccumulator length(GeodesyMethod::Ellipsoid);
//   for (const Waypoint* p : points)
//       length.Add(p->lon, p->lat);
//   double metres = length.GetSum();
//
// The sum and the shortest and longest legs start at DBL_EPSILON, the
// program's "none" marker for lengths, and the legs are added to that.
class DistanceAccumulator {
public:
    explicit DistanceAccumulator(GeodesyMethod method) : m_method(method) {}

    // Adds a position (degrees) and returns the length in metres of the leg
    // from the previous one; 0 for the first position of a chain, and for a
    // leg the method cannot measure (that one is not counted).
    double Add(double longitude, double latitude);
    // The next position starts a new chain; the sums stay.
    void Restart() { m_fresh = true; }

    double GetSum() const { return m_sum; }
    double GetShortestLeg() const { return m_shortest; }
    double GetLongestLeg() const { return m_longest; }
    std::uint64_t GetPositionCount() const { return m_positions; }
    std::uint64_t GetLegCount() const { return m_legs; }
    GeodesyMethod GetMethod() const { return m_method; }

private:
    GeodesyMethod m_method;
    double m_previousLatitude = 0.0;
    double m_previousLongitude = 0.0;
    std::uint64_t m_positions = 0;
    std::uint64_t m_legs = 0;
    double m_sum = DBL_EPSILON;
    double m_shortest = DBL_EPSILON;
    double m_longest = DBL_EPSILON;
    bool m_fresh = true;
};
