#include "geo/calc/WayStatistics.h"

#include "geo/model/ElevationAccumulator.h"
#include "geo/calc/ElevationSmoothing.h"
#include "geo/model/Track.h"
#include "geo/model/Wpts.h"

#include <algorithm>
#include <cmath>

namespace {

using Q = WayQuantity;

constexpr double Yard = 0.9144;
constexpr double Mile = 1609.344;
// Half-width of the distance averaging of heart rate and power, metres.
constexpr double AveragingHalfWidth = 50.0;
// The profile is simplified to at least this tolerance, metres, ...
constexpr double MinProfileTolerance = 4.0;
// ... or to this part of the elevation range when that is more.
constexpr double ProfileToleranceDivisor = 30.0;
constexpr double GradientLimit = 1000.0; // percent

double Median3(double a, double b, double c)
{
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

} // namespace

WayStatistics::WayStatistics() { Reset(); }

void WayStatistics::Reset()
{
    static_cast<MetaItem&>(*this) = MetaItem();
    m_rows.clear();
    m_computed.fill(0);
    m_minGradient = NoValue;
    m_maxGradient = NoValue;
}

std::size_t WayStatistics::Build(const MetaItem& item, GeodesyMethod method, bool joinSegments,
                                 double ascentThreshold, double smoothingRadius)
{
    Reset();
    static_cast<MetaItem&>(*this) = item;
    auto addPoints = [this](const Wpts& points, std::uint64_t segment) {
        for (std::size_t i = 0; i < points.size(); ++i) {
            WayStatisticsRow& row = m_rows.emplace_back();
            row.point = points[i];
            row.segment = segment;
            row.index = i;
        }
    };
    if (const Wpts* points = GetPoints()) {
        m_rows.reserve(points->size());
        addPoints(*points, 0);
    } else if (const Track* track = GetTrack()) {
        m_rows.reserve(track->CountPoints());
        for (std::size_t s = 0; s < track->size(); ++s)
            addPoints(*(*track)[s], s);
    } else {
        static_cast<MetaItem&>(*this) = MetaItem();
    }
    return SetOptions(method, joinSegments, ascentThreshold, smoothingRadius);
}

std::size_t WayStatistics::SetOptions(GeodesyMethod method, bool joinSegments, double ascentThreshold,
                                      double smoothingRadius)
{
    m_method = method;
    m_joinSegments = joinSegments ? 1 : 0;
    m_ascentThreshold = ascentThreshold;
    m_smoothingRadius = smoothingRadius;
    m_computed.fill(0);
    m_minGradient = NoValue;
    m_maxGradient = NoValue;
    return m_rows.size();
}

bool WayStatistics::IsComputed(WayQuantity quantity) const
{
    const auto q = static_cast<std::size_t>(quantity);
    return q < WayQuantityCount && m_computed[q] != 0;
}

void WayStatistics::ComputeList(std::initializer_list<WayQuantity> quantities)
{
    for (WayQuantity q : quantities)
        Compute(q);
}

void WayStatistics::Compute(WayQuantity quantity)
{
    const auto q = static_cast<std::size_t>(quantity);
    if (q >= WayQuantityCount || m_computed[q] != 0)
        return;
    switch (quantity) {
    case Q::LegDistance:
    case Q::Distance:
    case Q::Course:
        ComputeDistanceAndCourse();
        break;
    case Q::ElapsedTime:
        ComputeElapsedTime();
        break;
    case Q::Speed:
    case Q::AverageSpeed:
        ComputeSpeed();
        break;
    case Q::AverageSpeed100m:
        ComputeTrailingSpeed(quantity, 100.0);
        break;
    case Q::AverageSpeed1km:
        ComputeTrailingSpeed(quantity, 1000.0);
        break;
    case Q::AverageSpeed100yd:
        ComputeTrailingSpeed(quantity, 100.0 * Yard);
        break;
    case Q::AverageSpeed1mi:
        ComputeTrailingSpeed(quantity, Mile);
        break;
    case Q::SplitSpeed100m:
        ComputeSplitSpeed(quantity, 100.0);
        break;
    case Q::SplitSpeed1km:
        ComputeSplitSpeed(quantity, 1000.0);
        break;
    case Q::SplitSpeed100yd:
        ComputeSplitSpeed(quantity, 100.0 * Yard);
        break;
    case Q::SplitSpeed1mi:
        ComputeSplitSpeed(quantity, Mile);
        break;
    case Q::AutosplitSpeed:
        ComputeAutosplitSpeed();
        break;
    case Q::Ascent:
    case Q::Descent:
        ComputeAscentDescent();
        break;
    case Q::Elevation:
        ComputeElevation();
        break;
    case Q::ProfileElevation:
    case Q::Gradient:
        ComputeProfile();
        break;
    case Q::HeartRate:
    case Q::Power:
    case Q::Cadence:
    case Q::Temperature:
        ComputePointValues(quantity);
        break;
    case Q::AverageHeartRate:
        ComputeAverage(quantity, Q::HeartRate);
        break;
    case Q::AveragePower:
        ComputeAverage(quantity, Q::Power);
        break;
    }
}

double WayStatistics::LegTime(std::size_t row) const
{
    const double speed = m_rows[row][Q::Speed];
    return speed == 0.0 ? 0.0 : m_rows[row][Q::LegDistance] / speed;
}

void WayStatistics::ComputeDistanceAndCourse()
{
    double total = 0.0;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        WayStatisticsRow& row = m_rows[i];
        double leg = 0.0;
        double course = 0.0;
        if (i > 0) {
            const Waypoint& p = *m_rows[i - 1].point;
            const Waypoint& q = *row.point;
            GeoDistanceAzimuth(p.lon, p.lat, q.lon, q.lat, leg, course, m_method);
        }
        total += leg;
        row[Q::LegDistance] = leg;
        row[Q::Distance] = total;
        row[Q::Course] = course;
    }
    SetComputed(Q::LegDistance);
    SetComputed(Q::Distance);
    SetComputed(Q::Course);
}

