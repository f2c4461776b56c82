/*
 * Turns successive positions into geodesic legs and keeps their sum, extremes and counts.
 */
#include "geo/calc/DistanceAccumulator.h"

double DistanceAccumulator::Add(double longitude, double latitude)
{
    double leg = 0.0;
    if (m_fresh) {
        m_fresh = false;
    } else {
        GeodesicSolution solution;
        if (SolveInverse(solution, m_previousLongitude, m_previousLatitude, longitude, latitude, m_method)) {
            leg = solution.distance;
            m_sum += leg;
            // The first leg replaces both DBL_EPSILON markers, since hardly any leg would be
            // shorter than that.
            if (m_legs == 0) {
                m_shortest = leg;
                m_longest = leg;
            } else if (leg > m_longest) {
                m_longest = leg;
            } else if (leg < m_shortest) {
                m_shortest = leg;
            }
            ++m_legs;
        }
    }
    ++m_positions;
    // Stored even after a failed leg, so the next one starts here.
    m_previousLatitude = latitude;
    m_previousLongitude = longitude;
    return leg;
}
