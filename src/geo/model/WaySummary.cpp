// Way summaries and elevation feeding of point lists and tracks.
#include "geo/model/WaySummary.h"

#include "geo/model/ElevationAccumulator.h"
#include "geo/model/Track.h"
#include "geo/model/Wpts.h"

namespace {

// GeoDistance takes longitude before latitude, the reverse of the usual spoken order.
double Leg(const Waypoint& p, const Waypoint& q, GeodesyMethod method)
{
    return GeoDistance(p.lon, p.lat, q.lon, q.lat, method);
}

// Adds the heart-rate, cadence and power sums of the leg p → q, using the
// values of the later point.
void AddLegSums(WaySummary& s, const Waypoint& p, const Waypoint& q)
{
    // Requiring a forward step in time keeps dt positive; a leg between points of equal time adds
    // nothing to the sums.
    if (!p.HasTime() || !q.HasTime() || q.time <= p.time)
        return;
    const double dt = static_cast<double>(q.time - p.time);
    // Beats and their seconds grow together, so the average is beats / seconds × 60. A rate of 120
    // over 30 s adds 60 beats and 30 s, which gives 120 again.
    if (q.heartRate != 0) {
        s.heartBeats += q.heartRate * dt / 60.0;
        s.heartBeatTime += dt;
    }
    // A cadence of 0 is left out together with its time, so stretches without pedalling do not
    // lower the average.
    if (q.cadence != -1 && q.cadence != 0) {
        s.revolutions += q.cadence * dt / 60.0;
        s.revolutionTime += dt;
    }
    // Unlike cadence, a power of 0 counts as a reading. 200 W for 10 s followed by 0 W for 10 s
    // gives 2000 J over 20 s, an average of 100 W.
    if (q.power != -1) {
        s.energy += q.power * dt;
        s.energyTime += dt;
    }
}

// Adds sums and their times rather than averages, so that each part weighs by its duration once
// the caller divides.
void AddSums(WaySummary& s, const WaySummary& other)
{
    s.heartBeats += other.heartBeats;
    s.heartBeatTime += other.heartBeatTime;
    s.revolutions += other.revolutions;
    s.revolutionTime += other.revolutionTime;
    s.energy += other.energy;
    s.energyTime += other.energyTime;
}

double PointsLength(const Wpts& points, GeodesyMethod method)
{
    double length = 0.0;
    // Starting at 1 pairs each point with its predecessor and gives length 0 for an empty list or
    // a single point.
    for (std::size_t i = 1; i < points.size(); ++i)
        length += Leg(*points[i - 1], *points[i], method);
    return length;
}

// A time that is still none takes the other's value instead of adding to the marker.
void AddTime(double& time, double other)
{
    if (HasValue(other))
        time = HasValue(time) ? time + other : other;
}

} // namespace

// Distances are plainly summed: no leg is added between the end of one way and the start of the
// other.
void WaySummary::Add(const WaySummary& other)
{
    totalDistance += other.totalDistance;
    AddTime(totalTime, other.totalTime);
    segmentDistance += other.segmentDistance;
    AddTime(segmentTime, other.segmentTime);
    movingDistance += other.movingDistance;
    AddTime(movingTime, other.movingTime);
    AddSums(*this, other);
}

// --- point lists ---------------------------------------------------------

void Wpts::ComputeSummary(WaySummary& s, double movingSpeedLimit, GeodesyMethod method) const
{
    // The caller may pass a used summary. The reset also lets the early returns below leave
    // distances at 0 and times at none.
    s = WaySummary();
    const std::size_t n = size();
    // One timed point lasts 0 seconds rather than none. Track::ComputeSummary depends on this: a
    // none here would make the times of the whole track none.
    if (n == 1 && front()->HasTime()) {
        s.totalTime = s.segmentTime = s.movingTime = 0.0;
        return;
    }
    if (n < 2)
        return;

    // Once false, this stays false for the rest of the list. The loop still runs on, because the
    // total distance and the leg sums do not depend on it.
    bool usable = front()->HasTime();
    double stoppedTime = 0.0;
    double stoppedDistance = 0.0;
    for (std::size_t i = 1; i < n; ++i) {
        const Waypoint& p = *(*this)[i - 1];
        const Waypoint& q = *(*this)[i];
        const double leg = Leg(p, q, method);
        s.totalDistance += leg;
        if (usable) {
            // Time may stand still but not run back. A leg with equal times has no speed, so it is
            // not divided and its length stays in the moving distance.
            if (!q.HasTime() || q.time < p.time) {
                usable = false;
            } else if (q.time > p.time) {
                const double dt = static_cast<double>(q.time - p.time);
                // With a limit of 0.5 m/s, a leg of 3 m in 10 s (0.3 m/s) is stopped. A limit of 0
                // or NaN makes this comparison false for each leg, so nothing counts as stopped.
                if (leg / dt < movingSpeedLimit) {
                    stoppedTime += dt;
                    stoppedDistance += leg;
                }
            }
        }
        AddLegSums(s, p, q);
    }
    // Stopped legs are subtracted from the whole. Legs of 3 m and 50 m, 10 s each, at a limit of
    // 0.5 m/s give 20 s and 53 m in total, 10 s and 50 m moving. Without usable times, the segment
    // and moving distances stay 0.
    if (usable) {
        const double dt = static_cast<double>(back()->time - front()->time);
        s.totalTime = s.segmentTime = dt;
        s.movingTime = dt - stoppedTime;
        s.segmentDistance = s.totalDistance;
        s.movingDistance = s.totalDistance - stoppedDistance;
    }
}

