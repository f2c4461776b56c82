/*
 * Brings coordinates in degrees into the world's range in place, clamping latitude but wrapping
 * longitude.
 */
#include "raster/format/GeoWrap.h"

#include <cmath>

void ClampLatitude(double& latitude)
{
    if (std::isnan(latitude))
        latitude = 0;
    else if (latitude > 90)
        latitude = 90;
    else if (latitude < -90)
        latitude = -90;
}

void WrapLongitude(double& longitude)
{
    if (!std::isfinite(longitude)) {
        longitude = 0;
        return;
    }
    if (longitude < -180 || longitude >= 180) {
        // fmod keeps the dividend's sign: -190 gives -10, then 350, and ends as 170.
        double r = std::fmod(longitude + 180, 360);
        if (r < 0)
            r += 360;
        longitude = r - 180;
    }
}

void ClampLatLon(double& latitude, double& longitude)
{
    ClampLatitude(latitude);
    WrapLongitude(longitude);
}
