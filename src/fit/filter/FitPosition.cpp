#include "fit/filter/FitPosition.h"

#include "geo/base/WorldPosition.h"

#include <cmath>

double SemicirclesToDegrees(std::int32_t semicircles)
{
    return static_cast<double>(semicircles) * 180.0 / 2147483648.0;
}

bool SemicirclesToPosition(std::int32_t lat, std::int32_t lon, double& latDegrees, double& lonDegrees)
{
    if (lat == FitInvalidPosition || lon == FitInvalidPosition)
        return false;
    const double latitude = SemicirclesToDegrees(lat);
    const double longitude = SemicirclesToDegrees(lon);
    if (!IsWorldPosition(latitude, longitude))
        return false;
    latDegrees = latitude;
    lonDegrees = longitude;
    return true;
}

std::int32_t DegreesToSemicircles(double degrees)
{
    const double value = std::trunc(degrees * 2147483648.0 / 180.0);
    if (!(value >= -2147483648.0 && value < 2147483647.0))
        return FitInvalidPosition;
    return static_cast<std::int32_t>(value);
}
