/*
 * Gives the points of a way new times worked out from distance and speed. The first Do copies the
 * target twice: one copy keeps the old times for Undo, the other is timed by TimeWorkingCopy. Do
 * and Undo then hand the matching copy to ApplyPointTimes, so the target is not touched until
 * every time has been found valid.
 */
#include "app/core/CmdSetTimestamps.h"

#include "app/core/PointTimes.h"
#include "geo/base/Geodesy.h"
#include "geo/model/Track.h"
#include "geo/model/Wpts.h"

#include <cmath>
#include <vector>

namespace {

// The start time plus the distance at the speed, rounded; false when the
// result is no 64-bit number of seconds.
bool TimeAt(std::int64_t start, double distance, double speed, std::int64_t& time)
{
    // Speed 0 is settled first, as the division below would give infinity or, at distance 0, no
    // number.
    if (speed == 0.0) {
        time = start;
        return true;
    }
    constexpr double Limit = 4611686018427387904.0; // 2^62
    // Halves round up: distance 25 at speed 10 is 2.5, plus 0.5 is 3.0, so 3 seconds.
    const double seconds = std::floor(distance / speed + 0.5);
    // The cast below is defined only for values that fit 64 bits, and this limit keeps them well
    // inside. The sum with the start time can still overflow, so it is checked on its own.
    if (!std::isfinite(seconds) || std::fabs(seconds) >= Limit)
        return false;
    return !__builtin_add_overflow(start, static_cast<std::int64_t>(seconds), &time);
}

bool TimePoints(const std::vector<Waypoint*>& points, std::int64_t start, double speed)
{
    // Times are gathered here first, so that a failure at a late point leaves every point as it
    // was.
    std::vector<std::int64_t> times(points.size());
    double distance = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0) {
            GeodesicSolution solution;
            SolveInverse(solution, points[i - 1]->lon, points[i - 1]->lat, points[i]->lon, points[i]->lat,
                         GeodesyMethod::Ellipsoid);
            // The distance is summed unrounded and only the total is rounded, so errors do not
            // pile up: three legs of 1.4 seconds give 1, 3 and 4, where rounding each leg would
            // end at 3.
            distance += solution.distance;
        }
        if (!TimeAt(start, distance, speed, times[i]))
            return false;
    }
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i]->time = times[i];
    return true;
}

} // namespace

CmdSetTimestamps::CmdSetTimestamps(const std::wstring& name, IDocView* view, std::int64_t startTime, double speed,
                                   const MetaItem& target)
    : Cmd(name), m_view(view), m_startTime(startTime), m_speed(speed), m_target(target)
{
    // Written as a negation so that a speed that is not a number, for which every comparison is
    // false, fails too.
    if (!(speed >= 0.0))
        SetState(Failed);
}

CmdSetTimestamps::~CmdSetTimestamps() = default;

bool CmdSetTimestamps::TimeWorkingCopy()
{
    const MetaItem& copy = m_working.Get();
    std::vector<Waypoint*> points;
    switch (copy.kind) {
    case MetaItemKind::WaypointList:
    case MetaItemKind::Route:
    case MetaItemKind::TrackSegment: {
        const Wpts& list = *copy.GetPoints();
        for (std::size_t i = 0; i < list.GetCount(); ++i)
            points.push_back(list[i]);
        break;
    }
    case MetaItemKind::Track: {
        // One way over all segments, the legs between them included.
        const Track& track = *copy.GetTrack();
        for (std::size_t s = 0; s < track.GetCount(); ++s) {
            for (std::size_t i = 0; i < track[s]->GetCount(); ++i)
                points.push_back((*track[s])[i]);
        }
        break;
    }
    default:
        return false;
    }
    return TimePoints(points, m_startTime, m_speed);
}

bool CmdSetTimestamps::Do()
{
    if (GetState() == Failed)
        return false;
    // A redo reuses the copy timed by the first run and computes nothing again.
    if (GetState() == New) {
        m_undo.Assign(m_target);
        m_working.Assign(m_target);
        if (!TimeWorkingCopy()) {
            m_undo.Release();
            m_working.Release();
            SetState(Failed);
            return false;
        }
    }
    const bool done =
        ApplyPointTimes(m_view, m_target, m_working.Get(), IndexSet::FromRange(0, m_target.GetChildCount()));
    SetState(done ? Done : Failed);
    return done;
}

bool CmdSetTimestamps::Undo()
{
    const bool done =
        ApplyPointTimes(m_view, m_target, m_undo.Get(), IndexSet::FromRange(0, m_target.GetChildCount()));
    SetState(done ? Undone : Failed);
    return done;
}