void WayStatistics::ComputeElapsedTime()
{
    if (!m_rows.empty()) {
        const Waypoint& first = *m_rows.front().point;
        for (WayStatisticsRow& row : m_rows) {
            double elapsed = NoValue;
            if (first.HasTime() && row.point->HasTime() && row.point->time >= first.time)
                elapsed = static_cast<double>(row.point->time - first.time);
            row[Q::ElapsedTime] = elapsed;
        }
    }
    SetComputed(Q::ElapsedTime);
}

void WayStatistics::ComputeSpeed()
{
    Compute(Q::LegDistance);
    const bool track = kind == MetaItemKind::Track;
    double timeSum = 0.0;
    double distanceSum = 0.0;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        WayStatisticsRow& row = m_rows[i];
        double speed = NoValue;
        if (i > 0) {
            const WayStatisticsRow& previous = m_rows[i - 1];
            const Waypoint& p = *previous.point;
            const Waypoint& q = *row.point;
            const bool unjoinedSegmentStart = track && row.segment != previous.segment && m_joinSegments == 0;
            if (p.HasTime() && q.HasTime() && q.time >= p.time && !unjoinedSegmentStart) {
                const double d = row[Q::LegDistance];
                const double dt = static_cast<double>(q.time - p.time);
                if (d != 0.0) {
                    if (dt > 0.0) {
                        speed = d / dt;
                        timeSum += dt;
                        distanceSum += d;
                    }
                } else {
                    speed = dt > 0.0 ? 0.0 : previous[Q::Speed];
                }
            }
        }
        row[Q::Speed] = speed;
        row[Q::AverageSpeed] = timeSum > 0.0 ? distanceSum / timeSum : NoValue;
    }
    SetComputed(Q::Speed);
    SetComputed(Q::AverageSpeed);
}

