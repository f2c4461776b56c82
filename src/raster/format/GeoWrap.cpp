#include "raster/format/GeoWrap.h"

#include <cmath>

double ClampLatitude(double latitude)
{
    if (std::isnan(latitude))
        return 0;
    return latitude < -90 ? -90 : latitude > 90 ? 90 : latitude;
}

double WrapLongitude(double longitude)
{
    if (!std::isfinite(longitude))
        return longitude;
    if (longitude < -180 || longitude >= 180) {
        longitude = std::fmod(longitude + 180, 360);
        if (longitude < 0)
            longitude += 360;
        longitude -= 180;
    }
    return longitude;
}

void ClampLatLon(double& latitude, double& longitude)
{
    latitude = ClampLatitude(latitude);
    longitude = WrapLongitude(longitude);
}
