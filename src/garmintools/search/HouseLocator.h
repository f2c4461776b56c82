#pragma once

#include "garmin/img/HouseNumbers.h"
#include "garmin/img/RgnObject.h"

#include <cstddef>
#include <cstdint>

class NetRoad;

// Where a house number lies on its road: the range that holds it, the
// fraction of its interval and the position along the road's points.
namespace HouseLocator {

constexpr std::int32_t NoNumber = -2147483647 - 1;

// The fraction of a side's interval at which n lies; false when the side's
// style does not take n or n lies outside its numbers.
bool HouseNumberFraction(const HouseNumberRange::Side& side, std::int32_t n, double& fraction);
// The number of the side nearest to n; false for a side without numbers.
bool NearestHouseNumber(const HouseNumberRange::Side& side, std::int32_t n, std::int32_t& nearest);
// The position at fraction x along points [first, first + count), measured
// on the ellipsoid; house-number node markers are ignored.
GarminPosition PointAlongPolyline(const GarminPosition* points, std::size_t count, double x);
// The position at fraction x of interval i of the road (level 0).
bool RoadIntervalPosition(const NetRoad& road, std::uint64_t i, double x, GarminPosition& position);

struct Location {
    GarminPosition position;
    std::uint64_t zip = 0;
    std::int32_t houseNumber = NoNumber;
};
// Locates house n (or, with NoNumber, the street) of local city c on the
// road, whose house numbers (NetRoad::GetHouseNumbers) are given; false when
// the road holds nothing of that city.
bool LocateHouse(const NetRoad& road, const HouseNumberList& list, std::uint64_t c, std::int32_t n,
                 Location& location);

} // namespace HouseLocator
