#include "mapview/core/IMapServer.h"

#include <climits>
#include <cmath>

namespace {

// Truncates toward zero; values beyond the int range stick to its ends.
bool ToPixel(double value, int* out)
{
    if (std::isnan(value))
        return false;
    if (value <= static_cast<double>(INT_MIN))
        *out = INT_MIN;
    else if (value >= static_cast<double>(INT_MAX))
        *out = INT_MAX;
    else
        *out = static_cast<int>(value);
    return true;
}

} // namespace

bool IMapServer::PixelToGeoPt(const Point& point, double* longitude, double* latitude, bool unbounded) const
{
    return PixelToGeo(point.x, point.y, longitude, latitude, unbounded);
}

bool IMapServer::GeoToPixelPt(double longitude, double latitude, Point* point, bool unbounded) const
{
    if (!std::isfinite(longitude) || !std::isfinite(latitude))
        return false;
    double x = 0.0;
    double y = 0.0;
    if (!GeoToPixel(longitude, latitude, &x, &y, unbounded))
        return false;
    Point p;
    if (!ToPixel(x, &p.x) || !ToPixel(y, &p.y))
        return false;
    *point = p;
    return true;
}
