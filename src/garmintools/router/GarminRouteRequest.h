#pragma once

#include "garmin/img/RgnObject.h"
#include "garmintools/router/RouteOffer.h"

class GarminRouter;
class IPathProfile;

// A route request on a map set's router: the search runs on a worker thread
// while the calling thread waits 20 ms at a time and asks the callback (when
// given) between the waits whether to go on; false cancels the search, and
// the call returns once the worker has stopped. Found routes come as a
// RouteOffer, possibly without positions.
class GarminRouteRequest {
public:
    static constexpr int WaitMilliseconds = 20;

    static RouteResult FindRoute(GarminRouter& router, const GarminPosition& source,
        const GarminPosition& destination, const IPathProfile& profile, RouteContinueCallback callback, void* user);
};
