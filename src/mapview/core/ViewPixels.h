#pragma once

#include "mapview/core/IMapServer.h"
#include "mapview/core/MapPlane.h"
#include "platform/core/Geometry.h"

#include <cmath>

// Converts many positions of one view to client pixels as the server's
// GeoToPixelPt (unbounded) does. A server with a plane converts through it:
// the transform is taken once, and a pixel is the transform of GeoToPlane,
// which IMapServer promises equals GeoToPixel, refusals included. Other
// servers are asked point by point. The view must not change meanwhile.
class ViewPixels {
public:
    explicit ViewPixels(const IMapServer& server)
        : server_(server), plane_(server.GetPlaneTransform(&transform_) && transform_.planeId != 0)
    {
    }

    bool ToPixel(double longitude, double latitude, Point* point) const
    {
        if (!plane_)
            return server_.GeoToPixelPt(longitude, latitude, point, true);
        double x = 0.0;
        double y = 0.0;
        return std::isfinite(longitude) && std::isfinite(latitude) &&
               server_.GeoToPlane(longitude, latitude, &x, &y) && transform_.ToPixelPt(x, y, point);
    }

    // Whether the server converts through a plane, and a point of that
    // plane (as GeoToPlane gave it) as a pixel.
    bool HasPlane() const { return plane_; }
    bool PlaneToPixel(double x, double y, Point* point) const { return transform_.ToPixelPt(x, y, point); }

private:
    const IMapServer& server_;
    MapPlaneTransform transform_;
    bool plane_;
};
