#pragma once

#include "geo/base/Geodesy.h"
#include "geo/model/MetaItem.h"
#include "geo/model/Waypoint.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

// The quantities of a way statistics row. The diagrams use the value 26 for
// the time of day, which the table does not compute.
enum class WayQuantity : int {
    LegDistance = 0,       // m, from the previous point (0 at the first row)
    Distance = 1,          // m, cumulative
    ElapsedTime = 2,       // s since the first point
    Speed = 3,             // m/s, of the leg into the point
    AverageSpeed = 4,      // m/s from the start
    AverageSpeed100m = 5,  // m/s over a trailing window of 100 m
    AverageSpeed1km = 6,   // 1000 m
    AverageSpeed100yd = 7, // 91.44 m
    AverageSpeed1mi = 8,   // 1609.344 m
    SplitSpeed100m = 9,    // m/s of the split of 100 m
    SplitSpeed1km = 10,
    SplitSpeed100yd = 11,
    SplitSpeed1mi = 12,
    AutosplitSpeed = 13,   // m/s, average of the current segment
    Course = 14,           // degrees from the previous point (0 at the first row)
    Ascent = 15,           // m, cumulative
    Descent = 16,          // m, cumulative, negative
    Elevation = 17,        // m, smoothed when a radius is set
    ProfileElevation = 18, // m, of the simplified profile
    Gradient = 19,         // % of the simplified profile
    HeartRate = 20,        // bpm
    AverageHeartRate = 21, // bpm averaged over distance
    Power = 22,            // W
    AveragePower = 23,     // W averaged over distance
    Cadence = 24,          // rpm (0 is a value)
    Temperature = 25,      // °C
};

inline constexpr std::size_t WayQuantityCount = 26;

class WayStatistics;

// One row of the table, read from it: the point and its values. Values that
// cannot be given, and those not computed, read as NoValue.
class WayStatisticsRow {
public:
    Waypoint* point = nullptr; // not owned
    std::uint64_t segment = 0; // segment index within a track, else 0
    std::uint64_t index = 0;   // index of the point within its segment or list

    WayStatisticsRow(const WayStatistics& table, std::size_t row);
    double operator[](WayQuantity q) const;

private:
    const WayStatistics* m_table;
    std::size_t m_row;
};

// The rows of a table, as a range (valid while the table is not rebuilt).
class WayStatisticsRows {
public:
    class Iterator {
    public:
        Iterator(const WayStatistics& table, std::size_t row) : m_table(&table), m_row(row) {}
        WayStatisticsRow operator*() const { return WayStatisticsRow(*m_table, m_row); }
        Iterator& operator++()
        {
            ++m_row;
            return *this;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.m_row == b.m_row; }

    private:
        const WayStatistics* m_table;
        std::size_t m_row;
    };

    explicit WayStatisticsRows(const WayStatistics& table) : m_table(table) {}
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    WayStatisticsRow operator[](std::size_t row) const { return WayStatisticsRow(m_table, row); }
    WayStatisticsRow back() const { return WayStatisticsRow(m_table, size() - 1); }
    Iterator begin() const { return Iterator(m_table, 0); }
    Iterator end() const { return Iterator(m_table, size()); }

private:
    const WayStatistics& m_table;
};

// Leg distance (m), cumulative distance (m) and course (degrees) of a row of
// positions, as the table computes them.
struct WayLegColumns {
    std::vector<double> legs;
    std::vector<double> distances;
    std::vector<double> courses;
};

// Computes the leg columns of the positions (longitude then latitude per
// point). With stop set and found true on the way (checked every few
// thousand legs) it gives up and answers false.
bool ComputeLegColumns(const std::vector<double>& lonLat, GeodesyMethod method, WayLegColumns& out,
                       const std::atomic<bool>* stop = nullptr);

// A per-point table of one way (waypoint list, route, track segment or whole
// track) whose quantities are computed on demand: each once, together with
// what it depends on, and kept until the options change or the table is
// rebuilt. The rows refer to the points; the table becomes invalid when the
// way changes. Each quantity is a column of its own, made when it is first
// computed: a table of a long track takes memory only for what is shown.
class WayStatistics : public MetaItem {
public:
    WayStatistics();

    // Forgets the way, the rows and everything computed.
    void Reset();

