/*
 * Keeps one summary per list, keyed by the list's address, and passes each query through Lookup,
 * which resets an entry whose list or settings changed. Get computes a missing summary at once,
 * while Find may queue a request and answer null until Deliver brings the result. Tickets tie
 * results to the state they were requested for: a reset gives a new ticket, so a late result for
 * the old state matches nothing.
 */
#include "geo/model/WaySummaryCache.h"

#include "geo/model/Wpts.h"

#include <algorithm>
#include <cmath>

namespace {

// Two moving-speed limits name the same setting; a NaN limit is one setting too.
bool SameLimit(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

} // namespace

WaySummaryCache::Entry& WaySummaryCache::Lookup(const Wpts& way, double movingSpeedLimit, GeodesyMethod method)
{
    const Waypoint* first = way.empty() ? nullptr : way.front();
    const Waypoint* last = way.empty() ? nullptr : way.back();
    auto [it, added] = m_entries.try_emplace(&way);
    Entry& entry = it->second;
    if (added || entry.count != way.size() || entry.first != first || entry.last != last ||
        !SameLimit(entry.movingSpeedLimit, movingSpeedLimit) || entry.method != method) {
        entry.count = way.size();
        entry.first = first;
        entry.last = last;
        entry.movingSpeedLimit = movingSpeedLimit;
        entry.method = method;
        entry.ticket = ++m_lastTicket;
        entry.known = false;
        entry.requested = false;
    }
    return entry;
}

const WaySummary& WaySummaryCache::Get(const Wpts& way, double movingSpeedLimit, GeodesyMethod method)
{
    Entry& entry = Lookup(way, movingSpeedLimit, method);
    if (!entry.known) {
        way.ComputeSummary(entry.summary, movingSpeedLimit, method);
        entry.known = true;
    }
    return entry.summary;
}

const WaySummary* WaySummaryCache::Find(const Wpts& way, double movingSpeedLimit, GeodesyMethod method)
{
    Entry& entry = Lookup(way, movingSpeedLimit, method);
    if (entry.known)
        return &entry.summary;
    // A threshold of 0 turns deferring off. With 1000, a list of 999 points is computed here and
    // one of 1000 is queued.
    if (m_deferFrom == 0 || way.size() < m_deferFrom)
        return &Get(way, movingSpeedLimit, method);
    // Repeated calls while the result is pending queue one request per ticket.
    if (!entry.requested) {
        entry.requested = true;
        m_requests.push_back({&way, entry.ticket, movingSpeedLimit, method});
    }
    return nullptr;
}

std::vector<WaySummaryCache::Request> WaySummaryCache::TakeRequests()
{
    std::vector<Request> taken;
    taken.swap(m_requests);
    return taken;
}

bool WaySummaryCache::Deliver(std::uint64_t ticket, const WaySummary& summary)
{
    for (auto& [way, entry] : m_entries) {
        // An entry that Get has filled in the meantime keeps its summary, and the delivery is
        // refused.
        if (entry.ticket == ticket && !entry.known) {
            entry.summary = summary;
            entry.known = true;
            return true;
        }
    }
    return false;
}

bool WaySummaryCache::IsWaiting() const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [](const auto& item) { return !item.second.known; });
}

void WaySummaryCache::Forget(const Wpts* way)
{
    m_entries.erase(way);
    // Queued requests hold the bare pointer and must not outlive the list.
    std::erase_if(m_requests, [way](const Request& r) { return r.way == way; });
}

// The ticket counter runs on, so results requested before the clearing cannot match entries made
// later.
void WaySummaryCache::Clear()
{
    m_entries.clear();
    m_requests.clear();
}
