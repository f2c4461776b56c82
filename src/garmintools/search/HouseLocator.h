#pragma once

#include "garmin/img/HouseNumbers.h"
#include "garmin/img/NetRoad.h"
#include "garmin/img/RgnObject.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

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
// on the ellipsoid; house-number node markers are ignored. False without
// points, or when a point of the line lies off the globe (a damaged map's):
// such a line has no position along it.
bool PointAlongPolyline(const GarminPosition* points, std::size_t count, double x, GarminPosition& position);

struct Location {
    GarminPosition position;
    std::uint64_t zip = 0;
    std::int32_t houseNumber = NoNumber;
};

// What locating costs: the sides of ranges looked at and the road points
// decoded. A search sums it over its roads.
struct Work {
    std::uint64_t sides = 0;
    std::uint64_t points = 0;
};

// One road and its house numbers, for the houses of the cities its ranges
// name. The ranges are read when first needed and their sides grouped by
// city once (in list order, left before right), the road's points decoded
// once; so a road whose ranges name k cities costs its ranges and points
// once, and each city only its own sides, not k times the whole road.
class RoadHouses {
public:
    // work, when given, is told what the road costs; it must outlive this.
    explicit RoadHouses(const NetRoad& road, Work* work = nullptr);

    const NetRoad& Road() const { return road_; }
    // The road's ranges (NetRoad::GetHouseNumbers), read once.
    const HouseNumberList& Numbers();

    // Locates house n (or, with NoNumber, the street) of local city c;
    // false when the road holds nothing of that city, or nothing on the
    // globe.
    bool Locate(std::uint64_t c, std::int32_t n, Location& location);

private:
    // A side of a range: the range's place in the list and which side.
    struct CitySide {
        std::size_t range;
        bool right;
    };

    const HouseNumberRange::Side& SideOf(const CitySide& entry) const;
    // The sides of city c in list order (none for a city the ranges do not name).
    const std::vector<CitySide>& SidesOf(std::uint64_t c);
    // The first side of city c holding n: its interval, fraction and ZIP code.
    bool FindInSides(const std::vector<CitySide>& sides, std::int32_t n, std::uint64_t& interval, double& fraction,
                     std::uint64_t& zip);
    // The position at fraction x of interval i (level 0); false without the
    // interval or when a point of its stretch lies off the globe.
    bool IntervalPosition(std::uint64_t i, double x, GarminPosition& position);

    NetRoad road_;
    Work* work_;
    HouseNumberList numbers_;
    bool numbersRead_ = false;
    bool grouped_ = false;
    std::unordered_map<std::uint64_t, std::vector<CitySide>> byCity_;
    bool pointsRead_ = false;
    std::vector<GarminPosition> points_;  // level 0, house-number nodes marked
    // The stretches between house-number nodes: first and last point.
    std::vector<std::pair<std::size_t, std::size_t>> stretches_;
};

} // namespace HouseLocator
