#include "garmintools/search/HouseLocator.h"

#include "garmin/img/NetRoad.h"
#include "geo/base/Geodesy.h"

#include <cstdlib>
#include <limits>
#include <vector>

namespace HouseLocator {

namespace {

GarminPosition Plain(const GarminPosition& p)
{
    return {p.lat, p.lon > 360.0 ? p.lon - NodeMarkerShift : p.lon};
}

bool TakesNumber(std::int32_t style, std::int32_t n)
{
    return style == HouseNumberRange::Both || (style == HouseNumberRange::Even && n % 2 == 0) ||
           (style == HouseNumberRange::Odd && n % 2 != 0);
}

// The first range with a side of city c holding n: its interval, fraction
// and that side's ZIP code.
bool FindInRanges(const HouseNumberList& list, std::uint64_t c, std::int32_t n, std::uint64_t& interval,
                  double& fraction, std::uint64_t& zip)
{
    for (const HouseNumberRange& range : list.ranges) {
        for (const HouseNumberRange::Side* side : {&range.left, &range.right}) {
            if (side->city == c && HouseNumberFraction(*side, n, fraction)) {
                interval = range.interval;
                zip = side->zip;
                return true;
            }
        }
    }
    return false;
}

} // namespace

bool HouseNumberFraction(const HouseNumberRange::Side& side, std::int32_t n, double& fraction)
{
    if (!TakesNumber(side.style, n))
        return false;
    if (side.first == side.last) {
        if (n != side.first)
            return false;
        fraction = 0.5;
        return true;
    }
    const double first = side.first, last = side.last, number = n;
    const double t = (number - first) / (last - first);
    if (t < 0.0 || t > 1.0)
        return false;
    fraction = (std::abs(number - first) + 1.0) / (std::abs(last - first) + 2.0);
    return true;
}

bool NearestHouseNumber(const HouseNumberRange::Side& side, std::int32_t n, std::int32_t& nearest)
{
    if (side.style == HouseNumberRange::None)
        return false;
    if (side.first == side.last) {
        nearest = side.first;
        return true;
    }
    const double t = (static_cast<double>(n) - side.first) / (static_cast<double>(side.last) - side.first);
    if (t < 0.0)
        nearest = side.first;
    else if (t > 1.0)
        nearest = side.last;
    else if (side.style == HouseNumberRange::Even)
        nearest = n & ~1;
    else if (side.style == HouseNumberRange::Odd)
        nearest = n | 1;
    else
        nearest = n;
    return true;
}

GarminPosition PointAlongPolyline(const GarminPosition* points, std::size_t count, double x)
{
    if (count == 0)
        return {};
    if (count == 1 || x < 0.0)
        return Plain(points[0]);
    if (x > 1.0)
        return Plain(points[count - 1]);
    double total = 0.0;
    for (std::size_t i = 1; i < count; ++i) {
        const GarminPosition a = Plain(points[i - 1]), b = Plain(points[i]);
        total += GeoDistance(a.lon, a.lat, b.lon, b.lat, GeodesyMethod::Ellipsoid);
    }
    const double target = total * x;
    double run = 0.0;
    for (std::size_t i = 1; i < count; ++i) {
        const GarminPosition a = Plain(points[i - 1]), b = Plain(points[i]);
        double length = 0.0, azimuth = 0.0;
        GeoDistanceAzimuth(a.lon, a.lat, b.lon, b.lat, length, azimuth, GeodesyMethod::Ellipsoid);
        if (run + length >= target) {
            GarminPosition p;
            GeoDestination(a.lon, a.lat, target - run, azimuth, p.lon, p.lat, GeodesyMethod::Ellipsoid);
            return p;
        }
        run += length;
    }
    return Plain(points[count - 1]);
}

bool RoadIntervalPosition(const NetRoad& road, std::uint64_t i, double x, GarminPosition& position)
{
    std::vector<GarminPosition> points;
    points.reserve(500);
    road.GetPolylines(points, 0, true);
    const std::size_t m = points.size();
    if (i >= m)
        return false;
    std::size_t begin = 0;
    std::uint64_t stretch = 0;
    for (std::size_t j = 1; j < m; ++j) {
        if (points[j].lon > 360.0 || j == m - 1) {
            if (stretch == i) {
                position = PointAlongPolyline(points.data() + begin, j - begin + 1, x);
                return true;
            }
            begin = j;
            ++stretch;
        }
    }
    return false;
}

bool LocateHouse(const NetRoad& road, const HouseNumberList& list, std::uint64_t c, std::int32_t n,
                 Location& location)
{
    const std::uint64_t single = road.GetSingleCity();
    if (c == 0 || (single != 0 && single != c))
        return false;
    location = Location();
    if (list.ranges.empty()) {
        if (single != c)
            return false;
        std::vector<GarminPosition> points;
        if (road.GetPolylines(points, 0, false) == 0)
            return false;
        location.position = points.front();
        location.zip = road.GetSingleZip();
        return true;
    }
    if (n == NoNumber) {
        if (single == c || list.defaultCity == c) {
            if (RoadIntervalPosition(road, 0, 0.0, location.position)) {
                location.zip = road.GetSingleZip() != 0 ? road.GetSingleZip() : list.defaultZip;
                return true;
            }
        }
        for (const HouseNumberRange& range : list.ranges) {
            if (range.left.city != c && range.right.city != c)
                continue;
            if (!RoadIntervalPosition(road, range.interval, 0.0, location.position))
                return false;
            location.zip = range.left.city == c ? range.left.zip : range.right.zip;
            return true;
        }
        return false;
    }
    std::uint64_t interval = 0;
    double fraction = 0.0;
    std::int32_t target = n;
    bool found = FindInRanges(list, c, target, interval, fraction, location.zip);
    if (!found) {
        // The nearest number of the city's ranges, the first among equals.
        std::int64_t best = std::numeric_limits<std::int64_t>::max();
        for (const HouseNumberRange& range : list.ranges) {
            for (const HouseNumberRange::Side* side : {&range.left, &range.right}) {
                std::int32_t v = 0;
                if (side->city != c || !NearestHouseNumber(*side, n, v))
                    continue;
                const std::int64_t distance = std::llabs(static_cast<std::int64_t>(v) - n);
                if (distance < best) {
                    best = distance;
                    target = v;
                }
            }
        }
        if (best == std::numeric_limits<std::int64_t>::max())
            return false;
        found = FindInRanges(list, c, target, interval, fraction, location.zip);
    }
    if (!found || !RoadIntervalPosition(road, interval, fraction, location.position))
        return false;
    location.houseNumber = target;
    return true;
}

} // namespace HouseLocator
