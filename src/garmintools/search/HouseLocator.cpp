/*
 * Turns a city and house number into a position on a road. Locate finds the range side of the city
 * that holds the number, or failing that the nearest number its sides offer, and converts it to a
 * fraction of the side's interval. IntervalPosition then maps the interval to a stretch of road
 * points, and PointAlongPolyline measures the fraction along it. Ranges, city groups and points
 * are each read on first use and kept, so later calls for the same road reuse them.
 */
#include "garmintools/search/HouseLocator.h"

#include "garmin/img/NetRoad.h"
#include "geo/base/Geodesy.h"
#include "geo/base/WorldPosition.h"

#include <cstdlib>
#include <limits>
#include <vector>

namespace HouseLocator {

namespace {

// Longitudes above 360 carry the node marker, which must come off before any distance or globe
// test.
GarminPosition Plain(const GarminPosition& p)
{
    return {p.lat, p.lon > 360.0 ? p.lon - NodeMarkerShift : p.lon};
}

bool TakesNumber(std::int32_t style, std::int32_t n)
{
    // Odd is tested as unequal to 0 because the remainder of a negative odd number is -1. A side
    // of style None takes no number.
    return style == HouseNumberRange::Both || (style == HouseNumberRange::Even && n % 2 == 0) ||
           (style == HouseNumberRange::Odd && n % 2 != 0);
}

} // namespace

bool HouseNumberFraction(const HouseNumberRange::Side& side, std::int32_t n, double& fraction)
{
    if (!TakesNumber(side.style, n))
        return false;
    if (side.first == side.last) {
        if (n != side.first)
            return false;
        // A side with a single number puts it in the middle; the formula below would divide by
        // zero.
        fraction = 0.5;
        return true;
    }
    const double first = side.first, last = side.last, number = n;
    // Also right for descending sides, where both differences are negative: 7 on 9 to 1 gives
    // 0.25.
    const double t = (number - first) / (last - first);
    if (t < 0.0 || t > 1.0)
        return false;
    // The added 1 and 2 keep houses off the interval's ends: on 1 to 9, number 1 lies at 0.1, 5 at
    // 0.5 and 9 at 0.9.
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
    // Computed in double, so that differences of extreme numbers cannot overflow.
    const double t = (static_cast<double>(n) - side.first) / (static_cast<double>(side.last) - side.first);
    // Outside the side the nearer end is taken. Inside, the parity is adjusted: an even side turns
    // 7 into 6, an odd side turns 8 into 9.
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

bool PointAlongPolyline(const GarminPosition* points, std::size_t count, double x, GarminPosition& position)
{
    if (count == 0)
        return false;
    // All points are tested first, so one bad point rejects the line even when x would need only
    // its start.
    for (std::size_t i = 0; i < count; ++i) {
        const GarminPosition p = Plain(points[i]);
        if (!IsWorldPosition(p.lat, p.lon))
            return false;
    }
    if (count == 1 || x < 0.0) {
        position = Plain(points[0]);
        return true;
    }
    if (x > 1.0) {
        position = Plain(points[count - 1]);
        return true;
    }
    double total = 0.0;
    for (std::size_t i = 1; i < count; ++i) {
        const GarminPosition a = Plain(points[i - 1]), b = Plain(points[i]);
        total += GeoDistance(a.lon, a.lat, b.lon, b.lat, GeodesyMethod::Ellipsoid);
    }
    // With segments of 100 m and 300 m, x = 0.5 gives a target of 200 m: the first segment is
    // passed and the position lies 100 m into the second.
    const double target = total * x;
    double run = 0.0;
    for (std::size_t i = 1; i < count; ++i) {
        const GarminPosition a = Plain(points[i - 1]), b = Plain(points[i]);
        double length = 0.0, azimuth = 0.0;
        GeoDistanceAzimuth(a.lon, a.lat, b.lon, b.lat, length, azimuth, GeodesyMethod::Ellipsoid);
        if (run + length >= target) {
            GeoDestination(a.lon, a.lat, target - run, azimuth, position.lon, position.lat,
                           GeodesyMethod::Ellipsoid);
            return IsWorldPosition(position.lat, position.lon);
        }
        run += length;
    }
    // Reached when rounding leaves the summed lengths just short of the target.
    position = Plain(points[count - 1]);
    return true;
}

RoadHouses::RoadHouses(const NetRoad& road, Work* work) : road_(road), work_(work) {}

const HouseNumberList& RoadHouses::Numbers()
{
    if (!numbersRead_) {
        road_.GetHouseNumbers(numbers_);
        numbersRead_ = true;
    }
    return numbers_;
}

const HouseNumberRange::Side& RoadHouses::SideOf(const CitySide& entry) const
{
    // Relies on numbers_ being filled already; the entries come from SidesOf, which reads it
    // first.
    const HouseNumberRange& range = numbers_.ranges[entry.range];
    return entry.right ? range.right : range.left;
}

const std::vector<RoadHouses::CitySide>& RoadHouses::SidesOf(std::uint64_t c)
{
    if (!grouped_) {
        grouped_ = true;
        const std::vector<HouseNumberRange>& ranges = Numbers().ranges;
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            // A range whose sides name different cities is entered under both; if they share a
            // city, it gets two entries, left first.
            byCity_[ranges[i].left.city].push_back({i, false});
            byCity_[ranges[i].right.city].push_back({i, true});
        }
        if (work_)
            work_->sides += 2 * ranges.size();
    }
    // Gives unknown cities something to refer to without adding them to the map. The groups do not
    // change once built, so returned references stay valid.
    static const std::vector<CitySide> none;
    const auto found = byCity_.find(c);
    return found != byCity_.end() ? found->second : none;
}

bool RoadHouses::FindInSides(const std::vector<CitySide>& sides, std::int32_t n, std::uint64_t& interval,
                             double& fraction, std::uint64_t& zip)
{
    for (const CitySide& entry : sides) {
        if (work_)
            ++work_->sides;
        const HouseNumberRange::Side& side = SideOf(entry);
        // Where ranges overlap the earliest in the list wins; the outputs are written only on a
        // match.
        if (HouseNumberFraction(side, n, fraction)) {
            interval = numbers_.ranges[entry.range].interval;
            zip = side.zip;
            return true;
        }
    }
    return false;
}

bool RoadHouses::IntervalPosition(std::uint64_t i, double x, GarminPosition& position)
{
    if (!pointsRead_) {
        pointsRead_ = true;
        points_.reserve(500);
        road_.GetPolylines(points_, 0, true);
        if (work_)
            work_->points += points_.size();
        // A stretch ends at a house-number node (its longitude carries the
        // marker) or at the last point, and the next begins there.
        const std::size_t m = points_.size();
        std::size_t begin = 0;
        for (std::size_t j = 1; j < m; ++j) {
            // Neighbouring stretches share their node: six points with a marker at index 3 give
            // (0, 3) and (3, 5). Fewer than two points give no stretch.
            if (points_[j].lon > 360.0 || j == m - 1) {
                stretches_.emplace_back(begin, j);
                begin = j;
            }
        }
    }
    if (i >= stretches_.size())
        return false;
    const auto [first, last] = stretches_[static_cast<std::size_t>(i)];
    // Both end points belong to the stretch, hence the added 1.
    return PointAlongPolyline(points_.data() + first, last - first + 1, x, position);
}

bool RoadHouses::Locate(std::uint64_t c, std::int32_t n, Location& location)
{
    const std::uint64_t single = road_.GetSingleCity();
    // City 0 is never located, and a road assigned to one city answers for that city alone.
    if (c == 0 || (single != 0 && single != c))
        return false;
    location = Location();
    const HouseNumberList& list = Numbers();
    // Without ranges the road can offer only its first point. houseNumber stays NoNumber even if a
    // house was asked for, which shows that just the street was found.
    if (list.ranges.empty()) {
        if (single != c)
            return false;
        std::vector<GarminPosition> points;
        const std::size_t count = road_.GetPolylines(points, 0, false);
        if (work_)
            work_->points += count;
        if (count == 0 || !IsWorldPosition(points.front().lat, points.front().lon))
            return false;
        location.position = points.front();
        location.zip = road_.GetSingleZip();
        return true;
    }
    const std::vector<CitySide>& sides = SidesOf(c);
    if (n == NoNumber) {
        // When the city is the road's single or default one, the street is placed at the start of
        // the road; if that fails, the ranges are tried.
        if (single == c || list.defaultCity == c) {
            if (IntervalPosition(0, 0.0, location.position)) {
                location.zip = road_.GetSingleZip() != 0 ? road_.GetSingleZip() : list.defaultZip;
                return true;
            }
        }
        // The first range with a side of the city; its left side's ZIP code
        // when that side is of the city.
        if (sides.empty())
            return false;
        if (work_)
            ++work_->sides;
        const CitySide& first = sides.front();
        if (!IntervalPosition(list.ranges[first.range].interval, 0.0, location.position))
            return false;
        location.zip = SideOf(first).zip;
        return true;
    }
    std::uint64_t interval = 0;
    double fraction = 0.0;
    std::int32_t target = n;
    bool found = FindInSides(sides, target, interval, fraction, location.zip);
    if (!found) {
        // The nearest number of the city's ranges, the first among equals.
        std::int64_t best = std::numeric_limits<std::int64_t>::max();
        for (const CitySide& entry : sides) {
            if (work_)
                ++work_->sides;
            std::int32_t v = 0;
            if (!NearestHouseNumber(SideOf(entry), n, v))
                continue;
            // Widened first, as the difference of two 32-bit numbers may not fit in 32 bits.
            const std::int64_t distance = std::llabs(static_cast<std::int64_t>(v) - n);
            if (distance < best) {
                best = distance;
                target = v;
            }
        }
        // Still the start value: the city has no side with numbers.
        if (best == std::numeric_limits<std::int64_t>::max())
            return false;
        // Looks the substitute up like an exact number. Asking for 15 with odd sides 1 to 9 and 21
        // to 29 finds 9 and 21 equally near; 9 comes first in the list and lies at fraction 0.9.
        found = FindInSides(sides, target, interval, fraction, location.zip);
    }
    if (!found || !IntervalPosition(interval, fraction, location.position))
        return false;
    // Reports the number actually placed, so a caller can tell a substitute by comparing it with
    // n.
    location.houseNumber = target;
    return true;
}

} // namespace HouseLocator
