#pragma once

// A map server that shows a geographic box on its whole client rectangle
// (plate carrée), for drawing and hit tests on the test maps.

#include "support/garmin/render/PixelServer.h"

#include <cmath>

namespace kvtest::garmin {

class BoxServer : public PixelServer {
public:
    BoxServer(const Rect& client, double north, double east, double south, double west)
        : PixelServer(client), north_(north), east_(east), south_(south), west_(west)
    {
    }
    bool PixelToGeo(double x, double y, double* longitude, double* latitude, bool) const override
    {
        const Rect& c = GetClientRect();
        *longitude = west_ + (x - c.left) / c.Width() * (east_ - west_);
        *latitude = north_ - (y - c.top) / c.Height() * (north_ - south_);
        return true;
    }
    bool GeoToPixel(double longitude, double latitude, double* x, double* y, bool) const override
    {
        const Rect& c = GetClientRect();
        *x = c.left + (longitude - west_) / (east_ - west_) * c.Width();
        *y = c.top + (north_ - latitude) / (north_ - south_) * c.Height();
        return std::isfinite(*x) && std::isfinite(*y);
    }

private:
    double north_, east_, south_, west_;
};

} // namespace kvtest::garmin
