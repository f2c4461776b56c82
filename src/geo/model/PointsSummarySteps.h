#pragma once

#include "geo/base/Geodesy.h"
#include "geo/model/PointsSummary.h"
#include "geo/model/WaySummary.h"

#include <atomic>
#include <cstddef>
#include <vector>

// The summary of a way's copied points handed over in steps, in their
// order, so that a long way is summed without a whole copy of it: the
// same figures to the last bit as ComputePointsSummary of all the points
// at once (the same legs summed in the same order).
class PointsSummarySteps {
public:
    PointsSummarySteps(double movingSpeedLimit, GeodesyMethod method);

    // Adds the next points. False when the cancel flag stopped it; the
    // summary is then incomplete.
    bool Add(const std::vector<SummaryPoint>& points, const std::atomic<bool>* cancel = nullptr);
    // The summary of all the points added so far.
    WaySummary Finish() const;

private:
    double m_movingSpeedLimit;
    GeodesyMethod m_method;
    WaySummary m_summary;
    points_summary::Legs m_legs;
    std::size_t m_count = 0;
    SummaryPoint m_first;
    SummaryPoint m_last;
};
