#include "garmintools/search/PostcodeAccumulator.h"

#include "geo/base/WorldPosition.h"

double WrapDegrees180(double x)
{
    return x < -180.0 ? x + 360.0 : x > 180.0 ? x - 360.0 : x;
}

void PostcodeAccumulator::Add(const GarminPosition& point, std::uint32_t tile, std::uint64_t city)
{
    if (!IsWorldPosition(point.lat, point.lon))
        return;
    if (number_ > 0) {
        latSum_ += WrapDegrees180(point.lat - first_.lat);
        lonSum_ += WrapDegrees180(point.lon - first_.lon);
    } else {
        first_ = point;
    }
    ++counts_[{tile, city}];
    ++number_;
}

bool PostcodeAccumulator::GetResult(GarminPosition& position, std::uint32_t& tile, std::uint64_t& city) const
{
    if (number_ == 0)
        return false;
    // The latitude is a mean of latitudes on the globe; each longitude
    // offset lies within 180 degrees and the sum is wrapped once more.
    const double n = static_cast<double>(number_);
    position.lat = WrapDegrees180(latSum_ / n + first_.lat);
    position.lon = WrapDegrees180(lonSum_ / n + first_.lon);
    std::uint64_t best = 0;
    for (const auto& [key, count] : counts_) {
        if (count > best) {
            best = count;
            tile = key.first;
            city = key.second;
        }
    }
    return true;
}