void WayStatistics::ComputeTrailingSpeed(WayQuantity quantity, double window)
{
    Compute(Q::LegDistance);
    Compute(Q::Speed);
    std::size_t oldest = 0;
    double distance = 0.0;
    double time = 0.0;
    for (std::size_t j = 0; j < m_rows.size(); ++j) {
        if (HasValue(m_rows[j][Q::Speed])) {
            distance += m_rows[j][Q::LegDistance];
            time += LegTime(j);
            // Drop the oldest legs while the rest still spans more than the window.
            for (;;) {
                while (oldest < j && !HasValue(m_rows[oldest][Q::Speed]))
                    ++oldest;
                if (oldest >= j)
                    break;
                const double leg = m_rows[oldest][Q::LegDistance];
                if (!(distance - leg > window))
                    break;
                distance -= leg;
                time -= LegTime(oldest);
                ++oldest;
            }
        }
        double value = NoValue;
        if (time > 0.0)
            value = distance / time;
        else if (j > 0)
            value = m_rows[j - 1][quantity];
        m_rows[j][quantity] = value;
    }
    SetComputed(quantity);
}

void WayStatistics::ComputeSplitSpeed(WayQuantity quantity, double split)
{
    Compute(Q::LegDistance);
    Compute(Q::Speed);
    const std::size_t n = m_rows.size();
    double boundary = split;
    double distance = 0.0;
    double time = 0.0;
    std::size_t from = 0;
    for (std::size_t j = 0; j < n; ++j) {
        if (HasValue(m_rows[j][Q::Speed])) {
            distance += m_rows[j][Q::LegDistance];
            time += LegTime(j);
        }
        if (m_rows[j][Q::Distance] >= boundary || j + 1 == n) {
            const double value = time > 0.0 ? distance / time : NoValue;
            for (std::size_t r = from; r <= j; ++r)
                m_rows[r][quantity] = value;
            from = j + 1;
            distance = 0.0;
            time = 0.0;
            boundary += split;
        }
    }
    if (n >= 2)
        m_rows[0][quantity] = m_rows[1][quantity];
    SetComputed(quantity);
}

void WayStatistics::ComputeAutosplitSpeed()
{
    Compute(Q::LegDistance);
    Compute(Q::Speed);
    const std::size_t n = m_rows.size();
    double distance = 0.0;
    double time = 0.0;
    std::size_t from = 0;
    std::uint64_t groupSegment = n > 0 ? m_rows[0].segment : 0;
    for (std::size_t j = 0; j < n; ++j) {
        if (HasValue(m_rows[j][Q::Speed])) {
            distance += m_rows[j][Q::LegDistance];
            time += LegTime(j);
        }
        // A group closes at the first row of another segment, which still
        // receives the closing group's value.
        if (m_rows[j].segment != groupSegment || j + 1 == n) {
            const double value = time > 0.0 ? distance / time : NoValue;
            for (std::size_t r = from; r <= j; ++r)
                m_rows[r][Q::AutosplitSpeed] = value;
            from = j + 1;
            distance = 0.0;
            time = 0.0;
            if (from < n)
                groupSegment = m_rows[from].segment;
        }
    }
    if (n >= 2)
        m_rows[0][Q::AutosplitSpeed] = m_rows[1][Q::AutosplitSpeed];
    SetComputed(Q::AutosplitSpeed);
}

void WayStatistics::ComputeElevation()
{
    Compute(Q::Distance);
    for (WayStatisticsRow& row : m_rows)
        row[Q::Elevation] = row.point->elevation;
    if (m_smoothingRadius > 0.0 && !m_rows.empty()) {
        const SeriesColumn elevation(&m_rows[0][Q::Elevation], sizeof(WayStatisticsRow));
        const ConstSeriesColumn distance(&m_rows[0][Q::Distance], sizeof(WayStatisticsRow));
        SmoothSeries(elevation, elevation, distance, m_rows.size(), SmoothMode::WeightedSamples, m_smoothingRadius,
                     NoValue);
    }
    SetComputed(Q::Elevation);
}

void WayStatistics::ComputeAscentDescent()
{
    Compute(Q::Elevation);
    ElevationAccumulator accumulator(m_ascentThreshold);
    for (WayStatisticsRow& row : m_rows) {
        accumulator.Add(row[Q::Elevation]);
        row[Q::Ascent] = accumulator.ascent;
        row[Q::Descent] = accumulator.descent;
    }
    SetComputed(Q::Ascent);
    SetComputed(Q::Descent);
}

