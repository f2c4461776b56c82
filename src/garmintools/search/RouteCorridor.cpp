#include "garmintools/search/RouteCorridor.h"

#include "app/core/CmdSimplify.h"
#include "geo/base/Geodesy.h"
#include "geo/model/MetaIterator.h"
#include "geo/model/Waypoint.h"

#include <cmath>

double HaversineDistance(double lat1, double lon1, double lat2, double lon2)
{
    const double p1 = lat1 * GeoDegToRad, p2 = lat2 * GeoDegToRad;
    const double dp = p2 - p1, dl = (lon2 - lon1) * GeoDegToRad;
    const double a = std::sin(dp / 2) * std::sin(dp / 2) + std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
    return 2.0 * GeoSphereRadius * std::asin(std::sqrt(std::min(1.0, a)));
}

void RouteCorridor::SetReference(const MetaItem& item, double width)
{
    copy_.Assign(item);
    width_ = width;
    circles_.clear();
    // Thinned in place: no undo history, no update hints.
    CmdSimplify simplify(L"", nullptr, copy_.Get(), width / 100.0);
    simplify.Do();
}

bool RouteCorridor::GetFirstPosition(GarminPosition& position) const
{
    MetaItemIterator it(copy_.Get());
    if (!it.Next() || !it.GetWaypoint())
        return false;
    position = {it.GetWaypoint()->lat, it.GetWaypoint()->lon};
    return true;
}

void RouteCorridor::Reset()
{
    copy_.Release();
    circles_.clear();
    width_ = 0.0;
}

bool RouteCorridor::IsAreaNear(double latitude, double longitude, double longitudeSpan, double latitudeSpan)
{
    const double r = HaversineDistance(latitude, longitude, latitude + latitudeSpan / 2, longitude + longitudeSpan / 2);
    if (circles_.empty() && copy_.Get().CountPoints() > 1) {
        MetaItemIterator it(copy_.Get());
        const Waypoint* previous = nullptr;
        while (it.Next()) {
            const Waypoint* p = it.GetWaypoint();
            if (previous && p)
                circles_.push_back({(previous->lat + p->lat) / 2, (previous->lon + p->lon) / 2,
                                    HaversineDistance(previous->lat, previous->lon, p->lat, p->lon) / 2 + width_});
            previous = p;
        }
    }
    for (const Circle& c : circles_)
        if (HaversineDistance(latitude, longitude, c.lat, c.lon) <= r + c.radius)
            return true;
    return false;
}

bool RouteCorridor::GetDistance(double latitude, double longitude, double& distance) const
{
    // The nearest of all segments: a route may pass a place twice.
    MetaItemIterator it(copy_.Get());
    const Waypoint* previous = nullptr;
    bool within = false;
    double nearest = 0.0;
    while (it.Next()) {
        const Waypoint* p = it.GetWaypoint();
        if (previous && p) {
            const double d =
                CrossTrackAngle(previous->lat, previous->lon, p->lat, p->lon, latitude, longitude) * GeoSphereRadius;
            if (width_ >= d && (!within || d < nearest)) {
                nearest = d;
                within = true;
            }
        }
        previous = p;
    }
    if (within)
        distance = nearest;
    return within;
}
