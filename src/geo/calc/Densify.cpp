/*
 * Walks the legs between neighbouring points and places new points along them, either to keep legs
 * short or to mark regular distances. Measure gives a leg's length and starting azimuth, and
 * PointAlong turns a distance along it into a position. The public functions first work out how
 * many points a request would create, and only then build. Results are gathered in a temporary
 * list and handed to the target afterwards. DensifyWithinLimit differs in cutting one piece at a
 * time from the longest leg left, kept in a heap.
 */
#include "geo/calc/Densify.h"

#include "geo/model/MetaItem.h"
#include "geo/model/Track.h"
#include "geo/model/Waypoint.h"
#include "geo/model/Wpts.h"

#include <cmath>
#include <list>
#include <memory>
#include <queue>
#include <vector>

namespace {

bool UsableStep(double step)
{
    return std::isfinite(step) && step > 0.0;
}

struct Leg {
    double length = 0.0;
    double azimuth = 0.0; // degrees
};

Leg Measure(const Waypoint& a, const Waypoint& b, GeodesyMethod method)
{
    Leg leg;
    GeoDistanceAzimuth(a.lon, a.lat, b.lon, b.lat, leg.length, leg.azimuth, method);
    return leg;
}

// The number of pieces a leg is cut into; 1 for legs no longer than the
// step (and for lengths that are not numbers).
double Pieces(double length, double step)
{
    // Rounding up keeps each piece within the step: 250 m at a step of 100 gives 3 pieces of 83.3
    // m, while 200 m gives exactly 2.
    const double n = std::ceil(length / step);
    return std::isfinite(n) && n > 1.0 ? n : 1.0;
}

std::unique_ptr<Waypoint> PointAlong(const Waypoint& from, double distance, double azimuth, GeodesyMethod method)
{
    auto point = std::make_unique<Waypoint>();
    GeoDestination(from.lon, from.lat, distance, azimuth, point->lon, point->lat, method);
    return point;
}

// New points the densifying of the list would insert, stopping once past the cap.
double CountNewPoints(const Wpts& points, double step, GeodesyMethod method, const Waypoint* previous)
{
    // Summed as a double, so a tiny step cannot overflow an integer before the cap is tested.
    double total = 0.0;
    for (const Waypoint* q : points) {
        if (previous != nullptr) {
            total += Pieces(Measure(*previous, *q, method).length, step) - 1.0;
            if (total > static_cast<double>(MaxNewPoints))
                return total;
        }
        previous = q;
    }
    return total;
}

std::size_t AppendCopiesAndPieces(const Wpts& points, Wpts& target, double step, GeodesyMethod method,
                                  const Waypoint* previous, bool split)
{
    WaypointList list;
    for (const Waypoint* q : points) {
        if (split && previous != nullptr) {
            const Leg leg = Measure(*previous, *q, method);
            const double n = Pieces(leg.length, step);
            // All pieces are measured from the leg's start, where its azimuth holds: 250 m in 3
            // pieces puts points at 83.3 and 166.7 m. k stops short of n because the copy of the
            // far point follows.
            for (double k = 1.0; k < n; k += 1.0)
                list.push_back(PointAlong(*previous, k * leg.length / n, leg.azimuth, method));
        }
        list.push_back(std::make_unique<Waypoint>(*q));
        previous = q;
    }
    const std::size_t count = list.size();
    target.InsertFromList(list);
    return count;
}

const Waypoint* LastPoint(const Wpts& points)
{
    return points.GetCount() > 0 ? points[points.GetCount() - 1] : nullptr;
}

// The track's legs as the track form walks them, each segment with the
// previous point it gets.
template <class Visit>
void ForEachSegment(const Track& track, bool join, Visit visit)
{
    const Waypoint* previous = nullptr;
    for (const TrkSeg* segment : track) {
        visit(*segment, join ? previous : nullptr);
        // An empty segment leaves previous alone, so a joined leg runs from the last segment that
        // had points.
        if (const Waypoint* last = LastPoint(*segment))
            previous = last;
    }
}

double PathLength(const Wpts& points, GeodesyMethod method, const Waypoint* previous)
{
    double total = 0.0;
    for (const Waypoint* q : points) {
        if (previous != nullptr)
            total += Measure(*previous, *q, method).length;
        previous = q;
    }
    return total;
}

bool MilestonesAllowed(double interval, double length)
{
    // A positive interval is also what lets the loop in MilestonesOf end, since each pass there
    // must move c * x forward.
    return UsableStep(interval) && std::isfinite(length) && length / interval <= static_cast<double>(MaxNewPoints);
}

std::size_t MilestonesOf(const Wpts& points, Wpts& target, double x, GeodesyMethod method, const Waypoint** last,
                         double* remainder)
{
    const Waypoint* s = last != nullptr ? *last : nullptr;
    double covered = remainder != nullptr ? *remainder : 0.0;
    double c = 0.0;
    WaypointList list;
    // The copied first point is milestone 0, so the next is number 1. With a remainder carried in,
    // milestone 0 lies behind the start, and counting also begins at 1.
    if (s == nullptr && points.GetCount() > 0) {
        list.push_back(std::make_unique<Waypoint>(*points[0]));
        c = 1.0;
    } else {
        c = remainder != nullptr ? 1.0 : 0.0;
    }
    for (const Waypoint* q : points) {
        if (s != nullptr) {
            const Leg leg = Measure(*s, *q, method);
            const double before = covered;
            covered += leg.length;
            // Milestones are placed by total distance, not per leg. At an interval of 100, legs of
            // 250 and 80 m give points at 100 and 200 m on the first leg and, at 300 - 250 = 50 m,
            // one on the second.
            while (c * x <= covered) {
                list.push_back(PointAlong(*s, c * x - before, leg.azimuth, method));
                c += 1.0;
            }
        }
        s = q;
    }
    // A borrowed pointer into points: that list must outlive the next call that uses it.
    if (last != nullptr)
        *last = s;
    // c is the next milestone, so c - 1 is the last one passed. In the example above 330 - 3 * 100
    // leaves 30 m, and the next list gets its first milestone 70 m on.
    if (remainder != nullptr)
        *remainder = covered - (c - 1.0) * x;
    const std::size_t count = list.size();
    target.InsertFromList(list);
    return count;
}

} // namespace

