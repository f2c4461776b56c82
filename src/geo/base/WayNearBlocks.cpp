#include "geo/base/WayNearBlocks.h"

#include "geo/base/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

struct Unit {
    double x, y, z;
};

Unit UnitOf(double latDeg, double lonDeg)
{
    const double lat = latDeg * GeoDegToRad, lon = lonDeg * GeoDegToRad;
    return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}

// The angle between two unit vectors, accurate at small angles too.
double AngleBetween(const Unit& a, const Unit& b)
{
    const double cx = a.y * b.z - a.z * b.y, cy = a.z * b.x - a.x * b.z, cz = a.x * b.y - a.y * b.x;
    return std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), a.x * b.x + a.y * b.y + a.z * b.z);
}

// What the measured distances may be off by (CrossTrackAngle takes arc
// cosines, good to about 1e-8 near zero), with room to spare.
constexpr double Slack = 1e-6;

// A cap wider than this may not hold the short arcs between its points.
constexpr double WidestCap = GeoPi / 2.0 - 1e-3;

} // namespace

WayNearBlocks::WayNearBlocks(const double* lonLat, std::size_t points) : m_points(points)
{
    if (points < 2)
        return;
    // Block b holds the segments ending at b * BlockSegments up to the next
    // block's first (the first block starts at 1): each block has one.
    const std::size_t count = (points + BlockSegments - 1) / BlockSegments;
    m_blocks.reserve(count);
    for (std::size_t b = 0; b < count; ++b) {
        const std::size_t first = GetFirstEnd(b) - 1;
        const std::size_t last = GetLastEnd(b); // one past the block's last point
        const Unit centre = UnitOf(lonLat[2 * first + 1], lonLat[2 * first]);
        double radius = 0.0;
        for (std::size_t i = first + 1; i < last; ++i) {
            const double angle = AngleBetween(centre, UnitOf(lonLat[2 * i + 1], lonLat[2 * i]));
            if (std::isnan(angle)) {
                radius = angle; // fails the test below
                break;
            }
            radius = std::max(radius, angle);
        }
        if (!(radius <= WidestCap))
            radius = std::numeric_limits<double>::infinity();
        m_blocks.push_back({centre.x, centre.y, centre.z, radius});
    }
}

std::size_t WayNearBlocks::GetLastEnd(std::size_t block) const
{
    return std::min(m_points, (block + 1) * BlockSegments);
}

bool WayNearBlocks::MayBeWithin(std::size_t block, double lat, double lon, double angle) const
{
    const Block& cap = m_blocks[block];
    if (std::isinf(cap.radius))
        return true;
    const double beyond = AngleBetween({cap.x, cap.y, cap.z}, UnitOf(lat, lon)) - cap.radius;
    return !(beyond > angle + Slack);
}
