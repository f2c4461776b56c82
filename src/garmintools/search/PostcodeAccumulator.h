#pragma once

#include "garmin/img/RgnObject.h"

#include <cstdint>
#include <map>
#include <utility>

// x + 360 below -180, x - 360 above 180, else x.
double WrapDegrees180(double x);

// The mean position of the roads of one postcode and the city most of them
// belong to. Offsets from the first point are wrapped, so points on both
// sides of the 180th meridian average near them. Tiles are told apart by
// their map index in the product. Only points on the globe count, so the
// mean lies on it too.
class PostcodeAccumulator {
public:
    void Reset() { *this = PostcodeAccumulator(); }
    // A point off the globe (a damaged map's) is not added: it neither
    // moves the mean nor counts for its city.
    void Add(const GarminPosition& point, std::uint32_t tile, std::uint64_t city);
    bool Contains(std::uint32_t tile, std::uint64_t city) const { return counts_.count({tile, city}) != 0; }
    bool HasPoints() const { return number_ != 0; }
    // False when no point was added; the pair with the largest count, the
    // first in (tile, city) order among equal counts.
    bool GetResult(GarminPosition& position, std::uint32_t& tile, std::uint64_t& city) const;

private:
    GarminPosition first_;
    double latSum_ = 0.0;
    double lonSum_ = 0.0;
    std::uint64_t number_ = 0;
    std::map<std::pair<std::uint32_t, std::uint64_t>, std::uint64_t> counts_;
};
