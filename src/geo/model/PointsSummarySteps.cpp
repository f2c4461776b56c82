/*
 * Sums a way batch by batch, carrying the last point over so that the leg joining two batches
 * counts too.
 */
#include "geo/model/PointsSummarySteps.h"

PointsSummarySteps::PointsSummarySteps(double movingSpeedLimit, GeodesyMethod method)
    : m_movingSpeedLimit(movingSpeedLimit), m_method(method)
{
}

bool PointsSummarySteps::Add(const std::vector<SummaryPoint>& points, const std::atomic<bool>* cancel)
{
    for (const SummaryPoint& q : points) {
        if (m_count == 0) {
            m_first = q;
            m_legs.usable = q.HasTime();
        } else {
            // A stop keeps the points already added from this batch, so passing the same batch
            // again would count them twice.
            if (cancel != nullptr && (m_count & 0xFFFF) == 0 && cancel->load(std::memory_order_relaxed))
                return false;
            m_legs.Add(m_summary, m_last, q, m_movingSpeedLimit, m_method);
        }
        m_last = q;
        ++m_count;
    }
    return true;
}

WaySummary PointsSummarySteps::Finish() const
{
    // Works on a copy of the running sums, so more points can be added afterwards and Finish
    // called again.
    WaySummary s;
    if (m_count == 1 && m_first.HasTime()) {
        s.totalTime = s.segmentTime = s.movingTime = 0.0;
        return s;
    }
    if (m_count < 2)
        return s;
    s = m_summary;
    m_legs.Finish(s, m_first.time, m_last.time);
    return s;
}