std::size_t AppendDensified(const Wpts& points, Wpts& target, double step, GeodesyMethod method,
                            const Waypoint* previous)
{
    const bool split = UsableStep(step) &&
                       CountNewPoints(points, step, method, previous) <= static_cast<double>(MaxNewPoints);
    return AppendCopiesAndPieces(points, target, step, method, previous, split);
}

std::size_t AppendDensified(const Track& track, Wpts& target, double step, GeodesyMethod method, bool join)
{
    bool split = UsableStep(step);
    if (split) {
        // The cap applies to the whole track, so the count is finished before anything is
        // appended: either every segment is split or none is.
        double total = 0.0;
        ForEachSegment(track, join, [&](const TrkSeg& segment, const Waypoint* previous) {
            if (total <= static_cast<double>(MaxNewPoints))
                total += CountNewPoints(segment, step, method, previous);
        });
        split = total <= static_cast<double>(MaxNewPoints);
    }
    std::size_t count = 0;
    ForEachSegment(track, join, [&](const TrkSeg& segment, const Waypoint* previous) {
        count += AppendCopiesAndPieces(segment, target, step, method, previous, split);
    });
    return count;
}

std::size_t AppendDensifiedPoints(const MetaItem& item, Wpts& target, double step, GeodesyMethod method)
{
    switch (item.kind) {
    case MetaItemKind::WaypointList:
    case MetaItemKind::Route:
    case MetaItemKind::TrackSegment: return AppendDensified(*item.GetPoints(), target, step, method, nullptr);
    case MetaItemKind::Track: return AppendDensified(*item.GetTrack(), target, step, method, true);
    default: return 0;
    }
}

