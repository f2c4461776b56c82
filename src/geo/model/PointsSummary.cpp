/*
 * Reduces waypoints to plain values and sums them through the template shared by both kinds of
 * point.
 */
#include "geo/model/PointsSummary.h"

#include "geo/model/Wpts.h"

void CopySummaryPoints(const Wpts& way, std::vector<SummaryPoint>& points)
{
    points.clear();
    points.reserve(way.size());
    AppendSummaryPoints(way, 0, way.size(), points);
}

void AppendSummaryPoints(const Wpts& way, std::size_t begin, std::size_t end, std::vector<SummaryPoint>& points)
{
    // The range is not checked: end must not exceed the way's size, and begin >= end appends
    // nothing.
    for (std::size_t i = begin; i < end; ++i) {
        const Waypoint* p = way[i];
        points.push_back({p->lat, p->lon, p->time, p->heartRate, p->cadence, p->power});
    }
}

bool ComputePointsSummary(const std::vector<SummaryPoint>& points, WaySummary& summary, double movingSpeedLimit,
                          GeodesyMethod method, const std::atomic<bool>* cancel)
{
    // Summarise reads the cancel flag only at every 65536th index, so 65536 points or fewer always
    // run to the end.
    return points_summary::Summarise(
        points.size(), [&points](std::size_t i) -> const SummaryPoint& { return points[i]; }, summary,
        movingSpeedLimit, method, cancel);
}
