#pragma once

#include "platform/core/Geometry.h"

#include <climits>
#include <cmath>
#include <cstdint>

// The second step of a server that converts positions in two: first onto a
// plane (projected metres), then from the plane to client pixels by scaling
// and shifting alone. Map items keep the plane coordinates of their points
// and redo only this cheap step when the view moves or zooms.
struct MapPlaneTransform {
    // Names the plane: 0 for none; another value whenever the first step
    // would answer differently (another projection or range).
    std::uint64_t planeId = 0;
    double centreX = 0.0; // plane coordinates shown at the client middle
    double centreY = 0.0;
    double unitsPerPixelX = 1.0;
    double unitsPerPixelY = 1.0;
    double middleX = 0.0; // the client middle, pixels
    double middleY = 0.0;

    // Client pixel of a plane point; the plane's y grows northwards. Points
    // far outside are pulled in along the ray from the client origin, so that
    // the pixel stays within +-2^24.
    void ToPixel(double x, double y, double* px, double* py) const
    {
        double pixelX = (x - centreX) / unitsPerPixelX + middleX;
        double pixelY = middleY + (centreY - y) / unitsPerPixelY;
        if (pixelX < PixelMin || pixelX > PixelMax || pixelY < PixelMin || pixelY > PixelMax)
            PullIn(&pixelX, &pixelY);
        *px = pixelX;
        *py = pixelY;
    }
    // As ToPixel, truncated toward zero; false for a coordinate that is NaN.
    bool ToPixelPt(double x, double y, Point* point) const;

    friend bool operator==(const MapPlaneTransform&, const MapPlaneTransform&) = default;

private:
    static constexpr double PixelMin = -16777216.0;
    static constexpr double PixelMax = 16777215.0;
    static void PullIn(double* pixelX, double* pixelY);
};

// The first step of such a server, on its own: a worker thread may convert
// many positions with it while the server goes on (the server may even
// change or go). It converts as GeoToPlane did when it was made.
class IPlaneProjector {
public:
    virtual ~IPlaneProjector() = default;
    // GeoToPlane of the server it was made from, as it was then.
    virtual bool GeoToPlane(double longitude, double latitude, double* x, double* y) = 0;
};

// Truncates toward zero; values beyond the int range stick to its ends.
// False for NaN.
inline bool TruncateToPixel(double value, int* out)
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

inline bool MapPlaneTransform::ToPixelPt(double x, double y, Point* point) const
{
    double px = 0.0;
    double py = 0.0;
    ToPixel(x, y, &px, &py);
    Point p;
    if (!TruncateToPixel(px, &p.x) || !TruncateToPixel(py, &p.y))
        return false;
    *point = p;
    return true;
}

// A new plane identifier, never 0 and never handed out before.
std::uint64_t NewMapPlaneId();
