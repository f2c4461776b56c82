/*
 * Changes the zoom factor or the scale of a map server by whole steps, optionally around a given
 * point. The target value is worked out first, and the map is scrolled only if that value differs
 * from the current one.
 */
#include "mapview/core/MapZoom.h"

#include "mapview/core/IMapServer.h"

#include <cmath>
#include <cstdlib>

// Ten steps make a factor of ten. The factor, which must be positive, first snaps to the nearest
// grid step: 1.3 lies nearest to step 1, so one step up gives 10^0.2, about 1.585.
double SteppedZoomFactor(double factor, int steps)
{
    const double grid = std::floor(10.0 * std::log10(factor) + 0.5);
    return std::pow(10.0, (grid + steps) / 10.0);
}

int SteppedScale(const IMapServer& server, int steps, const double* longitudeLatitude)
{
    int scale = server.GetScale();
    const bool up = steps > 0;
    for (int i = 0; i < std::abs(steps); ++i) {
        int next = scale;
        bool found = false;
        if (longitudeLatitude != nullptr)
            found = server.GetNextScaleAt(longitudeLatitude[0], longitudeLatitude[1], scale, up, &next);
        // The general scale list steps in when there is no position or no next scale at it. If
        // that fails too, the steps made so far still count.
        if (!found)
            found = server.GetNextScale(scale, up, &next);
        if (!found)
            break;
        scale = next;
    }
    return scale;
}

// Scrolls by the point's offset from the client middle, runs the change there and scrolls back. If
// the first scroll fails, the change is not run.
bool ZoomAroundPoint(IMapServer& server, const Point& point, const std::function<bool()>& change)
{
    const Rect& client = server.GetClientRect();
    const int dx = static_cast<int>(point.x - (static_cast<long long>(client.left) + client.right) / 2);
    const int dy = static_cast<int>(point.y - (static_cast<long long>(client.top) + client.bottom) / 2);
    double longitude = 0.0;
    double latitude = 0.0;
    const bool hadCentre = server.GetCenter(&longitude, &latitude);
    if (!server.ScrollBy(dx, dy))
        return false;
    const bool changed = change();
    // Scrolling back failed: the map must not stay shifted by the offset.
    if (!server.ScrollBy(-dx, -dy) && hadCentre)
        server.SetCenter(longitude, latitude);
    return changed;
}

bool ZoomByScaleSteps(IMapServer& server, int steps, const Point* at)
{
    if (steps == 0)
        return false;
    double position[2] = {0.0, 0.0};
    const bool hasPosition = at != nullptr && server.PixelToGeoPt(*at, &position[0], &position[1], false);
    const int scale = SteppedScale(server, steps, hasPosition ? position : nullptr);
    if (scale == server.GetScale())
        return false;
    // A new scale step starts unstretched, at zoom factor 1.
    auto change = [&] { return server.SetScale(scale, 1.0); };
    return at != nullptr ? ZoomAroundPoint(server, *at, change) : change();
}

double ClampedSteppedZoomFactor(const IMapServer& server, int steps)
{
    double factor = SteppedZoomFactor(server.GetZoomFactor(), steps);
    if (factor > server.GetMaxZoomFactor())
        factor = server.GetMaxZoomFactor();
    else if (factor < server.GetMinZoomFactor())
        factor = server.GetMinZoomFactor();
    return factor;
}

bool ZoomBySteps(IMapServer& server, int steps, const Point* at)
{
    if (steps == 0)
        return false;
    const double factor = ClampedSteppedZoomFactor(server, steps);
    // Already at the limit, so the map need not scroll.
    if (factor == server.GetZoomFactor())
        return false;
    auto change = [&] { return server.SetZoomFactor(factor); };
    return at != nullptr ? ZoomAroundPoint(server, *at, change) : change();
}
