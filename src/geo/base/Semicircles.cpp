#include "geo/base/Semicircles.h"

#include <cmath>

double SemicirclesToDegrees(std::int32_t semicircles)
{
    return static_cast<double>(semicircles) * 180.0 / 2147483648.0;
}

std::int32_t DegreesToSemicircles(double degrees)
{
    const double value = std::trunc(degrees * 2147483648.0 / 180.0);
    if (!(value >= -2147483648.0 && value < 2147483647.0))
        return InvalidSemicircles;
    return static_cast<std::int32_t>(value);
}
