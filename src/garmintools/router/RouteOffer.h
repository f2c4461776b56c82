#pragma once

#include "garmintools/router/IPathProfile.h"

#include <cstddef>
#include <memory>
#include <utility>

// A computed route: positions from the route's start to its end, each read as
// latitude and longitude in degrees. The caller of IMapServer::Route owns it.
class IRouteOffer {
public:
    virtual ~IRouteOffer() = default;
    virtual std::size_t GetCount() const = 0;
    // Entry i as two doubles, latitude then longitude; i below GetCount.
    virtual const double* GetElement(std::size_t i) const = 0;
    // Entry i; false past the end, the outputs then untouched.
    virtual bool GetAt(std::size_t i, double* latitude, double* longitude) const = 0;
};

// How a routing request ended.
enum class RouteStatus {
    NoRouting = 0, // the map offers no routing between the positions (no road data)
    Failed = 1,    // out of memory, or the search could not be started
    NoPath = 2,    // road data is present but no path connects the positions
    Cancelled = 3, // the continue callback asked to stop
    Found = 4,     // a route was computed: RouteResult::offer holds it
};

// The answer of IMapServer::Route: a status and, when the status is Found, the
// route, owned by the result.
struct RouteResult {
    RouteStatus status = RouteStatus::NoRouting;
    std::unique_ptr<IRouteOffer> offer;

    RouteResult() = default;
    explicit RouteResult(RouteStatus s) : status(s) {}
    explicit RouteResult(std::unique_ptr<IRouteOffer> route)
        : status(route ? RouteStatus::Found : RouteStatus::Failed), offer(std::move(route))
    {
    }
};

// Called by a routing search now and then: true to go on, false to cancel.
// A server passes null and 0 in the reserved arguments.
using RouteContinueCallback = bool (*)(void* reserved, std::size_t reservedSize, void* user);
