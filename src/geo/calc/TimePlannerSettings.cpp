/*
 * Computes a time for each point of a way from a flat speed, optional gradient corrections,
 * periodic rests and pauses near points of interest. PlanTimes checks the settings, then walks the
 * points once; distance, stop total and gradient total grow along the way and are summed afresh at
 * each point, so rounding to whole seconds does not pile up. A stop delays the later points
 * through the stop total. UpdateComment works apart from this and keeps the summary text in an
 * item's comment.
 */
#include "geo/calc/TimePlannerSettings.h"

#include "geo/calc/DistanceAccumulator.h"
#include "geo/model/MetaItem.h"
#include "geo/model/MetaIterator.h"
#include "geo/model/Waypoint.h"
#include "geo/model/Wpts.h"
#include "geo/model/WptsProximity.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// The points of interest sorted by latitude, so that a proximity test looks
// only at those within the latitude span of its search box. It answers as
// Wpts::IsNearAnyPoint does.
class NearPointIndex {
public:
    explicit NearPointIndex(const Wpts& points)
    {
        m_positions.reserve(points.GetCount());
        for (std::size_t i = 0; i < points.GetCount(); ++i) {
            const Waypoint* point = points[i];
            if (point != nullptr)
                m_positions.emplace_back(point->lat, point->lon);
        }
        std::sort(m_positions.begin(), m_positions.end());
    }

    bool IsNear(const Waypoint& point, double distance) const
    {
        const GeoSearchBox box(point.lat, point.lon, distance);
        // Pairs compare by latitude first, and minus infinity sorts before any real longitude, so
        // the search starts at the first point on or north of the box's southern edge. The cheap
        // box test then spares the ellipsoid distance for points far off in longitude.
        auto it = std::lower_bound(m_positions.begin(), m_positions.end(),
                                   std::make_pair(box.GetMinLatitude(), -std::numeric_limits<double>::infinity()));
        for (; it != m_positions.end() && it->first <= box.GetMaxLatitude(); ++it) {
            if (box.Contains(it->first, it->second) &&
                GeoDistance(point.lon, point.lat, it->second, it->first, GeodesyMethod::Ellipsoid) <= distance)
                return true;
        }
        return false;
    }

private:
    std::vector<std::pair<double, double>> m_positions; // latitude, longitude
};

bool NotNegative(double value)
{
    return value >= 0.0;
}

// Whole seconds of a planned time, truncated; false when there are none.
bool ToSeconds(double planned, std::int64_t start, std::int64_t& seconds)
{
    // 2^62: far beyond any date, and safely inside the 64-bit range.
    constexpr double Limit = 4611686018427387904.0;
    // Converting a double outside the 64-bit range to an integer is undefined, so not-a-number,
    // infinity and huge values are turned away before the cast.
    if (!std::isfinite(planned) || std::fabs(planned) >= Limit)
        return false;
    return !__builtin_add_overflow(static_cast<std::int64_t>(std::trunc(planned)), start, &seconds);
}

// UpdateComment finds an earlier block by these exact texts; if they change, blocks already stored
// in comments are no longer found and a second one is appended.
const std::wstring BlockHead = L"Time Planner\n";
const std::wstring BlockTail = L"--\n";

} // namespace

void TimePlannerSettings::Reset()
{
    startTime = 0;
    speed = 0.0;
    considerGradient = false;
    periodicRests = false;
    restPause = 0.0;
    restDistance = 0.0;
    restTime = 0.0;
    pointRests = false;
    pointPause = 0.0;
    pointProximity = 0.0;
    pointInterval = 0.0;
    summary.clear();
    m_model.reset();
}

void TimePlannerSettings::Assign(const TimePlannerSettings& other)
{
    if (&other == this)
        return;
    startTime = other.startTime;
    speed = other.speed;
    considerGradient = other.considerGradient;
    periodicRests = other.periodicRests;
    restPause = other.restPause;
    restDistance = other.restDistance;
    restTime = other.restTime;
    pointRests = other.pointRests;
    pointPause = other.pointPause;
    pointProximity = other.pointProximity;
    pointInterval = other.pointInterval;
    summary = other.summary;
    m_model = other.m_model ? other.m_model->Clone() : nullptr;
}

void TimePlannerSettings::SetSpeedModel(std::unique_ptr<EquivalentFlatDistance> model)
{
    m_model = std::move(model);
}

bool TimePlannerSettings::IsValid() const
{
    if (startTime == 0 || !(speed > 0.0))
        return false;
    if (considerGradient && (!m_model || !m_model->IsValid()))
        return false;
    if (periodicRests && !(NotNegative(restPause) && NotNegative(restDistance) && NotNegative(restTime)))
        return false;
    if (pointRests && !(NotNegative(pointPause) && NotNegative(pointProximity) && NotNegative(pointInterval)))
        return false;
    return true;
}

