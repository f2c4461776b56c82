#pragma once

#include "geo/base/ThreadHandle.h"
#include "garmintools/router/RouteOffer.h"
#include "mapview/draw/NoRoadRouteNote.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class IMapServer;
class Waypoint;
struct RoutingContext;

// Routes, on one worker thread, the legs next to a track point being dragged
// or inserted, one after the other through IMapServer::Route, while the
// mouse keeps moving. A leg is keyed by its end point. The item reads the
// routed legs when the drag ends (GetLeg ... Unlock).
//
// States: 0 idle, 1 busy (the worker routes), 2 done (every leg routed),
// 3 failed (a leg ended with a status, not yet reported).
//
// The worker takes no lock: everything it reads is changed only after it has
// been cancelled and waited for, and results are read only once the state
// (written last) says done.
class LegRouter {
public:
    enum State { Idle = 0, Busy = 1, Done = 2, Failed = 3 };

    LegRouter() = default;
    ~LegRouter();
    LegRouter(const LegRouter&) = delete;
    LegRouter& operator=(const LegRouter&) = delete;

    // Sets up one leg per consecutive pair of distinct, non-null points; keeps
    // the context only when it has a profile and there are points. No worker.
    void Start(std::unique_ptr<RoutingContext> context, Waypoint* const* points, std::size_t count);
    // Moves the legs that start or end at the point to the position
    // (longitude, latitude) and routes them anew on the server.
    void Restart(IMapServer* server, const Waypoint* moved, const double position[2]);
    // Stops the worker; the legs stay, their routes go. The legs are meant
    // straight: no word of a road route not found.
    void Cancel();
    // No legs and no context afterwards. Whether the last run found no road
    // route stays known: it tells why the piece just taken is straight.
    void Stop();
    // The route of the leg that ends at the point, when every leg is routed.
    // Returns holding the lock on every path: call Unlock once per call.
    bool GetLeg(const Waypoint* end, const IRouteOffer** offer);
    void Unlock();
    bool IsBusy() const { return m_state == Busy; }
    int GetState() const { return m_state; }
    void WaitForWorker();
    // The cursor of the state (the context's busy or routed cursor); 0 = none.
    int GetCursor() const;
    // A failed leg is reported once: status 0 and 1 with their texts,
    // statuses 2 and 3 without a word.
    void ReportFailures();
    // The last run ended with a leg that found no road route, so the piece
    // stays straight; kept until a run routes every leg, Cancel (the legs
    // are meant straight), a new start or ForgetNoRoadRoute.
    bool HasNoRoadRoute() const { return m_noRoadRoute.IsSet(); }
    const NoRoadRouteNote& GetNoRoadRouteNote() const { return m_noRoadRoute; }
    void ForgetNoRoadRoute() { m_noRoadRoute.Clear(); }
    std::size_t GetLegCount() const;

    // Shows a failure message; default: a warning box of the application.
    using FailureReporter = std::function<void(const std::wstring& text)>;
    void SetFailureReporter(FailureReporter reporter) { m_reportFailure = std::move(reporter); }

private:
    struct Leg {
        RouteResult result;
        bool routed = false;
        bool failed = false; // result.status tells how
        const Waypoint* start = nullptr;
        const Waypoint* end = nullptr;
        double startPos[2] = {0.0, 0.0}; // latitude, longitude
        double endPos[2] = {0.0, 0.0};
    };

    void Run();
    void Reset();
    void StartWorker();
    void StopWorker();

    std::atomic<int> m_state{Idle};
    mutable std::recursive_mutex m_lock;
    std::unique_ptr<RoutingContext> m_context;
    ThreadHandle m_worker;
    IMapServer* m_server = nullptr;
    std::map<const Waypoint*, Leg> m_legs;
    std::atomic<bool> m_cancel{false};
    NoRoadRouteNote m_noRoadRoute;
    FailureReporter m_reportFailure;
};
