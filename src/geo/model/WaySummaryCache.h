#pragma once

#include "geo/model/WaySummary.h"

#include <cstddef>
#include <unordered_map>

class Waypoint;
class Wpts;

// Summaries of point lists (routes, track segments) kept between uses: a
// list's summary is computed once for its points, moving-speed limit and
// method, and again only when the list changed. A change of size or of the
// first or last point is seen here; a change of points in place must be told
// with Forget (the views do so on the document's hints).
class WaySummaryCache {
public:
    // The list's summary, as Wpts::ComputeSummary answers it.
    const WaySummary& Get(const Wpts& way, double movingSpeedLimit, GeodesyMethod method);
    void Forget(const Wpts* way) { m_entries.erase(way); }
    void Clear() { m_entries.clear(); }
    std::size_t size() const { return m_entries.size(); }

private:
    struct Entry {
        std::size_t count = 0;
        const Waypoint* first = nullptr;
        const Waypoint* last = nullptr;
        double movingSpeedLimit = 0.0;
        GeodesyMethod method = GeodesyMethod::Ellipsoid;
        WaySummary summary;
    };
    std::unordered_map<const Wpts*, Entry> m_entries;
};
