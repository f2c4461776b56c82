#pragma once

// The summary of a point list, written once for any kind of point: the
// list's own waypoints, or plain copies of what the summary reads, so that a
// worker thread can sum a way while the window's thread goes on editing the
// original. Both give the same figures to the last bit: the same legs are
// summed in the same order.

#include "geo/base/Geodesy.h"
#include "geo/model/WaySummary.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

class Wpts;

// What a summary reads of a waypoint, with the same types.
struct SummaryPoint {
    double lat = 0.0;
    double lon = 0.0;
    std::int64_t time = 0;
    std::int16_t heartRate = 0;
    std::int16_t cadence = -1;
    std::int16_t power = -1;

    bool HasTime() const { return time != 0; }
};

// The list's points as plain values (the vector is replaced).
void CopySummaryPoints(const Wpts& way, std::vector<SummaryPoint>& points);
// Appends the plain values of the list's points [begin, end).
void AppendSummaryPoints(const Wpts& way, std::size_t begin, std::size_t end, std::vector<SummaryPoint>& points);

// Wpts::ComputeSummary of the copied points. With a cancel flag, the sum
// stops early once the flag is set and false is answered (the summary is
// then incomplete).
bool ComputePointsSummary(const std::vector<SummaryPoint>& points, WaySummary& summary, double movingSpeedLimit,
                          GeodesyMethod method, const std::atomic<bool>* cancel = nullptr);

namespace points_summary {

// Adds the heart-rate, cadence and power sums of the leg p → q, using the
// values of the later point.
template <class P, class Q>
void AddLegSums(WaySummary& s, const P& p, const Q& q)
{
    if (!p.HasTime() || !q.HasTime() || q.time <= p.time)
        return;
    const double dt = static_cast<double>(q.time - p.time);
    if (q.heartRate != 0) {
        s.heartBeats += q.heartRate * dt / 60.0;
        s.heartBeatTime += dt;
    }
    if (q.cadence != -1 && q.cadence != 0) {
        s.revolutions += q.cadence * dt / 60.0;
        s.revolutionTime += dt;
    }
    if (q.power != -1) {
        s.energy += q.power * dt;
        s.energyTime += dt;
    }
}

// What a summary of two points or more gathers leg by leg besides the sums
// it holds itself: whether every time is known and rising, and the legs
// slower than the limit.
struct Legs {
    bool usable = false; // the times so far are known and never fall
    double stoppedTime = 0.0;
    double stoppedDistance = 0.0;

    // Adds the leg p → q to the summary.
    template <class P, class Q>
    void Add(WaySummary& s, const P& p, const Q& q, double movingSpeedLimit, GeodesyMethod method)
    {
        const double leg = GeoDistance(p.lon, p.lat, q.lon, q.lat, method);
        s.totalDistance += leg;
        if (usable) {
            if (!q.HasTime() || q.time < p.time) {
                usable = false;
            } else if (q.time > p.time) {
                const double dt = static_cast<double>(q.time - p.time);
                if (leg / dt < movingSpeedLimit) {
                    stoppedTime += dt;
                    stoppedDistance += leg;
                }
            }
        }
        AddLegSums(s, p, q);
    }

    // The times and distances of a way from the first point's time to the last's.
    void Finish(WaySummary& s, std::int64_t firstTime, std::int64_t lastTime) const
    {
        if (!usable)
            return;
        const double dt = static_cast<double>(lastTime - firstTime);
        s.totalTime = s.segmentTime = dt;
        s.movingTime = dt - stoppedTime;
        s.segmentDistance = s.totalDistance;
        s.movingDistance = s.totalDistance - stoppedDistance;
    }
};

// The summary of n points, at(i) giving the i-th. Legs slower than the
// limit count as stopped. False when the cancel flag stopped it.
template <class At>
bool Summarise(std::size_t n, At at, WaySummary& s, double movingSpeedLimit, GeodesyMethod method,
               const std::atomic<bool>* cancel)
{
    s = WaySummary();
    if (n == 1 && at(0).HasTime()) {
        s.totalTime = s.segmentTime = s.movingTime = 0.0;
        return true;
    }
    if (n < 2)
        return true;

    Legs legs;
    legs.usable = at(0).HasTime();
    for (std::size_t i = 1; i < n; ++i) {
        if (cancel != nullptr && (i & 0xFFFF) == 0 && cancel->load(std::memory_order_relaxed))
            return false;
        legs.Add(s, at(i - 1), at(i), movingSpeedLimit, method);
    }
    legs.Finish(s, at(0).time, at(n - 1).time);
    return true;
}

} // namespace points_summary
