#pragma once

#include "garmintools/router/IGarminRouteMap.h"

class GarminMap;
class GarminRouter;

// The Garmin map server's maps as the document routes on them: open when
// the server's maps are, routing through the server's router, which holds
// the routing data of those maps.
class GarminRouteMap : public IGarminRouteMap {
public:
    GarminRouteMap(const GarminMap& map, GarminRouter& router) : map_(map), router_(router) {}
    GarminRouteMap(const GarminRouteMap&) = delete;
    GarminRouteMap& operator=(const GarminRouteMap&) = delete;

    bool IsOpen() const override;
    RouteResult FindRoute(const GarminPosition& source, const GarminPosition& destination,
        const IPathProfile& profile, RouteContinueCallback callback, void* user) override;

private:
    const GarminMap& map_;
    GarminRouter& router_;
};