    // A table of the way with one row per point (a track: every segment's
    // points in order). Any other kind of item gives an empty table.
    // joinSegments: a track's legs between segments get speeds.
    // ascentThreshold: the hysteresis of ascent and descent, metres.
    // smoothingRadius: elevations are smoothed within it; 0 = not smoothed.
    // Returns the number of rows.
    std::size_t Build(const MetaItem& item, GeodesyMethod method, bool joinSegments, double ascentThreshold,
                      double smoothingRadius);

    // Stores the options and forgets everything computed. Returns the number of rows.
    std::size_t SetOptions(GeodesyMethod method, bool joinSegments, double ascentThreshold, double smoothingRadius);

    // Computes the quantity and what it depends on, unless done already.
    // Values outside the table's quantities are ignored.
    void Compute(WayQuantity quantity);
    void ComputeList(std::initializer_list<WayQuantity> quantities);
    bool IsComputed(WayQuantity quantity) const;

    // Names what the table holds: a new value with every Build, SetOptions
    // and Reset (so with every change that makes computed values stale).
    std::uint64_t GetSerial() const { return m_serial; }
    // Longitude and latitude of every row, for computing the legs elsewhere.
    std::vector<double> CopyPositions() const;
    // Takes leg distance, distance and course that ComputeLegColumns made
    // from CopyPositions of the table when it had this serial. False (and
    // nothing changed) for another serial, another size or legs already computed.
    bool AdoptLegColumns(std::uint64_t serial, WayLegColumns&& columns);

    // A copy of the table for computing the quantities on another thread:
    // the rows, the options, the serial, what is computed so far and the
    // values of the points those quantities are made of. The copy never
    // reads a point, so the way may change or go while it computes; its rows'
    // point pointers must not be followed.
    WayStatistics Detach(std::initializer_list<WayQuantity> quantities) const;
    WayStatistics Detach(const std::vector<WayQuantity>& quantities) const;
    // The same in steps, for a long way: DetachRows makes the copy without
    // rows, CopyPointValues appends count rows with their points' values
    // from the row given (where the last step ended) and returns the row
    // after them (the row count when all are copied). The copy is whole, and
    // may compute, when that is the row count. The table must not change in
    // between.
    WayStatistics DetachRows(const std::vector<WayQuantity>& quantities) const;
    std::size_t CopyPointValues(WayStatistics& copy, std::size_t from, std::size_t count) const;
    // Whether ready holds for the room, made by DetachRows, that copying
    // count rows from the row given writes into this copy: asked once for
    // each list the rows and values go to, with its bytes, and false at
    // the first list it does not hold for (true beyond the room made).
    bool IsStepRoomReady(std::size_t from, std::size_t count,
                         const std::function<bool(const void* at, std::size_t bytes)>& ready) const;
    // A detached copy gives back the values of its points that no quantity
    // of the list still to compute is made of: the positions once the legs
    // are computed (nothing else reads them), the other values when no
    // quantity left needs them. Only those quantities may be computed after.
    void ReleaseValuesNotNeededFor(const std::vector<WayQuantity>& quantities);
    // Takes what a detached copy of this table computed beyond this table.
    // False (and nothing changed) when the table has changed since it was
    // detached (another serial or size).
    bool AdoptComputed(WayStatistics&& detached);
    // A detached copy gives up computing its distances when the flag is set
    // (the values it then holds are not to be used).
    void SetStopFlag(const std::atomic<bool>* stop) { m_stop = stop; }

    WayStatisticsRows GetRows() const { return WayStatisticsRows(*this); }
    std::size_t GetRowCount() const { return m_points.size(); }
    // What a row takes before any quantity is computed.
    static constexpr std::size_t BytesPerRow() { return sizeof(RowPoint); }
    // The value; NoValue where the quantity has none or is not computed.
    double GetValue(std::size_t row, WayQuantity quantity) const
    {
        const std::vector<double>& column = m_columns[static_cast<std::size_t>(quantity)];
        return column.empty() ? NoValue : column[row];
    }

