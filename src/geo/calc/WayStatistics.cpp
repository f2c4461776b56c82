/*
 * Builds a table with one row per point of a list, route, segment or track and fills its columns,
 * such as distance, speed and gradient, on demand. Build collects pointers to the points,
 * SetOptions marks the columns as not computed, and Compute fills a column after those it depends
 * on. Detach copies the needed point values so that columns can be computed without touching the
 * points; AdoptComputed takes them back. The serial ties the two together: it changes with rows or
 * options, and results with another serial are refused. An undetached table reads through its
 * pointers, so the points must outlive that use.
 */
#include "geo/calc/WayStatistics.h"

#include "geo/model/ElevationAccumulator.h"
#include "geo/calc/ElevationSmoothing.h"
#include "geo/model/Track.h"
#include "geo/model/Wpts.h"
#include "platform/memory/PrefaultQueue.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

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

// Shared by all tables, so two tables built separately get different serials, even on different
// threads. Only the uniqueness of the number matters, hence the relaxed order where it is raised.
std::atomic<std::uint64_t> lastSerial{0};

// The values of the points (PointField bits) a quantity is made of, with
// what it depends on.
unsigned PointFieldsOf(WayQuantity quantity)
{
    using namespace PointField;
    // The fields include what the prerequisites read: elevations name the position too, because
    // smoothing works along the distance, as do the averages of heart rate and power. A new
    // quantity that reads other values must be listed here, or a detached table will lack them.
    switch (quantity) {
    case Q::LegDistance:
    case Q::Distance:
    case Q::Course: return Position;
    case Q::ElapsedTime: return Time;
    case Q::Ascent:
    case Q::Descent:
    case Q::Elevation:
    case Q::ProfileElevation:
    case Q::Gradient: return Position | Elevation;
    case Q::HeartRate: return HeartRate;
    case Q::AverageHeartRate: return Position | HeartRate;
    case Q::Power: return Power;
    case Q::AveragePower: return Position | Power;
    case Q::Cadence: return Cadence;
    case Q::Temperature: return Temperature;
    default: return Position | Time; // the speeds
    }
}

} // namespace

namespace {

// The leg columns of n positions, position(i) giving the i-th as a
// (longitude, latitude) pair.
template <class Position>
bool ComputeLegColumnsOf(std::size_t n, Position position, GeodesyMethod method, WayLegColumns& out,
                         const std::atomic<bool>* stop)
{
    // Row 0 has no leg before it and keeps 0 in all three columns; row i holds the leg from i - 1
    // to i, the distance up to i and the course of that leg.
    out.legs.assign(n, 0.0);
    out.distances.assign(n, 0.0);
    out.courses.assign(n, 0.0);
    double total = 0.0;
    for (std::size_t i = 1; i < n; ++i) {
        // The flag is polled every 4096 rows to keep the loop cheap. On false the columns have
        // their full size but hold zeros from this row on, so the result tells a stopped run
        // apart, not the sizes.
        if (stop != nullptr && i % 4096 == 0 && stop->load(std::memory_order_relaxed))
            return false;
        double leg = 0.0;
        double course = 0.0;
        const auto [lon0, lat0] = position(i - 1);
        const auto [lon1, lat1] = position(i);
        GeoDistanceAzimuth(lon0, lat0, lon1, lat1, leg, course, method);
        total += leg;
        out.legs[i] = leg;
        out.distances[i] = total;
        out.courses[i] = course;
    }
    return true;
}

} // namespace

bool ComputeLegColumns(const std::vector<double>& lonLat, GeodesyMethod method, WayLegColumns& out,
                       const std::atomic<bool>* stop)
{
    return ComputeLegColumnsOf(
        lonLat.size() / 2, [&lonLat](std::size_t i) { return std::pair{lonLat[2 * i], lonLat[2 * i + 1]}; },
        method, out, stop);
}

WayStatistics::WayStatistics() { Reset(); }

