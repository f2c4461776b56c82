#pragma once

#include "garmin/img/RgnObject.h"
#include "geo/model/MetaItemCopy.h"

#include <cfloat>
#include <vector>

class MetaItem;
class Waypoint;

// Great-circle distance in metres on the sphere of radius 2.00016e7/π m
// (degrees in, latitude first).
double HaversineDistance(double lat1, double lon1, double lat2, double lon2);

// The corridor of a corridor search: a thinned copy of a route, track or
// track segment and the largest distance from it.
class RouteCorridor {
public:
    // Copies the item and thins the copy to points more significant than a
    // hundredth of the width.
    void SetReference(const MetaItem& item, double width);
    // The first point of the copy; false without points.
    bool GetFirstPosition(GarminPosition& position) const;
    void Reset();
    double GetWidth() const { return width_; }

    // Whether an area (centre, spans in degrees) may reach the corridor: its
    // half diagonal against a circle around each segment.
    bool IsAreaNear(double latitude, double longitude, double longitudeSpan, double latitudeSpan);
    // The distance of a position to the nearest segment within the width;
    // false when no segment is.
    bool GetDistance(double latitude, double longitude, double& distance) const;

private:
    struct Circle {
        double lat;
        double lon;
        double radius;
    };
    MetaItemCopy copy_;
    // The points of the copy that the corridor follows, in order.
    std::vector<const Waypoint*> way_;
    double width_ = DBL_MAX;
    std::vector<Circle> circles_;
};
