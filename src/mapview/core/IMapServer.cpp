/*
 * Supplies the base class's pixel conversions for Point, built on the virtual double versions, and
 * the "no plane" answers that servers without a plane projection inherit.
 */
#include "mapview/core/IMapServer.h"

#include <cmath>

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
    // Filled as a local first, so that a failure on y does not leave the caller's point half
    // written.
    Point p;
    if (!TruncateToPixel(x, &p.x) || !TruncateToPixel(y, &p.y))
        return false;
    *point = p;
    return true;
}

bool IMapServer::GetPlaneTransform(MapPlaneTransform*) const { return false; }

bool IMapServer::GeoToPlane(double, double, double*, double*) const { return false; }

std::unique_ptr<IPlaneProjector> IMapServer::MakePlaneProjector() const { return nullptr; }
