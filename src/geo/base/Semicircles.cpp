#include "geo/base/Semicircles.h"

#include <cmath>
#include <cstdint>

double SemicirclesToDegrees(std::int32_t semicircles)
{
    return static_cast<double>(semicircles) * 180.0 / 2147483648.0;
}

std::int32_t DegreesToSemicircles(double degrees)
{
    const double value = std::trunc(degrees * 2147483648.0 / 180.0);
    if (value >= -2147483648.0 && value < 2147483647.0)
        return static_cast<std::int32_t>(value);
    // 180 degrees east is the meridian 32 bits hold as 180 degrees west; so
    // is a longitude less than a semicircle short of it, whose truncation
    // would be the invalid marker.
    if (value >= 2147483647.0 && value <= 2147483648.0)
        return INT32_MIN;
    return InvalidSemicircles;
}