bool TimePlannerSettings::PlanTimes(std::vector<std::int64_t>& times, const MetaItem& item,
                                    const Wpts& pointsOfInterest, const std::vector<double>& grades) const
{
    if (!IsValid())
        return false;
    const std::size_t n = item.CountPoints();
    if (considerGradient && grades.size() != n)
        return false;

    const bool resting = periodicRests && restPause > 0.0;
    const bool pausing = pointRests && pointPause > 0.0;
    std::unique_ptr<NearPointIndex> near;
    if (pausing)
        near = std::make_unique<NearPointIndex>(pointsOfInterest);

    DistanceAccumulator length(GeodesyMethod::Ellipsoid);
    double distance = 0.0;   // along the way so far
    double restTotal = 0.0;  // rests and pauses so far
    double gradeTotal = 0.0; // time won or lost on gradients so far
    double nextRestDistance = restDistance;
    double nextRestTime = restTime;
    double nextPauseTime = pointInterval;
    bool nearFlag = true; // a way that starts near a point does not pause there
    double previousElevation = NoValue;

    std::vector<std::int64_t> planned;
    planned.reserve(n);
    MetaItemIterator walk(item);
    for (std::size_t i = 0; walk.Next(); ++i) {
        const Waypoint* point = walk.GetWaypoint();
        if (point == nullptr)
            return false;
        const double leg = length.Add(point->lon, point->lat);
        distance += leg;
        // A leg of zero length needs neither grade nor elevation, so unknown values are accepted
        // there.
        if (leg != 0.0 && considerGradient) {
            if (i >= grades.size() || !HasValue(grades[i]) || !point->HasElevation() || !HasValue(previousElevation))
                return false;
            const double extra = m_model->ExtraDistance(grades[i], previousElevation, point->elevation, leg);
            // The extra metres are travelled at the flat speed: 50 at 4 m/s add 12.5 s, and
            // negative ones take time off.
            gradeTotal += extra / speed;
        }
        const double t = distance / speed + restTotal + gradeTotal;

        double rest = 0.0;
        if (leg != 0.0 && resting) {
            // Distance wins when both limits are due, and either kind of rest restarts the other
            // limit from this point. The limit that fired moves on by its own step: with
            // restDistance 1000, a rest at 1040 m sets the next one to 2000, not 2040.
            if (restDistance != 0.0 && distance >= nextRestDistance) {
                rest = restPause;
                nextRestTime = t + restTime;
                nextRestDistance += restDistance;
            } else if (restTime != 0.0 && t >= nextRestTime) {
                rest = restPause;
                nextRestTime += restTime;
                nextRestDistance = distance + restDistance;
            }
        }
        double pause = 0.0;
        if (leg != 0.0 && pausing) {
            // A pause needs the interval to be over, the point to be near and nearFlag to be
            // clear. The flag keeps one stay from pausing at each of its points; it is cleared by
            // a point that is not near or by one reached before the interval ends.
            if (t >= nextPauseTime) {
                if (near->IsNear(*point, pointProximity)) {
                    if (!nearFlag) {
                        pause = pointPause;
                        nextPauseTime = t + pointInterval;
                        nearFlag = true;
                    }
                } else {
                    nearFlag = false;
                }
            } else {
                nearFlag = false;
            }
        }
        // A rest and a pause at the same point overlap: 300 s and 120 s give a stop of 300 s. The
        // stored time includes the stop, so it is the departure.
        const double stop = std::max(rest, pause);
        restTotal += stop;
        previousElevation = point->elevation;

        std::int64_t seconds = 0;
        if (!ToSeconds(t + stop, startTime, seconds))
            return false;
        // A descent can take off more time than the leg itself needs; the earlier time is then
        // repeated so that the times do not run backwards.
        if (!planned.empty() && seconds < planned.back())
            seconds = planned.back();
        planned.push_back(seconds);
    }
    times = std::move(planned);
    return true;
}

void TimePlannerSettings::UpdateComment(std::wstring& comment) const
{
    const std::wstring block = summary.empty() ? std::wstring() : BlockHead + summary + BlockTail;
    const std::size_t head = comment.find(BlockHead);
    if (head != std::wstring::npos) {
        // A head without a tail after it does not count as a block; a new block is then appended.
        const std::size_t tail = comment.find(BlockTail, head + BlockHead.size());
        if (tail != std::wstring::npos) {
            comment.replace(head, tail + BlockTail.size() - head, block);
            return;
        }
    }
    if (block.empty())
        return;
    if (!comment.empty() && comment.back() != L'\n')
        comment += L'\n';
    comment += block;
}