void WayStatistics::ComputeProfile()
{
    Compute(Q::Distance);
    Compute(Q::Elevation);
    const std::size_t n = m_rows.size();
    m_minGradient = NoValue;
    m_maxGradient = NoValue;
    // The range of the elevations sizes the tolerance; rows without an
    // elevation have no part in it (their marker is a number near 0).
    double lowest = 0.0;
    double highest = 0.0;
    bool any = false;
    for (WayStatisticsRow& row : m_rows) {
        const double elevation = row[Q::Elevation];
        row[Q::ProfileElevation] = elevation;
        row[Q::Gradient] = NoValue;
        if (!HasValue(elevation))
            continue;
        lowest = any ? std::min(lowest, elevation) : elevation;
        highest = any ? std::max(highest, elevation) : elevation;
        any = true;
    }
    SetComputed(Q::ProfileElevation);
    SetComputed(Q::Gradient);
    if (n < 2)
        return;

    const double tolerance = std::max(MinProfileTolerance, (highest - lowest) / ProfileToleranceDivisor);
    const ConstSeriesColumn distance(&m_rows[0][Q::Distance], sizeof(WayStatisticsRow));
    const ConstSeriesColumn elevation(&m_rows[0][Q::Elevation], sizeof(WayStatisticsRow));
    std::vector<double> kx;
    std::vector<double> ky;
    const double none = NoValue;
    SimplifyProfile(distance, elevation, n, &none, tolerance, kx, ky);
    if (kx.size() < 2)
        return;
    // The linear interpolation through the kept points needs distinct, rising
    // distances; otherwise the way has no gradient.
    for (std::size_t k = 1; k < kx.size(); ++k) {
        if (!(kx[k] > kx[k - 1]) || !std::isfinite(kx[k]) || !std::isfinite(ky[k]))
            return;
    }

    // Piece k covers kx[k] < x ≤ kx[k+1]; the end pieces extend beyond the ends.
    // The gradient column first takes the raw slopes, then each inner row the
    // median of its own and its neighbours' raw slopes (kept aside as they go).
    std::size_t piece = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = m_rows[i][Q::Distance];
        if (piece > 0 && !(kx[piece] < x))
            piece = static_cast<std::size_t>(std::lower_bound(kx.begin() + 1, kx.end() - 1, x) - kx.begin()) - 1;
        while (piece + 2 < kx.size() && x > kx[piece + 1])
            ++piece;
        const double slope = (ky[piece + 1] - ky[piece]) / (kx[piece + 1] - kx[piece]);
        m_rows[i][Q::ProfileElevation] = ky[piece] + slope * (x - kx[piece]);
        m_rows[i][Q::Gradient] = std::clamp(slope * 100.0, -GradientLimit, GradientLimit);
    }
    double previousRaw = m_rows[0][Q::Gradient];
    for (std::size_t i = 0; i < n; ++i) {
        double& gradient = m_rows[i][Q::Gradient];
        if (i > 0 && i + 1 < n) {
            const double raw = gradient;
            gradient = Median3(previousRaw, raw, m_rows[i + 1][Q::Gradient]);
            previousRaw = raw;
        }
        if (!HasValue(m_minGradient) || gradient < m_minGradient)
            m_minGradient = gradient;
        if (!HasValue(m_maxGradient) || gradient > m_maxGradient)
            m_maxGradient = gradient;
    }
}

void WayStatistics::ComputePointValues(WayQuantity quantity)
{
    for (WayStatisticsRow& row : m_rows) {
        const Waypoint& p = *row.point;
        double value = NoValue;
        switch (quantity) {
        case Q::HeartRate:
            if (p.heartRate != 0)
                value = p.heartRate;
            break;
        case Q::Power:
            if (p.power != -1)
                value = p.power;
            break;
        case Q::Cadence:
            if (p.cadence != -1)
                value = p.cadence;
            break;
        case Q::Temperature:
            value = p.temperature;
            break;
        default:
            break;
        }
        row[quantity] = value;
    }
    SetComputed(quantity);
}

