#include "geo/model/PointsSummary.h"

#include "geo/model/Wpts.h"

void CopySummaryPoints(const Wpts& way, std::vector<SummaryPoint>& points)
{
    points.clear();
    points.reserve(way.size());
    for (const Waypoint* p : way)
        points.push_back({p->lat, p->lon, p->time, p->heartRate, p->cadence, p->power});
}

bool ComputePointsSummary(const std::vector<SummaryPoint>& points, WaySummary& summary, double movingSpeedLimit,
                          GeodesyMethod method, const std::atomic<bool>* cancel)
{
    return points_summary::Summarise(
        points.size(), [&points](std::size_t i) -> const SummaryPoint& { return points[i]; }, summary,
        movingSpeedLimit, method, cancel);
}
