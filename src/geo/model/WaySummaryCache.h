#pragma once

#include "geo/model/WaySummary.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class Waypoint;
class Wpts;

// Summaries of point lists (routes, track segments) kept between uses: a
// list's summary is computed once for its points, moving-speed limit and
// method, and again only when the list changed. A change of size or of the
// first or last point is seen here; a change of points in place must be told
// with Forget (the views do so on the document's hints).
//
// Long lists may be left to someone else (a worker thread): from the size set
// with SetDeferFrom on, Find does not sum a list but answers null and files a
// request with a ticket; the summary is handed back with Deliver and that
// ticket. A ticket is used once: a list forgotten or changed in the meantime
// gets a new one, and the late summary of the old ticket is refused.
class WaySummaryCache {
public:
    struct Request {
        const Wpts* way;
        std::uint64_t ticket;
        double movingSpeedLimit;
        GeodesyMethod method;
    };

    // The list's summary, as Wpts::ComputeSummary answers it, computed here
    // when it is not known (also when it was left to someone else).
    const WaySummary& Get(const Wpts& way, double movingSpeedLimit, GeodesyMethod method);
    // The list's summary; null while it is left to someone else.
    const WaySummary* Find(const Wpts& way, double movingSpeedLimit, GeodesyMethod method);

    // Lists of at least this many points are left to someone else; 0 (the
    // default): none.
    void SetDeferFrom(std::size_t points) { m_deferFrom = points; }
    std::size_t GetDeferFrom() const { return m_deferFrom; }
    // The requests filed since the last call, oldest first. Their lists are
    // valid until the next hint that changes the project.
    std::vector<Request> TakeRequests();
    // Stores the summary of a request; false (nothing stored) when the
    // ticket is no longer waited for.
    bool Deliver(std::uint64_t ticket, const WaySummary& summary);
    // Whether some list's summary is still awaited.
    bool IsWaiting() const;

    void Forget(const Wpts* way);
    void Clear();
    std::size_t size() const { return m_entries.size(); }

private:
    struct Entry {
        std::size_t count = 0;
        const Waypoint* first = nullptr;
        const Waypoint* last = nullptr;
        double movingSpeedLimit = 0.0;
        GeodesyMethod method = GeodesyMethod::Ellipsoid;
        std::uint64_t ticket = 0;
        bool known = false;
        bool requested = false;
        WaySummary summary;
    };
    // The list's entry, renewed (unknown, new ticket) when it does not match
    // the list and the options.
    Entry& Lookup(const Wpts& way, double movingSpeedLimit, GeodesyMethod method);

    std::unordered_map<const Wpts*, Entry> m_entries;
    std::vector<Request> m_requests;
    std::size_t m_deferFrom = 0;
    std::uint64_t m_lastTicket = 0;
};
