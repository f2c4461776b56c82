#include "geo/model/WaySummaryCache.h"

#include "geo/model/Wpts.h"

const WaySummary& WaySummaryCache::Get(const Wpts& way, double movingSpeedLimit, GeodesyMethod method)
{
    const Waypoint* first = way.empty() ? nullptr : way.front();
    const Waypoint* last = way.empty() ? nullptr : way.back();
    auto [it, added] = m_entries.try_emplace(&way);
    Entry& entry = it->second;
    // The limit is compared by its bits: a NaN limit is one setting too.
    if (added || entry.count != way.size() || entry.first != first || entry.last != last ||
        !(entry.movingSpeedLimit == movingSpeedLimit ||
          (entry.movingSpeedLimit != entry.movingSpeedLimit && movingSpeedLimit != movingSpeedLimit)) ||
        entry.method != method) {
        way.ComputeSummary(entry.summary, movingSpeedLimit, method);
        entry.count = way.size();
        entry.first = first;
        entry.last = last;
        entry.movingSpeedLimit = movingSpeedLimit;
        entry.method = method;
    }
    return entry.summary;
}
