#pragma once

#include "garmin/img/RgnObject.h"
#include "garmintools/router/RouteOffer.h"

class IPathProfile;

// A loaded Garmin map as the document routes on it: whether anything is
// loaded, and a road route between two positions searched on a worker while
// the calling thread waits and asks the callback (may be null) between waits.
class IGarminRouteMap {
public:
    virtual ~IGarminRouteMap() = default;
    virtual bool IsOpen() const = 0;
    virtual RouteResult FindRoute(const GarminPosition& source, const GarminPosition& destination,
        const IPathProfile& profile, RouteContinueCallback callback, void* user) = 0;
};
