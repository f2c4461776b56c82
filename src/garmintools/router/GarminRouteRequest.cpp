/*
 * Runs the router's search on a worker thread and turns its status into a RouteResult. The job
 * lives on the caller's stack and is shared by reference, so once the worker has started, the call
 * waits for its end before it reads the result or returns.
 */
#include "garmintools/router/GarminRouteRequest.h"

#include "garmintools/router/GarminRouteOffer.h"
#include "garmintools/router/GarminRouter.h"
#include "geo/base/ThreadHandle.h"

#include <atomic>
#include <memory>
#include <vector>

RouteResult GarminRouteRequest::FindRoute(GarminRouter& router, const GarminPosition& source,
    const GarminPosition& destination, const IPathProfile& profile, RouteContinueCallback callback, void* user)
{
    struct Job {
        GarminPosition source, destination;
        const IPathProfile* profile;
        std::vector<GarminPosition> result;
        GarminRouter* router;
        // A search that sets no other status falls to the default case below and is reported as
        // Failed.
        int status = GarminRouter::OutOfMemory;
        std::atomic<bool> cancel{false};
    };
    Job job{source, destination, &profile, {}, &router};
    ThreadHandle worker;
    if (!worker.Start([&job] {
            job.status = job.router->FindRoute(*job.profile, job.source, job.destination, job.result, &job.cancel);
        }))
        return RouteResult(RouteStatus::Failed);
    while (!worker.Wait(WaitMilliseconds)) {
        if (callback && !callback(nullptr, 0, user)) {
            // The flag only asks the search to stop. Without the endless wait the worker could go
            // on using job after it has left scope.
            job.cancel = true;
            worker.Wait(ThreadHandle::WaitForever);
            break;
        }
    }
    // The status decides even after a cancel: a search that finished before it saw the flag still
    // delivers its route.
    switch (job.status) {
    case GarminRouter::Found:
        return RouteResult(std::make_unique<GarminRouteOffer>(job.result));
    case GarminRouter::NoRoutingData:
        return RouteResult(RouteStatus::NoRouting);
    case GarminRouter::NoRoute:
        return RouteResult(RouteStatus::NoPath);
    case GarminRouter::Cancelled:
        return RouteResult(RouteStatus::Cancelled);
    default:
        return RouteResult(RouteStatus::Failed);
    }
}