    // The row nearest to the distance along the way (the lower one on a tie);
    // -1 with no rows or before the start, the last row beyond the end.
    std::ptrdiff_t FindRowByDistance(double metres);
    // The first row of the point; -1 when absent or null.
    std::ptrdiff_t FindRowOfPoint(const Waypoint* point) const;
    // The same, looked up first where the point stands at that index of the
    // list or segment (as a hint names it), then among all rows.
    std::ptrdiff_t FindRowOfPoint(const Waypoint* point, const MetaItem& list, std::size_t index) const;
    // Seconds since the first point at that distance, interpolated between the
    // rows around it; -1 with no rows; NoValue when the times do not tell it
    // or the distance lies outside the way.
    double GetElapsedTimeAtDistance(double metres);
    // The list or segment that holds the row's point, and the point's index there.
    bool GetPointItem(std::size_t row, MetaItem& item, std::size_t& index) const;

    // Lowest and highest gradient in percent; NoValue until the gradient has
    // been computed, and when it has no value.
    double GetMinGradient() const { return m_minGradient; }
    double GetMaxGradient() const { return m_maxGradient; }

    GeodesyMethod GetMethod() const { return m_method; }
    bool GetJoinSegments() const { return m_joinSegments != 0; }
    double GetAscentThreshold() const { return m_ascentThreshold; }
    double GetSmoothingRadius() const { return m_smoothingRadius; }

private:
    // The point values the quantities not yet computed are made of.
    unsigned FieldsToCompute(const std::vector<WayQuantity>& quantities) const;
    friend class WayStatisticsRow;

    struct RowPoint {
        Waypoint* point;
        std::uint32_t segment;
        std::uint32_t index;
    };

    // The values of the points, copied for a detached table: a column is
    // filled when a quantity to compute needs it (PointField bits).
    struct PointValues {
        unsigned fields = 0;
        std::vector<double> lonLat; // longitude then latitude per row
        std::vector<double> elevations;
        std::vector<std::int64_t> times;
        std::vector<std::int16_t> heartRates;
        std::vector<std::int16_t> cadences;
        std::vector<std::int16_t> powers;
        std::vector<double> temperatures;
    };

    // What the computations read of a row's point.
    double Elevation(std::size_t row) const
    {
        return m_detached ? m_values.elevations[row] : m_points[row].point->elevation;
    }
    std::int64_t Time(std::size_t row) const { return m_detached ? m_values.times[row] : m_points[row].point->time; }
    bool HasTime(std::size_t row) const { return Time(row) != 0; }
    double PointValue(std::size_t row, WayQuantity quantity) const;

    // The quantity's column, made (all NoValue) when it has none yet.
    std::vector<double>& Column(WayQuantity quantity);

    void ComputeDistanceAndCourse();
    void ComputeElapsedTime();
    void ComputeSpeed();
    void ComputeTrailingSpeed(WayQuantity quantity, double window);
    void ComputeSplitSpeed(WayQuantity quantity, double split);
    void ComputeAutosplitSpeed();
    void ComputeElevation();
    void ComputeAscentDescent();
    void ComputeProfile();
    void ComputePointValues(WayQuantity quantity);
    void ComputeAverage(WayQuantity quantity, WayQuantity source);

    double LegTime(std::size_t row) const;
    void SetComputed(WayQuantity quantity) { m_computed[static_cast<std::size_t>(quantity)] = 1; }

    void NewSerial();

    std::uint64_t m_serial = 0;
    bool m_detached = false;
    PointValues m_values;
    const std::atomic<bool>* m_stop = nullptr;
    GeodesyMethod m_method = GeodesyMethod::Ellipsoid;
    std::uint8_t m_joinSegments = 0;
    double m_ascentThreshold = 0.0;
    double m_smoothingRadius = 0.0;
    std::vector<RowPoint> m_points;
    std::array<std::vector<double>, WayQuantityCount> m_columns;
    std::array<std::uint8_t, WayQuantityCount> m_computed{};
    double m_minGradient = NoValue;
    double m_maxGradient = NoValue;
};

inline WayStatisticsRow::WayStatisticsRow(const WayStatistics& table, std::size_t row)
    : point(table.m_points[row].point), segment(table.m_points[row].segment), index(table.m_points[row].index),
      m_table(&table), m_row(row)
{
}

inline double WayStatisticsRow::operator[](WayQuantity q) const { return m_table->GetValue(m_row, q); }

inline std::size_t WayStatisticsRows::size() const { return m_table.GetRowCount(); }
