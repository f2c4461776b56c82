/*
 * Answers whether maps are open from the map itself and hands route requests, callback and user
 * pointer unchanged, to GarminRouteRequest with the held router.
 */
#include "garmin/server/GarminRouteMap.h"

#include "garmin/render/GarminMap.h"
#include "garmintools/router/GarminRouteRequest.h"

bool GarminRouteMap::IsOpen() const
{
    return map_.IsOpen();
}

RouteResult GarminRouteMap::FindRoute(const GarminPosition& source, const GarminPosition& destination,
    const IPathProfile& profile, RouteContinueCallback callback, void* user)
{
    return GarminRouteRequest::FindRoute(router_, source, destination, profile, callback, user);
}
