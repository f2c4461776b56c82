/*
 * Keeps a simplified way and answers how near areas and positions lie to it. SetReference must
 * come first; IsAreaNear is then a coarse test with circles, and GetDistance measures against the
 * segments themselves. Both need at least two points, as a single point forms no segment.
 */
#include "garmintools/search/RouteCorridor.h"

#include "geo/base/Geodesy.h"
#include "geo/calc/WayThinning.h"
#include "geo/model/MetaIterator.h"
#include "geo/model/Waypoint.h"

#include <cmath>

double HaversineDistance(double lat1, double lon1, double lat2, double lon2)
{
    const double p1 = lat1 * GeoDegToRad, p2 = lat2 * GeoDegToRad;
    const double dp = p2 - p1, dl = (lon2 - lon1) * GeoDegToRad;
    const double a = std::sin(dp / 2) * std::sin(dp / 2) + std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
    // Rounding can push the value slightly above 1 for nearly opposite points, where asin would
    // return NaN.
    return 2.0 * GeoSphereRadius * std::asin(std::sqrt(std::min(1.0, a)));
}

void RouteCorridor::SetReference(const MetaItem& item, double width)
{
    copy_.Assign(item);
    width_ = width;
    // The circles depend on both the way and the width, so they are dropped here and rebuilt by
    // the next area test.
    circles_.clear();
    way_.clear();
    std::vector<Waypoint*> points;
    for (MetaItemIterator it(copy_.Get()); it.Next();)
        points.push_back(it.GetWaypoint());
    // A route or track is thinned; a segment is taken as it is.
    const MetaItemKind kind = copy_.Get().kind;
    if (kind != MetaItemKind::Route && kind != MetaItemKind::Track) {
        way_.assign(points.begin(), points.end());
        return;
    }
    // The tolerance scales with the corridor: a width of 500 m thins to 5 m. The kept entries
    // point into copy_, so they are valid only as long as that copy is.
    for (const std::size_t i : ThinWayToTolerance(points, width / 100.0))
        way_.push_back(points[i]);
}

bool RouteCorridor::GetFirstPosition(GarminPosition& position) const
{
    if (way_.empty())
        return false;
    position = {way_.front()->lat, way_.front()->lon};
    return true;
}

void RouteCorridor::Reset()
{
    copy_.Release();
    way_.clear();
    circles_.clear();
    width_ = 0.0;
}

bool RouteCorridor::IsAreaNear(double latitude, double longitude, double longitudeSpan, double latitudeSpan)
{
    // Distance from the centre to a corner, taken as the radius of a circle around the area.
    const double r = HaversineDistance(latitude, longitude, latitude + latitudeSpan / 2, longitude + longitudeSpan / 2);
    if (circles_.empty() && way_.size() > 1) {
        for (std::size_t i = 1; i < way_.size(); ++i) {
            const Waypoint* previous = way_[i - 1];
            const Waypoint* p = way_[i];
            // Half the segment's length plus the width, centred on its midpoint. A 1000 m segment
            // with width 200 gets radius 700, so an area of radius 300 passes up to 1000 m away.
            circles_.push_back({(previous->lat + p->lat) / 2, (previous->lon + p->lon) / 2,
                                HaversineDistance(previous->lat, previous->lon, p->lat, p->lon) / 2 + width_});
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
    bool within = false;
    double nearest = 0.0;
    for (std::size_t i = 1; i < way_.size(); ++i) {
        const Waypoint* previous = way_[i - 1];
        const Waypoint* p = way_[i];
        const double d =
            CrossTrackAngle(previous->lat, previous->lon, p->lat, p->lon, latitude, longitude) * GeoSphereRadius;
        // A distance equal to the width still counts as within. The output is written only on
        // success, so the caller's value survives a miss.
        if (width_ >= d && (!within || d < nearest)) {
            nearest = d;
            within = true;
        }
    }
    if (within)
        distance = nearest;
    return within;
}