void WayStatistics::ComputeAverage(WayQuantity quantity, WayQuantity source)
{
    Compute(Q::Distance);
    Compute(source);
    if (!m_rows.empty()) {
        const SeriesColumn out(&m_rows[0][quantity], sizeof(WayStatisticsRow));
        const ConstSeriesColumn in(&m_rows[0][source], sizeof(WayStatisticsRow));
        const ConstSeriesColumn distance(&m_rows[0][Q::Distance], sizeof(WayStatisticsRow));
        if (!ResampleAndAverage(out, in, distance, m_rows.size(), AverageMode::Resample, AveragingHalfWidth, NoValue)) {
            for (WayStatisticsRow& row : m_rows)
                row[quantity] = row[source];
        }
    }
    SetComputed(quantity);
}

std::ptrdiff_t WayStatistics::FindRowByDistance(double metres)
{
    if (m_rows.empty())
        return -1;
    Compute(Q::Distance);
    if (!(metres >= m_rows.front()[Q::Distance]))
        return -1;
    const auto last = static_cast<std::ptrdiff_t>(m_rows.size()) - 1;
    if (metres > m_rows.back()[Q::Distance])
        return last;
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), metres,
                               [](const WayStatisticsRow& row, double d) { return row[Q::Distance] < d; });
    const auto upper = static_cast<std::ptrdiff_t>(it - m_rows.begin());
    if (upper == 0)
        return 0;
    const std::ptrdiff_t lower = upper - 1;
    const double below = metres - m_rows[static_cast<std::size_t>(lower)][Q::Distance];
    const double above = m_rows[static_cast<std::size_t>(upper)][Q::Distance] - metres;
    return below <= above ? lower : upper;
}

std::ptrdiff_t WayStatistics::FindRowOfPoint(const Waypoint* point) const
{
    if (point == nullptr)
        return -1;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].point == point)
            return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

double WayStatistics::GetElapsedTimeAtDistance(double metres)
{
    if (m_rows.empty())
        return -1.0;
    Compute(Q::Distance);
    const Waypoint& first = *m_rows.front().point;
    if (!first.HasTime() || !(metres >= 0.0) || metres > m_rows.back()[Q::Distance])
        return NoValue;
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), metres,
                               [](const WayStatisticsRow& row, double d) { return row[Q::Distance] < d; });
    if (it == m_rows.end())
        return NoValue;
    const Waypoint& upper = *it->point;
    const double upperDistance = (*it)[Q::Distance];
    if (upperDistance == metres)
        return upper.HasTime() ? static_cast<double>(upper.time - first.time) : NoValue;
    if (it == m_rows.begin())
        return NoValue;
    const WayStatisticsRow& lowerRow = *(it - 1);
    const Waypoint& lower = *lowerRow.point;
    if (!lower.HasTime() || !upper.HasTime())
        return NoValue;
    const double lowerDistance = lowerRow[Q::Distance];
    const double lowerTime = static_cast<double>(lower.time - first.time);
    const double upperTime = static_cast<double>(upper.time - first.time);
    return lowerTime + (upperTime - lowerTime) * (metres - lowerDistance) / (upperDistance - lowerDistance);
}

bool WayStatistics::GetPointItem(std::size_t row, MetaItem& item, std::size_t& index) const
{
    if (row >= m_rows.size())
        return false;
    switch (kind) {
    case MetaItemKind::WaypointList:
    case MetaItemKind::Route:
    case MetaItemKind::TrackSegment:
        item = static_cast<const MetaItem&>(*this);
        index = row;
        return true;
    case MetaItemKind::Track: {
        Track* track = GetTrack();
        const auto segment = static_cast<std::size_t>(m_rows[row].segment);
        if (track == nullptr || segment >= track->size())
            return false;
        item = MetaItem::TrackSegment((*track)[segment], track);
        index = static_cast<std::size_t>(m_rows[row].index);
        return true;
    }
    default:
        return false;
    }
}
