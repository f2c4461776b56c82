#include "garmintools/router/SegmentDistance.h"

#include <algorithm>
#include <cmath>

double SegmentDistance(const GarminPosition& p0, const GarminPosition& p1, const GarminPosition& q, double& fraction)
{
    // A position on an end is that end: the foot point's arithmetic would
    // leave a rounding error in the fraction, and the snapping tells a
    // position on a node by a fraction of exactly 0 or 1.
    if (q.lat == p0.lat && q.lon == p0.lon) {
        fraction = 0.0;
        return 0.0;
    }
    if (q.lat == p1.lat && q.lon == p1.lon) {
        fraction = 1.0;
        return 0.0;
    }
    double fx, fy;
    if (p0.lon == p1.lon) {
        fx = p0.lon, fy = q.lat;
    } else if (p0.lat == p1.lat) {
        fx = q.lon, fy = p0.lat;
    } else {
        const double s = (p1.lat - p0.lat) / (p1.lon - p0.lon);
        const double m = -1.0 / s;
        const double b = q.lat - m * q.lon;
        fx = (b - (p0.lat - s * p0.lon)) / (s - m);
        fy = m * fx + b;
    }
    const double l = std::hypot(fx - p0.lon, fy - p0.lat);
    const double r = std::hypot(p1.lon - fx, p1.lat - fy);
    const double length = std::hypot(p1.lon - p0.lon, p1.lat - p0.lat);
    if ((r + l) / length < 1.00001) {
        fraction = std::min(l / length, 1.0);
        return std::hypot(fx - q.lon, fy - q.lat);
    }
    if (r > l) {
        fraction = 0.0;
        return std::hypot(p0.lon - q.lon, p0.lat - q.lat);
    }
    fraction = 1.0;
    return std::hypot(p1.lon - q.lon, p1.lat - q.lat);
}