void WayStatistics::NewSerial()
{
    m_serial = lastSerial.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::vector<double> WayStatistics::CopyPositions() const
{
    if (m_detached)
        return m_values.lonLat;
    std::vector<double> lonLat(2 * m_points.size());
    for (std::size_t i = 0; i < m_points.size(); ++i) {
        lonLat[2 * i] = m_points[i].point->lon;
        lonLat[2 * i + 1] = m_points[i].point->lat;
    }
    return lonLat;
}

bool WayStatistics::AdoptLegColumns(std::uint64_t serial, WayLegColumns&& columns)
{
    const std::size_t n = m_points.size();
    // The three columns are computed and marked together, so testing Distance covers them all. The
    // serial refuses legs of earlier rows or options, and the size tests protect later indexing by
    // row. On false the caller's columns have not been moved from.
    if (serial != m_serial || IsComputed(Q::Distance) || columns.legs.size() != n || columns.distances.size() != n ||
        columns.courses.size() != n)
        return false;
    m_columns[static_cast<std::size_t>(Q::LegDistance)] = std::move(columns.legs);
    m_columns[static_cast<std::size_t>(Q::Distance)] = std::move(columns.distances);
    m_columns[static_cast<std::size_t>(Q::Course)] = std::move(columns.courses);
    SetComputed(Q::LegDistance);
    SetComputed(Q::Distance);
    SetComputed(Q::Course);
    return true;
}

WayStatistics WayStatistics::Detach(std::initializer_list<WayQuantity> quantities) const
{
    return Detach(std::vector<WayQuantity>(quantities));
}

WayStatistics WayStatistics::Detach(const std::vector<WayQuantity>& quantities) const
{
    WayStatistics copy = DetachRows(quantities);
    CopyPointValues(copy, 0, m_points.size());
    return copy;
}

unsigned WayStatistics::FieldsToCompute(const std::vector<WayQuantity>& quantities) const
{
    unsigned fields = 0;
    for (WayQuantity quantity : quantities) {
        if (static_cast<std::size_t>(quantity) < WayQuantityCount && !IsComputed(quantity))
            fields |= PointFieldsOf(quantity);
    }
    return fields;
}

WayStatistics WayStatistics::DetachRows(const std::vector<WayQuantity>& quantities) const
{
    WayStatistics copy;
    // Only the base part is assigned here, so that the copy describes the same item; taking over
    // the serial below makes its results acceptable to AdoptComputed.
    static_cast<MetaItem&>(copy) = static_cast<const MetaItem&>(*this);
    copy.m_serial = m_serial;
    copy.m_method = m_method;
    copy.m_joinSegments = m_joinSegments;
    copy.m_ascentThreshold = m_ascentThreshold;
    copy.m_smoothingRadius = m_smoothingRadius;
    copy.m_columns = m_columns;
    copy.m_computed = m_computed;
    copy.m_minGradient = m_minGradient;
    copy.m_maxGradient = m_maxGradient;
    copy.m_detached = true;
    if (m_detached) {
        copy.m_points = m_points;
        copy.m_values = m_values;
        return copy;
    }

    const unsigned fields = FieldsToCompute(quantities);
    PointValues& values = copy.m_values;
    values.fields = fields;
    // Room only: the rows and values are written as they are copied, so the
    // memory is touched once, step by step.
    const std::size_t n = m_points.size();
    copy.m_points.reserve(n);
    if (fields & PointField::Position)
        values.lonLat.reserve(2 * n);
    if (fields & PointField::Elevation)
        values.elevations.reserve(n);
    if (fields & PointField::Time)
        values.times.reserve(n);
    if (fields & PointField::HeartRate)
        values.heartRates.reserve(n);
    if (fields & PointField::Cadence)
        values.cadences.reserve(n);
    if (fields & PointField::Power)
        values.powers.reserve(n);
    if (fields & PointField::Temperature)
        values.temperatures.reserve(n);
    return copy;
}

// Copies the next rows and returns where the following step starts; the row count means finished.
// With 10 rows and a count of 4 the steps return 4, 8 and 10. Each step reads the points, so they
// must stay alive until the last one.
std::size_t WayStatistics::CopyPointValues(WayStatistics& copy, std::size_t from, std::size_t count) const
{
    const std::size_t n = m_points.size();
    // The rows are appended in order: a step starts where the last one ended.
    if (m_detached || from != copy.m_points.size() || from >= n)
        return n;
    const std::size_t end = from + std::min(count, n - from);
    copy.m_points.insert(copy.m_points.end(), m_points.begin() + static_cast<std::ptrdiff_t>(from),
                         m_points.begin() + static_cast<std::ptrdiff_t>(end));
    PointValues& values = copy.m_values;
    const unsigned fields = values.fields;
    // One pass over the points, each column only when asked for.
    for (std::size_t i = from; i < end && fields != 0; ++i) {
        const Waypoint& p = *m_points[i].point;
        if (fields & PointField::Position) {
            values.lonLat.push_back(p.lon);
            values.lonLat.push_back(p.lat);
        }
        if (fields & PointField::Elevation)
            values.elevations.push_back(p.elevation);
        if (fields & PointField::Time)
            values.times.push_back(p.time);
        if (fields & PointField::HeartRate)
            values.heartRates.push_back(p.heartRate);
        if (fields & PointField::Cadence)
            values.cadences.push_back(p.cadence);
        if (fields & PointField::Power)
            values.powers.push_back(p.power);
        if (fields & PointField::Temperature)
            values.temperatures.push_back(p.temperature);
    }
    return end;
}

// Asks about the reserved memory that the next CopyPointValues step will write, list by list,
// using this table's own lists. Positions take two numbers a row, hence the 2. An empty room
// counts as ready, and the first refusal ends the questions.
bool WayStatistics::IsStepRoomReady(std::size_t from, std::size_t count,
                                     const std::function<bool(const void* at, std::size_t bytes)>& ready) const
{
    auto room = [from, count, &ready](const auto& list, std::size_t perRow) {
        const auto [at, bytes] = PrefaultQueue::StepRoom(list, from, from + count, perRow);
        return bytes == 0 || ready(at, bytes);
    };
    const PointValues& values = m_values;
    const unsigned fields = values.fields;
    return room(m_points, 1) && (!(fields & PointField::Position) || room(values.lonLat, 2)) &&
           (!(fields & PointField::Elevation) || room(values.elevations, 1)) &&
           (!(fields & PointField::Time) || room(values.times, 1)) &&
           (!(fields & PointField::HeartRate) || room(values.heartRates, 1)) &&
           (!(fields & PointField::Cadence) || room(values.cadences, 1)) &&
           (!(fields & PointField::Power) || room(values.powers, 1)) &&
           (!(fields & PointField::Temperature) || room(values.temperatures, 1));
}

// Frees the copied values that the given quantities do not need. Everything still to be computed
// must be named, because PointValue indexes the lists without a check and a released list is
// empty.
void WayStatistics::ReleaseValuesNotNeededFor(const std::vector<WayQuantity>& quantities)
{
    if (!m_detached)
        return;
    unsigned needed = FieldsToCompute(quantities);
    // The legs are the only quantities made of the positions themselves;
    // the others that name them are made of the legs.
    if (IsComputed(Q::Distance))
        needed &= ~PointField::Position;
    PointValues& values = m_values;
    auto release = [&values, needed](unsigned field, auto& list) {
        if ((values.fields & field) != 0 && (needed & field) == 0) {
            // Swapping with an empty list gives the memory back; clear() would keep the capacity.
            std::decay_t<decltype(list)>().swap(list);
            values.fields &= ~field;
        }
    };
    release(PointField::Position, values.lonLat);
    release(PointField::Elevation, values.elevations);
    release(PointField::Time, values.times);
    release(PointField::HeartRate, values.heartRates);
    release(PointField::Cadence, values.cadences);
    release(PointField::Power, values.powers);
    release(PointField::Temperature, values.temperatures);
}

bool WayStatistics::AdoptComputed(WayStatistics&& detached)
{
    if (detached.m_serial != m_serial || detached.m_points.size() != m_points.size())
        return false;
    for (std::size_t q = 0; q < WayQuantityCount; ++q) {
        // Columns this table has computed in the meantime win; only the missing ones are moved
        // over.
        if (detached.m_computed[q] == 0 || m_computed[q] != 0)
            continue;
        m_columns[q] = std::move(detached.m_columns[q]);
        m_computed[q] = 1;
        // The gradient limits belong to the Gradient column and must travel with it.
        if (q == static_cast<std::size_t>(Q::Gradient)) {
            m_minGradient = detached.m_minGradient;
            m_maxGradient = detached.m_maxGradient;
        }
    }
    return true;
}

// Reads one recorded value and turns the markers for none into NoValue: 0 for heart rate, -1 for
// power and cadence. A power of 0 is therefore kept as a real value, while a heart rate of 0 is
// not. Temperature is passed on as stored.
double WayStatistics::PointValue(std::size_t row, WayQuantity quantity) const
{
    if (m_detached) {
        switch (quantity) {
        case Q::HeartRate: return m_values.heartRates[row] != 0 ? m_values.heartRates[row] : NoValue;
        case Q::Power: return m_values.powers[row] != -1 ? m_values.powers[row] : NoValue;
        case Q::Cadence: return m_values.cadences[row] != -1 ? m_values.cadences[row] : NoValue;
        case Q::Temperature: return m_values.temperatures[row];
        default: return NoValue;
        }
    }
    const Waypoint& p = *m_points[row].point;
    switch (quantity) {
    case Q::HeartRate: return p.heartRate != 0 ? p.heartRate : NoValue;
    case Q::Power: return p.power != -1 ? p.power : NoValue;
    case Q::Cadence: return p.cadence != -1 ? p.cadence : NoValue;
    case Q::Temperature: return p.temperature;
    default: return NoValue;
    }
}

void WayStatistics::Reset()
{
    static_cast<MetaItem&>(*this) = MetaItem();
    NewSerial();
    m_detached = false;
    m_values = PointValues();
    m_points.clear();
    for (std::vector<double>& column : m_columns)
        std::vector<double>().swap(column);
    m_computed.fill(0);
    m_minGradient = NoValue;
    m_maxGradient = NoValue;
}

std::size_t WayStatistics::Build(const MetaItem& item, GeodesyMethod method, bool joinSegments,
                                 double ascentThreshold, double smoothingRadius)
{
    Reset();
    static_cast<MetaItem&>(*this) = item;
    // Each row remembers its segment and its index within it, which GetPointItem uses to lead back
    // to the list. Segments are added in order, and FindRowOfPoint relies on that order for its
    // binary search.
    auto addPoints = [this](const Wpts& points, std::size_t segment) {
        for (std::size_t i = 0; i < points.size(); ++i)
            m_points.push_back({points[i], static_cast<std::uint32_t>(segment), static_cast<std::uint32_t>(i)});
    };
    if (const Wpts* points = GetPoints()) {
        m_points.reserve(points->size());
        addPoints(*points, 0);
    } else if (const Track* track = GetTrack()) {
        m_points.reserve(track->CountPoints());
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
    // The new serial makes results still being computed under the old options unacceptable. The
    // columns below lose only their marks; the vectors keep their memory and are overwritten by
    // the next Compute.
    NewSerial();
    m_method = method;
    m_joinSegments = joinSegments ? 1 : 0;
    m_ascentThreshold = ascentThreshold;
    m_smoothingRadius = smoothingRadius;
    m_computed.fill(0);
    m_minGradient = NoValue;
    m_maxGradient = NoValue;
    return m_points.size();
}

// Gives a column the row count, filling it with NoValue only when the size differs. A column of
// the right size keeps its old numbers, so each computing method has to write every row.
std::vector<double>& WayStatistics::Column(WayQuantity quantity)
{
    std::vector<double>& column = m_columns[static_cast<std::size_t>(quantity)];
    if (column.size() != m_points.size())
        column.assign(m_points.size(), NoValue);
    return column;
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

// Fills one column unless it is there already. The methods called here ask Compute for their own
// prerequisites, so callers may request quantities in any order. One call may complete several
// columns, as for Speed and AverageSpeed, and each method marks its columns itself.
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

// Recovers the seconds of a leg from distance and speed: 12 m at 3 m/s give 4 s. A standstill has
// speed 0 and counts as 0 s, so waiting on the spot does not lower the trailing and split speeds.
// LegDistance and Speed must be computed, and the row must have a speed.
double WayStatistics::LegTime(std::size_t row) const
{
    const double speed = m_columns[static_cast<std::size_t>(Q::Speed)][row];
    return speed == 0.0 ? 0.0 : m_columns[static_cast<std::size_t>(Q::LegDistance)][row] / speed;
}

void WayStatistics::ComputeDistanceAndCourse()
{
    WayLegColumns columns;
    // Read in place: a copy of the positions would be a second column of
    // 16 bytes a row for as long as the legs take. A stopped detached table
    // keeps what it has: its values are dropped.
    if (m_detached) {
        ComputeLegColumns(m_values.lonLat, m_method, columns, m_stop);
    } else {
        ComputeLegColumnsOf(
            m_points.size(),
            [this](std::size_t i) {
                const Waypoint& p = *m_points[i].point;
                return std::pair{p.lon, p.lat};
            },
            m_method, columns, m_stop);
    }
    AdoptLegColumns(m_serial, std::move(columns));
}

void WayStatistics::ComputeElapsedTime()
{
    std::vector<double>& elapsed = Column(Q::ElapsedTime);
    if (!m_points.empty()) {
        const std::int64_t first = Time(0);
        for (std::size_t i = 0; i < m_points.size(); ++i) {
            const std::int64_t time = Time(i);
            elapsed[i] = NoValue;
            // A time of 0 means none. Without a time in the first row no row gets a value, and a
            // point stamped earlier than the first gets none instead of a negative number.
            if (first != 0 && time != 0 && time >= first)
                elapsed[i] = static_cast<double>(time - first);
        }
    }
    SetComputed(Q::ElapsedTime);
}

// A leg gets a speed when both ends have times that do not run backwards. With a length and a
// duration it is their quotient; with a length alone it stays unknown. A leg of no length gets 0
// if time passed, else the previous row's speed. The running average counts moving legs only: 10 m
// in 2 s, 5 s of standing and 20 m in 8 s end at 30 / 10 = 3 m/s.
void WayStatistics::ComputeSpeed()
{
    Compute(Q::LegDistance);
    const bool track = kind == MetaItemKind::Track;
    const std::vector<double>& legs = Column(Q::LegDistance);
    std::vector<double>& speeds = Column(Q::Speed);
    std::vector<double>& averages = Column(Q::AverageSpeed);
    double timeSum = 0.0;
    double distanceSum = 0.0;
    for (std::size_t i = 0; i < m_points.size(); ++i) {
        double speed = NoValue;
        if (i > 0) {
            const RowPoint& previous = m_points[i - 1];
            const std::int64_t p = Time(i - 1);
            const std::int64_t q = Time(i);
            // Unless segments are joined, the gap between two track segments is not travel, so the
            // first row of a segment has no speed.
            const bool unjoinedSegmentStart = track && m_points[i].segment != previous.segment && m_joinSegments == 0;
            if (p != 0 && q != 0 && q >= p && !unjoinedSegmentStart) {
                const double d = legs[i];
                const double dt = static_cast<double>(q - p);
                if (d != 0.0) {
                    if (dt > 0.0) {
                        speed = d / dt;
                        timeSum += dt;
                        distanceSum += d;
                    }
                } else {
                    speed = dt > 0.0 ? 0.0 : speeds[i - 1];
                }
            }
        }
        speeds[i] = speed;
        averages[i] = timeSum > 0.0 ? distanceSum / timeSum : NoValue;
    }
    SetComputed(Q::Speed);
    SetComputed(Q::AverageSpeed);
}

// Averages over the latest legs up to each row, just enough of them to span the window. With a
// window of 100 m and legs of 40 m, the fourth leg makes 160; dropping the first leaves 120, which
// is still more, but dropping another would leave 80, so three legs count.
void WayStatistics::ComputeTrailingSpeed(WayQuantity quantity, double window)
{
    Compute(Q::LegDistance);
    Compute(Q::Speed);
    const std::vector<double>& legs = Column(Q::LegDistance);
    const std::vector<double>& speeds = Column(Q::Speed);
    std::vector<double>& values = Column(quantity);
    std::size_t oldest = 0;
    double distance = 0.0;
    double time = 0.0;
    for (std::size_t j = 0; j < m_points.size(); ++j) {
        if (HasValue(speeds[j])) {
            distance += legs[j];
            time += LegTime(j);
            // Drop the oldest legs while the rest still spans more than the window.
            for (;;) {
                // Rows without a speed were not added to the sums, so they are passed over without
                // subtracting.
                while (oldest < j && !HasValue(speeds[oldest]))
                    ++oldest;
                if (oldest >= j)
                    break;
                const double leg = legs[oldest];
                if (!(distance - leg > window))
                    break;
                distance -= leg;
                time -= LegTime(oldest);
                ++oldest;
            }
        }
        // As long as no time has been gathered, the previous row's value is repeated, which is
        // NoValue at the start of the way.
        double value = NoValue;
        if (time > 0.0)
            value = distance / time;
        else if (j > 0)
            value = values[j - 1];
        values[j] = value;
    }
    SetComputed(quantity);
}

// Gives all rows of a split the average speed of that split. With 100 m and distances of 0, 60,
// 110, 180 and 210 m, row 2 reaches 100 and closes rows 0 to 2, and row 4 reaches 200 and closes
// rows 3 and 4. The row that crosses a boundary belongs with its whole leg to the split it closes.
void WayStatistics::ComputeSplitSpeed(WayQuantity quantity, double split)
{
    Compute(Q::LegDistance);
    Compute(Q::Speed);
    const std::vector<double>& legs = Column(Q::LegDistance);
    const std::vector<double>& distances = Column(Q::Distance);
    const std::vector<double>& speeds = Column(Q::Speed);
    std::vector<double>& values = Column(quantity);
    const std::size_t n = m_points.size();
    double boundary = split;
    double distance = 0.0;
    double time = 0.0;
    std::size_t from = 0;
    for (std::size_t j = 0; j < n; ++j) {
        if (HasValue(speeds[j])) {
            distance += legs[j];
            time += LegTime(j);
        }
        // The last row closes whatever is open, so a short final split gets its own average.
        if (distances[j] >= boundary || j + 1 == n) {
            const double value = time > 0.0 ? distance / time : NoValue;
            for (std::size_t r = from; r <= j; ++r)
                values[r] = value;
            from = j + 1;
            distance = 0.0;
            time = 0.0;
            boundary += split;
        }
    }
    if (n >= 2)
        values[0] = values[1];
    SetComputed(quantity);
}

// Works like the split speed, but cuts at segment changes. For segments 0, 0, 0, 1, 1, 1 the rows
// 0 to 3 share one value and rows 4 and 5 the next. An item without several segments forms one
// group, which gives the average of the whole way.
void WayStatistics::ComputeAutosplitSpeed()
{
    Compute(Q::LegDistance);
    Compute(Q::Speed);
    const std::vector<double>& legs = Column(Q::LegDistance);
    const std::vector<double>& speeds = Column(Q::Speed);
    std::vector<double>& values = Column(Q::AutosplitSpeed);
    const std::size_t n = m_points.size();
    double distance = 0.0;
    double time = 0.0;
    std::size_t from = 0;
    std::uint32_t groupSegment = n > 0 ? m_points[0].segment : 0;
    for (std::size_t j = 0; j < n; ++j) {
        if (HasValue(speeds[j])) {
            distance += legs[j];
            time += LegTime(j);
        }
        // A group closes at the first row of another segment, which still
        // receives the closing group's value.
        if (m_points[j].segment != groupSegment || j + 1 == n) {
            const double value = time > 0.0 ? distance / time : NoValue;
            for (std::size_t r = from; r <= j; ++r)
                values[r] = value;
            from = j + 1;
            distance = 0.0;
            time = 0.0;
            // The new group takes the segment of its first row, not of the closing row, so a
            // segment with a single point does not start a group of its own.
            if (from < n)
                groupSegment = m_points[from].segment;
        }
    }
    if (n >= 2)
        values[0] = values[1];
    SetComputed(Q::AutosplitSpeed);
}

void WayStatistics::ComputeElevation()
{
    Compute(Q::Distance);
    std::vector<double>& elevations = Column(Q::Elevation);
    for (std::size_t i = 0; i < m_points.size(); ++i)
        elevations[i] = Elevation(i);
    if (m_smoothingRadius > 0.0 && !m_points.empty()) {
        const SeriesColumn elevation(elevations.data(), sizeof(double));
        const ConstSeriesColumn distance(Column(Q::Distance).data(), sizeof(double));
        SmoothSeries(elevation, elevation, distance, m_points.size(), SmoothMode::WeightedSamples, m_smoothingRadius,
                     NoValue);
    }
    SetComputed(Q::Elevation);
}

void WayStatistics::ComputeAscentDescent()
{
    // Climbs are summed from the Elevation column, smoothed if a radius is set, not from the raw
    // points. The accumulator carries its state along, so the rows must be fed in order; each row
    // stores the totals up to itself.
    Compute(Q::Elevation);
    const std::vector<double>& elevations = Column(Q::Elevation);
    std::vector<double>& ascents = Column(Q::Ascent);
    std::vector<double>& descents = Column(Q::Descent);
    ElevationAccumulator accumulator(m_ascentThreshold);
    for (std::size_t i = 0; i < m_points.size(); ++i) {
        accumulator.Add(elevations[i]);
        ascents[i] = accumulator.ascent;
        descents[i] = accumulator.descent;
    }
    SetComputed(Q::Ascent);
    SetComputed(Q::Descent);
}

// Simplifies the elevation profile to a set of kept points, joins them by straight lines and reads
// each row's elevation and gradient off the line at its distance. With kept points at 0 m and 1000
// m and elevations 100 and 150, the slope is 0.05: a row at 400 m gets elevation 120 and gradient
// 5 percent. A median over three rows then evens out single outliers in the gradient.
void WayStatistics::ComputeProfile()
{
    Compute(Q::Distance);
    Compute(Q::Elevation);
    const std::vector<double>& distances = Column(Q::Distance);
    const std::vector<double>& elevations = Column(Q::Elevation);
    std::vector<double>& profile = Column(Q::ProfileElevation);
    std::vector<double>& gradients = Column(Q::Gradient);
    const std::size_t n = m_points.size();
    m_minGradient = NoValue;
    m_maxGradient = NoValue;
    // The range of the elevations sizes the tolerance; rows without an
    // elevation have no part in it (their marker is a number near 0).
    double lowest = 0.0;
    double highest = 0.0;
    bool any = false;
    for (std::size_t i = 0; i < n; ++i) {
        const double elevation = elevations[i];
        profile[i] = elevation;
        gradients[i] = NoValue;
        if (!HasValue(elevation))
            continue;
        lowest = any ? std::min(lowest, elevation) : elevation;
        highest = any ? std::max(highest, elevation) : elevation;
        any = true;
    }
    // Marked before the early returns below: such a way keeps the plain elevations as its profile,
    // has no gradients and is not tried again at each request.
    SetComputed(Q::ProfileElevation);
    SetComputed(Q::Gradient);
    if (n < 2)
        return;

    // Up to a range of 120 m the tolerance stays at 4 m; a range of 300 m gives 300 / 30 = 10 m.
    const double tolerance = std::max(MinProfileTolerance, (highest - lowest) / ProfileToleranceDivisor);
    const ConstSeriesColumn distance(distances.data(), sizeof(double));
    const ConstSeriesColumn elevation(elevations.data(), sizeof(double));
    std::vector<double> kx;
    std::vector<double> ky;
    const double none = NoValue;
    SimplifyProfile(distance, elevation, n, &none, tolerance, kx, ky);
    if (kx.size() < 2)
        return;
    // The linear interpolation through the kept points needs distinct, rising
    // distances; otherwise the way has no gradient.
    for (std::size_t k = 1; k < kx.size(); ++k) {
        // The negated comparison also catches a distance that is not a number; equal distances
        // would make the slope below a division by zero.
        if (!(kx[k] > kx[k - 1]) || !std::isfinite(kx[k]) || !std::isfinite(ky[k]))
            return;
    }

    // Piece k covers kx[k] < x ≤ kx[k+1]; the end pieces extend beyond the ends.
    // The gradient column first takes the raw slopes, then each inner row the
    // median of its own and its neighbours' raw slopes (kept aside as they go).
    std::size_t piece = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = distances[i];
        // Steps back when the current piece starts at or beyond this row. The search leaves out
        // both end points, so rows before or after them fall into an end piece. With kept
        // distances 0, 100, 200 and 300, a row at 100 belongs to piece 0.
        if (piece > 0 && !(kx[piece] < x))
            piece = static_cast<std::size_t>(std::lower_bound(kx.begin() + 1, kx.end() - 1, x) - kx.begin()) - 1;
        while (piece + 2 < kx.size() && x > kx[piece + 1])
            ++piece;
        const double slope = (ky[piece + 1] - ky[piece]) / (kx[piece + 1] - kx[piece]);
        profile[i] = ky[piece] + slope * (x - kx[piece]);
        gradients[i] = std::clamp(slope * 100.0, -GradientLimit, GradientLimit);
    }
    double previousRaw = gradients[0];
    for (std::size_t i = 0; i < n; ++i) {
        double& gradient = gradients[i];
        if (i > 0 && i + 1 < n) {
            const double raw = gradient;
            // The next row is still raw at this moment, while the previous one may already be
            // overwritten; that is why previousRaw is needed. Raw slopes 2, 40, 3 turn the 40 into
            // 3. The first and last row keep their raw slope.
            gradient = Median3(previousRaw, raw, gradients[i + 1]);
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
    std::vector<double>& values = Column(quantity);
    for (std::size_t i = 0; i < m_points.size(); ++i)
        values[i] = PointValue(i, quantity);
    SetComputed(quantity);
}

void WayStatistics::ComputeAverage(WayQuantity quantity, WayQuantity source)
{
    Compute(Q::Distance);
    Compute(source);
    if (!m_points.empty()) {
        std::vector<double>& values = Column(quantity);
        const std::vector<double>& sources = Column(source);
        const SeriesColumn out(values.data(), sizeof(double));
        const ConstSeriesColumn in(sources.data(), sizeof(double));
        const ConstSeriesColumn distance(Column(Q::Distance).data(), sizeof(double));
        // When the averaging returns false, the column becomes a copy of the source values, so it
        // can be marked as computed either way.
        if (!ResampleAndAverage(out, in, distance, m_points.size(), AverageMode::Resample, AveragingHalfWidth,
                                NoValue))
            values = sources;
    }
    SetComputed(quantity);
}

// Returns the row nearest to a distance along the way, or -1 for an empty table, a distance before
// the first row or one that is not a number. A distance beyond the end gives the last row. Halfway
// between two rows the earlier one wins: for rows at 10 and 30 m, 20 gives the row at 10.
std::ptrdiff_t WayStatistics::FindRowByDistance(double metres)
{
    if (m_points.empty())
        return -1;
    Compute(Q::Distance);
    const std::vector<double>& distances = Column(Q::Distance);
    if (!(metres >= distances.front()))
        return -1;
    const auto last = static_cast<std::ptrdiff_t>(distances.size()) - 1;
    if (metres > distances.back())
        return last;
    auto it = std::lower_bound(distances.begin(), distances.end(), metres);
    const auto upper = static_cast<std::ptrdiff_t>(it - distances.begin());
    if (upper == 0)
        return 0;
    const std::ptrdiff_t lower = upper - 1;
    const double below = metres - distances[static_cast<std::size_t>(lower)];
    const double above = distances[static_cast<std::size_t>(upper)] - metres;
    return below <= above ? lower : upper;
}

std::ptrdiff_t WayStatistics::FindRowOfPoint(const Waypoint* point) const
{
    if (point == nullptr)
        return -1;
    for (std::size_t i = 0; i < m_points.size(); ++i) {
        if (m_points[i].point == point)
            return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

// Interpolates the time linearly between the two rows around the distance: with 20 s at 100 m and
// 40 s at 150 m, 125 m gives 30 s. An empty table gives -1, while a distance outside the way or a
// missing time gives NoValue.
double WayStatistics::GetElapsedTimeAtDistance(double metres)
{
    if (m_points.empty())
        return -1.0;
    Compute(Q::Distance);
    const std::vector<double>& distances = Column(Q::Distance);
    const std::int64_t first = Time(0);
    if (first == 0 || !(metres >= 0.0) || metres > distances.back())
        return NoValue;
    auto it = std::lower_bound(distances.begin(), distances.end(), metres);
    if (it == distances.end())
        return NoValue;
    const auto upperRow = static_cast<std::size_t>(it - distances.begin());
    const std::int64_t upper = Time(upperRow);
    const double upperDistance = *it;
    if (upperDistance == metres)
        return upper != 0 ? static_cast<double>(upper - first) : NoValue;
    if (upperRow == 0)
        return NoValue;
    const std::int64_t lower = Time(upperRow - 1);
    if (lower == 0 || upper == 0)
        return NoValue;
    // The search found the first row at or beyond metres and equality is handled above, so the
    // lower distance is less than metres and the divisor is above 0.
    const double lowerDistance = distances[upperRow - 1];
    const double lowerTime = static_cast<double>(lower - first);
    const double upperTime = static_cast<double>(upper - first);
    return lowerTime + (upperTime - lowerTime) * (metres - lowerDistance) / (upperDistance - lowerDistance);
}

// Uses the list and index the caller already has to go straight to the row. In a track whose first
// segment has 5 points, index 2 of the second segment is row 5 + 2 = 7.
std::ptrdiff_t WayStatistics::FindRowOfPoint(const Waypoint* point, const MetaItem& list, std::size_t index) const
{
    if (point == nullptr)
        return -1;
    std::size_t row = m_points.size();
    if (list.IsEqual(*this)) {
        row = index;
    } else if (const Track* track = GetTrack(); track != nullptr && list.kind == MetaItemKind::TrackSegment &&
                                                list.parent == track) {
        // The rows hold the segments one after the other.
        for (std::size_t s = 0; s < track->size(); ++s) {
            if ((*track)[s] != list.GetTrackSegment())
                continue;
            const auto before = [](const RowPoint& r, std::size_t segment) { return r.segment < segment; };
            const auto first = std::lower_bound(m_points.begin(), m_points.end(), s, before);
            row = static_cast<std::size_t>(first - m_points.begin()) + index;
            break;
        }
    }
    // The guess counts only if the row really holds this point; the item may have changed since
    // the rows were built, and then the full search decides.
    if (row < m_points.size() && m_points[row].point == point)
        return static_cast<std::ptrdiff_t>(row);
    return FindRowOfPoint(point);
}

// Leads from a row back to the list that holds its point and the index in it, the reverse of
// FindRowOfPoint. For a track this list is the segment, with the track as its parent.
bool WayStatistics::GetPointItem(std::size_t row, MetaItem& item, std::size_t& index) const
{
    if (row >= m_points.size())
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
        const auto segment = static_cast<std::size_t>(m_points[row].segment);
        // The track may have lost segments since Build, so the stored number is checked before it
        // is used.
        if (track == nullptr || segment >= track->size())
            return false;
        item = MetaItem::TrackSegment((*track)[segment], track);
        index = static_cast<std::size_t>(m_points[row].index);
        return true;
    }
    default:
        return false;
    }
}
