/*
 * Routes the legs between neighbouring waypoints on a worker thread and hands out the offers
 * found. Start only records the legs; Restart supplies the server and sets the worker going, and
 * can be called again as a point moves. m_lock orders the callers, but Run does not take it: while
 * the state is Busy the legs are the worker's, and StopWorker waits for its end before anything is
 * changed.
 */
#include "mapview/draw/LegRouter.h"

#include "geo/model/Waypoint.h"
#include "mapview/core/IMapServer.h"
#include "mapview/draw/MapItem.h"
#include "mapview/draw/MapWayStencil.h"
#include "platform/qt/MessageBox.h"

namespace {

// Asked by Route during its work; user is the address of m_cancel, and false breaks the routing
// off.
bool KeepGoing(void* /*reserved*/, std::size_t /*size*/, void* user)
{
    return !static_cast<std::atomic<bool>*>(user)->load();
}

} // namespace

LegRouter::~LegRouter()
{
    std::lock_guard guard(m_lock);
    Reset();
}

void LegRouter::Reset()
{
    // The worker must have ended before the context and the legs go, since Run reads both.
    StopWorker();
    m_context.reset();
    m_legs.clear();
    m_state = Idle;
}

void LegRouter::StartWorker()
{
    if (m_worker.IsHeld())
        return;
    // Flag and state are set before the thread starts; set afterwards, Busy could overwrite the
    // final state of a quick run.
    m_cancel = false;
    m_state = Busy;
    if (!m_worker.Start([this] { Run(); }))
        m_state = Idle;
}

// Called with m_lock held, even during the wait, which cannot deadlock because Run never takes
// that lock. Finished results are dropped as well, so every Restart routes all legs anew.
void LegRouter::StopWorker()
{
    if (m_worker.IsHeld()) {
        m_cancel = true;
        m_worker.Wait(ThreadHandle::WaitForever);
    }
    for (auto& [key, leg] : m_legs) {
        leg.result = RouteResult{};
        leg.routed = false;
        leg.failed = false;
    }
    m_state = Idle;
}

void LegRouter::Run()
{
    bool routed = false;
    bool failed = false;
    RouteStatus failure = RouteStatus::Found;
    for (auto& [key, leg] : m_legs) {
        if (m_cancel)
            break;
        RouteResult r = m_server->Route(leg.startPos, leg.endPos, m_context->profile.get(), &KeepGoing, &m_cancel);
        if (r.status != RouteStatus::Found || !r.offer) {
            // Found without an offer is turned into Failed, so a leg marked failed never carries
            // the status Found.
            leg.result = RouteResult{r.status == RouteStatus::Found ? RouteStatus::Failed : r.status};
            leg.failed = true;
            failed = true;
            failure = leg.result.status;
            break;
        }
        leg.result = std::move(r);
        leg.routed = true;
        routed = true;
    }
    // The state is written last: it publishes the legs' results.
    if (m_cancel) {
        // Tested before failed: a Route call broken off by m_cancel may have marked its leg as
        // failed, which must not be reported as a routing failure.
        m_state = Idle;
    } else if (failed) {
        m_noRoadRoute.NotRouted(failure);
        m_state = Failed;
    } else {
        if (routed)
            m_noRoadRoute.Clear();
        m_state = routed ? Done : Idle;
    }
}

void LegRouter::Start(std::unique_ptr<RoutingContext> context, Waypoint* const* points, std::size_t count)
{
    std::lock_guard guard(m_lock);
    Reset();
    m_noRoadRoute.Clear();
    if (!context || !context->profile || count == 0)
        return;
    m_context = std::move(context);
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const Waypoint* a = points[i];
        const Waypoint* b = points[i + 1];
        if (a == nullptr || b == nullptr || a == b)
            continue;
        Leg leg;
        leg.start = a;
        leg.end = b;
        // The positions are copied, so the worker never reads the waypoints themselves.
        leg.startPos[0] = a->lat;
        leg.startPos[1] = a->lon;
        leg.endPos[0] = b->lat;
        leg.endPos[1] = b->lon;
        // Keyed by the end point, as GetLeg looks legs up. A point that ends two legs keeps the
        // later one: A, B, C, B leaves B-C and C-B.
        m_legs[b] = std::move(leg);
    }
}

void LegRouter::Restart(IMapServer* server, const Waypoint* moved, const double position[2])
{
    std::lock_guard guard(m_lock);
    StopWorker();
    if (m_legs.empty() || server == nullptr)
        return;
    m_server = server;
    for (auto& [key, leg] : m_legs) {
        if (leg.start == moved) {
            // position has the longitude first, the leg's positions the latitude. An inner point
            // ends one leg and starts the next, so both ends are tested.
            leg.startPos[0] = position[1];
            leg.startPos[1] = position[0];
        }
        if (leg.end == moved) {
            leg.endPos[0] = position[1];
            leg.endPos[1] = position[0];
        }
    }
    StartWorker();
}

// Unlike Stop this keeps the legs and the context, so Restart can route them again.
void LegRouter::Cancel()
{
    std::lock_guard guard(m_lock);
    StopWorker();
    m_noRoadRoute.Clear();
}

void LegRouter::Stop()
{
    std::lock_guard guard(m_lock);
    Reset();
}

bool LegRouter::GetLeg(const Waypoint* end, const IRouteOffer** offer)
{
    // Stays locked on return, after false too, so each call needs its Unlock. Until then no other
    // thread can get past the lock to drop the offer.
    m_lock.lock();
    if (end == nullptr || m_state != Done)
        return false;
    const auto it = m_legs.find(end);
    if (it == m_legs.end() || !it->second.routed || !it->second.result.offer)
        return false;
    *offer = it->second.result.offer.get();
    return true;
}

void LegRouter::Unlock()
{
    m_lock.unlock();
}

void LegRouter::WaitForWorker()
{
    m_worker.Wait(ThreadHandle::WaitForever);
}

int LegRouter::GetCursor() const
{
    std::lock_guard guard(m_lock);
    if (!m_context)
        return 0;
    if (m_state == Busy)
        return m_context->busyCursor;
    if (m_state == Done)
        return m_context->routedCursor;
    return 0;
}

std::size_t LegRouter::GetLegCount() const
{
    std::lock_guard guard(m_lock);
    return m_legs.size();
}

void LegRouter::ReportFailures()
{
    RouteStatus status = RouteStatus::Found;
    {
        std::lock_guard guard(m_lock);
        if (m_state != Failed)
            return;
        // Back to Idle, so that a failure is reported once.
        m_state = Idle;
        for (const auto& [key, leg] : m_legs) {
            if (leg.failed) {
                status = leg.result.status;
                break;
            }
        }
    }
    // A map without routing data is said so, as the drawing tools do.
    const wchar_t* text = nullptr;
    if (status == RouteStatus::NoRouting)
        text = CMapWayStencil::NoRoutingText;
    else if (status == RouteStatus::Failed)
        text = CMapWayStencil::NoMemoryText;
    // Other statuses stay silent. The lock is already released here, so an open message box does
    // not block the router's callers.
    if (text == nullptr)
        return;
    if (m_reportFailure)
        m_reportFailure(text);
    else
        ShowMessageBox(nullptr, text, {}, MessageIcon::Warning);
}
