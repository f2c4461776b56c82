/*
 * Rejects the marker before converting, then checks the degrees.
 */
#include "fit/filter/FitPosition.h"

#include "geo/base/WorldPosition.h"

bool SemicirclesToPosition(std::int32_t lat, std::int32_t lon, double& latDegrees, double& lonDegrees)
{
    if (lat == FitInvalidPosition || lon == FitInvalidPosition)
        return false;
    const double latitude = SemicirclesToDegrees(lat);
    const double longitude = SemicirclesToDegrees(lon);
    if (!IsWorldPosition(latitude, longitude))
        return false;
    // Assigned only after both checks pass, so a false return leaves the caller's variables as
    // they were.
    latDegrees = latitude;
    lonDegrees = longitude;
    return true;
}
