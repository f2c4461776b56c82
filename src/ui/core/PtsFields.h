#pragma once

// The cells of the points list without any toolkit: the 46 fields a column
// can show (metric and imperial), the per-point way statistics of the listed
// item and the one formatter that writes a cell's text.
//
// Library: kv::ui_core (plain C++).

#include "geo/base/Geodesy.h"
#include "geo/model/MetaItem.h"
#include "geo/calc/WayStatistics.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// How a field's text is made.
enum class PtsFieldFormatter : int {
    None = 0,    // no text
    Number,      // row number (with segment and index in a track of several segments)
    Name,
    Comment,     // on one line
    Latitude,
    Longitude,
    Quantity,    // a way statistics value times the factor, with the decimals
    Time,        // the point's local time
    Elapsed,     // seconds since the first point as a duration
    Pace,        // factor / speed as a duration
    Temperature, // degrees Celsius; a factor of 0 converts to Fahrenheit
};

class PtsCells {
public:
    static constexpr int FieldCount = 46;
    static constexpr int NoQuantity = 26;

    PtsCells() = default;
    PtsCells(const PtsCells&) = delete;
    PtsCells& operator=(const PtsCells&) = delete;
    // Stops the leg thread and waits for it.
    ~PtsCells();

    // One column a user may choose.
    struct PointField {
        const wchar_t* id;        // the name stored in the profile
        const wchar_t* title;     // column title
        int decimals;             // of the value; -1 = the value is not printed as a number
        int quantity;             // WayQuantity that supplies the value; 26 = the point itself
        double factor;
        bool showForWaypoints;    // false: empty in the waypoint list
        PtsFieldFormatter formatter;
    };

    // The 46 fields, in id order; imperial titles, factors and quantities with the flag.
    static const PointField* GetFieldTable(bool imperial);
    // The 46 ids, in order (both tables share them).
    static const wchar_t* const* GetFieldIds();
    // "NO", "NAME", "CMNT", "LAT", "LON", "ELEV", "DIST_TOTAL", "ASC_TOTAL", "ELAPSED".
    static constexpr std::array<int, 9> DefaultLayout{0, 1, 2, 3, 4, 5, 7, 8, 13};
    static constexpr int DefaultWidth = 100;

    // Lists the item's points (a waypoint list, route, segment or whole track;
    // anything else lists nothing). Returns the row count.
    //
    // The table of the way listed before is kept: listing that way again with
    // the same options takes it back with everything computed in it, so
    // going back and forth between two ways sums each way's legs once. The
    // owner must drop it (ForgetKept) on every change of the project, since
    // its rows refer to the points. Listing the same item again builds anew.
    std::size_t Build(const MetaItem& item, GeodesyMethod method, bool joinSegments, double ascentThreshold);
    void ForgetKept();
    bool HasKept() const { return m_hasKept; }
    // New options; forgets every computed value.
    void SetOptions(GeodesyMethod method, bool joinSegments, double ascentThreshold);

    void SetImperial(bool imperial) { m_imperial = imperial; }
    bool IsImperial() const { return m_imperial; }
    const PointField* GetActiveTable() const { return GetFieldTable(m_imperial); }
    void SetCoordinateFormats(const std::wstring& latitude, const std::wstring& longitude)
    {
        m_latFormat = latitude;
        m_lonFormat = longitude;
    }

    // True while the project's waypoint list is listed: the way statistics
    // fields stay empty.
    bool IsWaypointList() const { return m_waypointList; }
    std::size_t GetRowCount() const { return m_statistics.GetRowCount(); }
    WayStatistics& GetStatistics() { return m_statistics; }
    const WayStatistics& GetStatistics() const { return m_statistics; }

    // Writes the text of the field for the row into the buffer (always
    // terminated when the capacity is not 0, cut to capacity - 1 characters)
    // and returns its length; 0 for an empty cell, a row outside the table or
    // a field id of 46 or more. Numbers are written in the "C" format; cells
    // never show "nan" or "inf".
    int FormatField(wchar_t* buffer, std::size_t capacity, std::size_t row, int fieldId);
    std::wstring FormatField(std::size_t row, int fieldId);

    // The symbol of the row's point; -1 for none or a row outside the table.
    int GetSymbol(std::size_t row) const;

    // Once a notifier is set, the distances and courses of a listed way of
    // BackgroundLegMinimum points or more, with its elapsed times,
    // elevations, ascents and descents, are computed on a thread of their
    // own when a cell first needs one of them: such cells stay empty
    // meanwhile. The notifier is called on that thread when the values are
    // ready; the owner then calls TakeArrivedLegs on its own thread (true:
    // cells changed). Results for a table that has changed since are dropped.
    static constexpr std::size_t BackgroundLegMinimum = 20'000;
    void SetLegsNotifier(std::function<void()> notify);
    bool TakeArrivedLegs();
    bool AreLegsPending() const;
    // Stops computing (nothing more is notified) and waits for the thread.
    void StopLegs();

    // The thread computes from a copy of the points' values. Without a
    // requester the copy is made at once; with one it is made
    // CopyStepRows points at a time: the requester is called when a step is
    // wanted, and the owner then calls CopyStep once, at its next turn.
    // The owner drops a copy under way (DropCopy) on every change that may
    // change or remove points; the next cell that needs the values starts
    // it anew. A table built anew or given new options drops it as well.
    // A step's columns are fresh memory, whose page faults cost the window's
    // thread some 7 ms a megabyte on a busy virtual machine: a step of this
    // size writes under 2 MB, and the prefault thread gets ahead of the
    // steps that follow.
    static constexpr std::size_t CopyStepRows = 32'768;
    void SetStepRequester(std::function<void()> request) { m_stepRequest = std::move(request); }
    // Copies the next step; false when no copy was under way.
    bool CopyStep();
    // Whether the next step's room is faulted in (or needs no waiting): the
    // copy's lists are fresh blocks that the prefault thread faults in
    // while the owner's thread waits for its events, rather than the step.
    bool IsNextStepReady() const;
    void DropCopy();

private:
    // True while the legs the quantity needs are summed on the leg thread
    // (started here when none runs for the table yet).
    bool LegsOnTheirWay(WayQuantity quantity);
    void StartLegThread();
    // What the thread computes.
    static const std::vector<WayQuantity>& BackgroundQuantities();

    std::function<void()> m_legsNotify;
    std::function<void()> m_stepRequest;
    WayStatistics m_copy;       // being filled on the owner's thread
    bool m_copying = false;
    std::size_t m_copied = 0;
    std::thread m_legThread;
    std::atomic<bool> m_legStop{false};
    std::uint64_t m_legSerial = 0; // the table the thread works for; 0: none
    mutable std::mutex m_legMutex;
    bool m_legsReady = false; // under the mutex, with m_arrived
    WayStatistics m_arrived;

    WayStatistics m_statistics;
    WayStatistics m_kept;
    bool m_hasKept = false;
    bool m_waypointList = false;
    bool m_imperial = false;
    std::wstring m_latFormat = L"%+.6c";
    std::wstring m_lonFormat = L"%+.6c";
};