std::uint64_t DensifyWithinLimit(const Wpts& source, Wpts& target, double maxLeg, GeodesyMethod method,
                                 std::uint64_t maxPoints)
{
    using Cell = std::list<std::unique_ptr<Waypoint>>::iterator;
    WaypointList list;
    for (const Waypoint* p : source)
        list.push_back(std::make_unique<Waypoint>(*p));
    std::uint64_t count = list.size();
    const bool usable = UsableStep(maxLeg);

    struct Pending {
        double length;
        double azimuth;
        Cell end; // the leg's far point
        bool operator<(const Pending& other) const { return length < other.length; }
    };
    // Longest leg on top. The stored iterators survive the insertions below because std::list does
    // not move its nodes.
    std::priority_queue<Pending> heap;
    double needed = 0.0;
    if (usable && !list.empty()) {
        for (Cell b = std::next(list.begin()); b != list.end(); ++b) {
            const Leg leg = Measure(**std::prev(b), **b, method);
            if (leg.length > maxLeg) {
                heap.push({leg.length, leg.azimuth, b});
                needed += Pieces(leg.length, maxLeg) - 1.0;
            }
        }
    }
    if (!usable || needed > static_cast<double>(MaxNewPoints)) {
        // No leg can be cut: the copies alone.
        target.DeleteAll();
        target.InsertFromList(list);
        return AllPoints;
    }
    while (!heap.empty()) {
        const Pending leg = heap.top();
        heap.pop();
        // New points go in just before leg.end, so its predecessor is the start of what is left of
        // this leg.
        const Waypoint& a = **std::prev(leg.end);
        const Waypoint& b = **leg.end;
        const double n = Pieces(leg.length, maxLeg);
        if (count + 1 > maxPoints) {
            // The limit is reached: the leg stays whole, but the points it still needs are
            // counted, as for the legs left in the heap. Source points are kept even when they
            // alone exceed the limit.
            count += static_cast<std::uint64_t>(n - 1.0);
            continue;
        }
        // Only the first piece is cut off, and the rest competes again. With maxLeg 100, a 250 m
        // leg yields 83.3 m and a rest of 166.7 m; share is 1/3, then 1/2, so elevations from 100
        // to 130 become 110 and 120.
        const double d = leg.length / n;
        const double share = d / leg.length;
        std::unique_ptr<Waypoint> point = PointAlong(a, d, leg.azimuth, method);
        if (a.HasElevation() && b.HasElevation())
            point->elevation = a.elevation + share * (b.elevation - a.elevation);
        // floor(x + 0.5) also rounds halves up when time runs backwards: 2.5 gives 3 and -2.5
        // gives -2.
        if (a.HasTime() && b.HasTime())
            point->time = a.time + static_cast<std::int64_t>(
                                       std::floor(share * static_cast<double>(b.time - a.time) + 0.5));
        list.insert(leg.end, std::move(point));
        ++count;
        const double rest = leg.length - d;
        // The azimuth turns along a geodesic or a great circle: the rest of
        // the leg sets out from the new point with its own.
        if (rest > maxLeg)
            heap.push({rest, Measure(**std::prev(leg.end), b, method).azimuth, leg.end});
    }
    // Cleared only now, since source may be this same list and its points were copied at the
    // start.
    target.DeleteAll();
    target.InsertFromList(list);
    return count;
}

std::size_t CreateMilestones(const Wpts& points, Wpts& target, double interval, GeodesyMethod method,
                             const Waypoint** last, double* remainder)
{
    const Waypoint* previous = last != nullptr ? *last : nullptr;
    // The carried remainder counts towards the length, as the walk starts from it. On refusal,
    // last and remainder keep their values.
    if (!MilestonesAllowed(interval, PathLength(points, method, previous) + (remainder != nullptr ? *remainder : 0.0)))
        return 0;
    return MilestonesOf(points, target, interval, method, last, remainder);
}

std::size_t CreateMilestones(const Track& track, Wpts& target, double interval, GeodesyMethod method)
{
    double length = 0.0;
    ForEachSegment(track, true, [&](const TrkSeg& segment, const Waypoint* previous) {
        length += PathLength(segment, method, previous);
    });
    if (!MilestonesAllowed(interval, length))
        return 0;
    // Both carry over from segment to segment, so only the first non-empty one contributes a copy
    // of its first point.
    const Waypoint* last = nullptr;
    double remainder = 0.0;
    std::size_t count = 0;
    for (const TrkSeg* segment : track)
        count += MilestonesOf(*segment, target, interval, method, &last, &remainder);
    return count;
}
