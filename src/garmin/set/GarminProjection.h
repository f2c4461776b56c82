#pragma once

#include "platform/core/Geometry.h"

// How a Garmin map set converts between positions and the client pixels of
// a view: the set's collection and hit tests ask it, so that they run for
// any view without knowing how it projects. Positions outside the view's
// bounds still convert.
class GarminProjection {
public:
    virtual ~GarminProjection() = default;
    // Position to client pixel; false when the position cannot be shown.
    virtual bool GeoToPixel(double longitude, double latitude, double* x, double* y) const = 0;
    // GeoToPixel with both coordinates truncated toward zero.
    virtual bool GeoToPixelPt(double longitude, double latitude, Point* point) const = 0;
    // Client pixel to position.
    virtual bool PixelToGeoPt(const Point& point, double* longitude, double* latitude) const = 0;
};