double Wpts::GetLength(GeodesyMethod method) const { return PointsLength(*this, method); }

// A point list has no gaps between segments, so this equals GetLength.
double Wpts::GetSegmentsLength(GeodesyMethod method) const { return PointsLength(*this, method); }

void Wpts::AccumulateElevation(ElevationAccumulator& accumulator) const
{
    // Points without an elevation are passed on too, as NoValue.
    for (const Waypoint* p : *this)
        accumulator.Add(p->elevation);
}

std::size_t Wpts::AccumulateElevationBySegment(ElevationAccumulator& accumulator) const
{
    AccumulateElevation(accumulator);
    return 1;
}

// --- tracks --------------------------------------------------------------

void Track::ComputeSummary(WaySummary& s, double movingSpeedLimit, GeodesyMethod method) const
{
    ComputeSummary(s, method, [movingSpeedLimit, method](const TrkSeg& segment, WaySummary& part) {
        segment.ComputeSummary(part, movingSpeedLimit, method);
    });
}

void Track::ComputeSummary(WaySummary& s, GeodesyMethod method,
                           const std::function<void(const TrkSeg&, WaySummary&)>& segmentSummary) const
{
    s = WaySummary();
    // The times are summed from 0 and become none at the end when they were
    // unusable somewhere or there was nothing to sum.
    bool usable = true;
    // Tells a track without any points from one that lasts 0 seconds: with nothing summed, the
    // times must stay none.
    bool anyTimes = false;
    double totalTime = 0.0;
    double segmentTime = 0.0;
    double movingTime = 0.0;
    // Last point of the latest segment that has points. Empty segments are skipped without
    // touching it, so the connecting leg reaches across them.
    const Waypoint* previousLast = nullptr;
    for (const TrkSeg* seg : *this) {
        if (seg->empty())
            continue;
        const Waypoint& first = *seg->front();
        if (previousLast != nullptr) {
            s.totalDistance += Leg(*previousLast, first, method);
            if (usable) {
                // Untimed points need no test here, since they make their own segment's times
                // none, which clears usable below. With a segment ending at 100 and the next
                // starting at 160, 60 s go to the total time alone.
                if (first.time < previousLast->time)
                    usable = false;
                else
                    totalTime += static_cast<double>(first.time - previousLast->time);
            }
        }
        WaySummary part;
        segmentSummary(*seg, part);
        // Distances are added whether or not the times are usable, so timed segments keep their
        // share in segmentDistance even when another segment turns the track's times into none.
        s.totalDistance += part.totalDistance;
        s.segmentDistance += part.segmentDistance;
        s.movingDistance += part.movingDistance;
        AddSums(s, part);
        if (usable) {
            // A single segment without times makes all three times of the track none; a partial
            // sum would pass for the whole.
            if (HasValue(part.totalTime) && HasValue(part.segmentTime) && HasValue(part.movingTime)) {
                totalTime += part.totalTime;
                segmentTime += part.segmentTime;
                movingTime += part.movingTime;
                anyTimes = true;
            } else {
                usable = false;
            }
        }
        previousLast = seg->back();
    }
    if (usable && anyTimes) {
        s.totalTime = totalTime;
        s.segmentTime = segmentTime;
        s.movingTime = movingTime;
    }
}

double Track::GetLength(GeodesyMethod method) const
{
    double length = 0.0;
    // Kept across segment boundaries on purpose: this is what brings the legs between segments
    // into the length.
    const Waypoint* previous = nullptr;
    for (const TrkSeg* seg : *this) {
        for (const Waypoint* p : *seg) {
            if (previous != nullptr)
                length += Leg(*previous, *p, method);
            previous = p;
        }
    }
    return length;
}

// Each segment is measured by itself, so the legs between segments are left out.
double Track::GetSegmentsLength(GeodesyMethod method) const
{
    double length = 0.0;
    for (const TrkSeg* seg : *this)
        length += seg->GetSegmentsLength(method);
    return length;
}

void Track::AccumulateElevation(ElevationAccumulator& accumulator) const
{
    for (const TrkSeg* seg : *this)
        seg->AccumulateElevation(accumulator);
}

std::size_t Track::AccumulateElevationBySegment(ElevationAccumulator& accumulator) const
{
    for (const TrkSeg* seg : *this) {
        // Called before the first segment as well, so the track does not join on to a way fed
        // earlier.
        accumulator.RestartSegment();
        seg->AccumulateElevation(accumulator);
    }
    // Empty segments are counted too.
    return size();
}
