/*
 * Writes the text of the points list's cells and decides on which thread the values behind them
 * are computed. FormatField looks up the field, computes its quantity when first needed and
 * formats it. For a long way LegsOnTheirWay starts a copy instead, CopyStep fills it, the leg
 * thread computes from it, and TakeArrivedLegs brings the results back on the owner's thread.
 * m_legSerial names the table this work is for, so results for a changed table are not adopted.
 * The mutex covers only m_legsReady and m_arrived; the other members rely on the owner's thread
 * and on the joins.
 */
#include "ui/core/PtsFields.h"

#include "geo/base/TextHelpers.h"
#include "controls/core/TimeText.h"
#include "geo/calc/CoordinateText.h"
#include "geo/base/NumberText.h"
#include "geo/model/Track.h"
#include "platform/memory/PrefaultQueue.h"
#include "platform/core/ThreadPriority.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using F = PtsFieldFormatter;

// The speed and pace groups: seven groups of four fields each.
struct SpeedGroup {
    const wchar_t* id;
    const wchar_t* metricTitle;
    const wchar_t* imperialTitle;
    // Averages and splits over yards or miles are quantities of their own, not metric values times
    // a factor, so each table names its own.
    WayQuantity metric;
    WayQuantity imperial;
};

// The order fixes the field ids: group g and member m, both from 0, become field 18 + 4g + m, so
// SPLIT1_PACE_1 is 18 + 16 + 2 = 36.
constexpr SpeedGroup SpeedGroups[] = {
    {L"CUR", L"Cur.", L"Cur.", WayQuantity::Speed, WayQuantity::Speed},
    {L"AVR1", L"Avr.", L"Avr.", WayQuantity::AverageSpeed, WayQuantity::AverageSpeed},
    {L"AVR2", L"Avr. 100m", L"Avr. 100yd", WayQuantity::AverageSpeed100m, WayQuantity::AverageSpeed100yd},
    {L"AVR3", L"Avr. 1km", L"Avr. 1mi", WayQuantity::AverageSpeed1km, WayQuantity::AverageSpeed1mi},
    {L"SPLIT1", L"Split 100m", L"Split 100yd", WayQuantity::SplitSpeed100m, WayQuantity::SplitSpeed100yd},
    {L"SPLIT2", L"Split 1km", L"Split 1mi", WayQuantity::SplitSpeed1km, WayQuantity::SplitSpeed1mi},
    {L"AUTOSPLIT", L"Autosplit", L"Autosplit", WayQuantity::AutosplitSpeed, WayQuantity::AutosplitSpeed},
};

// Members of a group, in order: speed in the first and the second unit, pace
// per the first and the second distance.
struct GroupMember {
    const wchar_t* id;
    const wchar_t* metricTitle;
    const wchar_t* imperialTitle;
    // Multiplies a speed, but is divided by the speed for a pace: at 5 m/s, 3.6 gives 18 km/h and
    // 1000 gives 200 seconds per km.
    double metricFactor;
    double imperialFactor;
    bool pace;
};

constexpr GroupMember GroupMembers[] = {
    {L"_SPEED_1", L" Speed [m/s]", L" Speed [yd/s]", 1.0, 1.0936132983377078, false},
    {L"_SPEED_2", L" Speed [km/h]", L" Speed [mi/h]", 3.6, 2.2369362920544025, false},
    {L"_PACE_1", L" Pace [/100m]", L" Pace [/100yd]", 100.0, 91.44, true},
    {L"_PACE_2", L" Pace [/km]", L" Pace [/mi]", 1000.0, 1609.3439999999998, true},
};

constexpr double FeetPerMetre = 3.2808398950131235;
constexpr double MilesPerMetre = 0.000621371192237334;
constexpr int Point = PtsCells::NoQuantity;

int Q(WayQuantity quantity)
{
    return static_cast<int>(quantity);
}

// Both tables with the texts they point into; made once.
struct FieldTables {
    // Both tables hold c_str() pointers into these strings. The vector must not reallocate or
    // change once they are taken, since a short string may keep its characters inside the object
    // that would move.
    std::vector<std::wstring> texts; // ids and titles of the speed groups
    std::array<PtsCells::PointField, PtsCells::FieldCount> metric{};
    std::array<PtsCells::PointField, PtsCells::FieldCount> imperial{};
    std::array<const wchar_t*, PtsCells::FieldCount> ids{};

    FieldTables()
    {
        using P = PtsCells::PointField;
        // The place in this array is the field id, on which DefaultLayout and the imperial changes
        // below rely. A factor turns the computed value into the shown one: 12345.6 m times 0.001
        // with 3 decimals shows 12.346.
        const P fixedMetric[18] = {
            {L"NO", L"No.", -1, Point, 1.0, true, F::Number},
            {L"NAME", L"Name", -1, Point, 1.0, true, F::Name},
            {L"CMNT", L"Comment", -1, Point, 1.0, true, F::Comment},
            {L"LAT", L"Latitude", -1, Point, 1.0, true, F::Latitude},
            {L"LON", L"Longitude", -1, Point, 1.0, true, F::Longitude},
            {L"ELEV", L"Elevation [m]", 1, Q(WayQuantity::Elevation), 1.0, true, F::Quantity},
            {L"DIST_DELTA", L"Delta [km]", 3, Q(WayQuantity::LegDistance), 0.001, false, F::Quantity},
            {L"DIST_TOTAL", L"Total [km]", 3, Q(WayQuantity::Distance), 0.001, false, F::Quantity},
            {L"ASC_TOTAL", L"Ascent [m]", 0, Q(WayQuantity::Ascent), 1.0, false, F::Quantity},
            {L"DSC_TOTAL", L"Descent [m]", 0, Q(WayQuantity::Descent), 1.0, false, F::Quantity},
            {L"GRADIENT", L"Gradient [%]", 1, Q(WayQuantity::Gradient), 1.0, false, F::Quantity},
            {L"COURSE", L"Course", 1, Q(WayQuantity::Course), 1.0, false, F::Quantity},
            {L"TIME", L"Daytime", -1, Point, 1.0, true, F::Time},
            {L"ELAPSED", L"Elapsed", -1, Q(WayQuantity::ElapsedTime), 1.0, false, F::Elapsed},
            {L"BPM", L"Heart [bpm]", 0, Q(WayQuantity::HeartRate), 1.0, true, F::Quantity},
            {L"RPM", L"CAD [rpm]", 0, Q(WayQuantity::Cadence), 1.0, true, F::Quantity},
            {L"WATT", L"Power [W]", 0, Q(WayQuantity::Power), 1.0, true, F::Quantity},
            {L"TEMP", L"Temperature [°C]", 0, Q(WayQuantity::Temperature), 1.0, true, F::Temperature},
        };
        // Imperial starts as a full copy, so only the fields whose unit differs are changed
        // afterwards; course, heart rate and the like stay the same.
        for (int i = 0; i < 18; ++i) {
            metric[i] = fixedMetric[i];
            imperial[i] = fixedMetric[i];
        }
        imperial[5].title = L"Elevation [ft]";
        imperial[5].factor = FeetPerMetre;
        imperial[6].title = L"Delta [mi]";
        imperial[6].factor = MilesPerMetre;
        imperial[7].title = L"Total [mi]";
        imperial[7].factor = MilesPerMetre;
        imperial[8].title = L"Ascent [ft]";
        imperial[8].factor = FeetPerMetre;
        imperial[9].title = L"Descent [ft]";
        imperial[9].factor = FeetPerMetre;
        imperial[17].title = L"Temperature [°F]";
        imperial[17].decimals = 1;
        // Fahrenheit needs an offset that a factor cannot express, so 0 serves as the mark that
        // FormatField tests for.
        imperial[17].factor = 0.0;

        // Ids and titles first, so that the pointers below stay put.
        texts.reserve(std::size(SpeedGroups) * std::size(GroupMembers) * 3);
        for (const SpeedGroup& group : SpeedGroups) {
            for (const GroupMember& member : GroupMembers) {
                texts.push_back(std::wstring(group.id) + member.id);
                texts.push_back(std::wstring(group.metricTitle) + member.metricTitle);
                texts.push_back(std::wstring(group.imperialTitle) + member.imperialTitle);
            }
        }
        // The 18 fixed fields plus 7 groups of 4 fill exactly the 46 of FieldCount; another group
        // or member would write past the arrays unless FieldCount grows too.
        int field = 18;
        // Steps by 3 through the id, metric title and imperial title, in the order the loop above
        // pushed them.
        std::size_t text = 0;
        for (const SpeedGroup& group : SpeedGroups) {
            for (const GroupMember& member : GroupMembers) {
                const F formatter = member.pace ? F::Pace : F::Quantity;
                const int decimals = member.pace ? -1 : 1;
                metric[field] = {texts[text].c_str(), texts[text + 1].c_str(), decimals, Q(group.metric),
                                 member.metricFactor, false, formatter};
                imperial[field] = {texts[text].c_str(), texts[text + 2].c_str(), decimals, Q(group.imperial),
                                   member.imperialFactor, false, formatter};
                ++field;
                text += 3;
            }
        }
        for (int i = 0; i < PtsCells::FieldCount; ++i)
            ids[i] = metric[i].id;
    }
};

const FieldTables& Tables()
{
    // Built on first use and never copied: the pointers in a copy would still refer to the texts
    // of the original.
    static const FieldTables tables;
    return tables;
}

// Copies the text, cut to the capacity; returns the length written.
int Put(wchar_t* buffer, std::size_t capacity, const std::wstring& text)
{
    if (capacity == 0)
        return 0;
    // One place is kept for the terminator: "12.50" with capacity 4 becomes "12." and returns 3.
    const std::size_t length = std::min(text.size(), capacity - 1);
    std::copy_n(text.data(), length, buffer);
    buffer[length] = L'\0';
    return static_cast<int>(length);
}

} // namespace

const PtsCells::PointField* PtsCells::GetFieldTable(bool imperial)
{
    return imperial ? Tables().imperial.data() : Tables().metric.data();
}

const wchar_t* const* PtsCells::GetFieldIds()
{
    return Tables().ids.data();
}

// Listing A, then B, then A again swaps A's table back with its computed values and keeps B's.
// Only one table is kept, so listing a third way C after B replaces A's with B's.
std::size_t PtsCells::Build(const MetaItem& item, GeodesyMethod method, bool joinSegments, double ascentThreshold)
{
    m_waypointList = item.kind == MetaItemKind::WaypointList;
    const bool listed = !item.IsNone() && m_statistics.IsEqual(item);
    if (m_hasKept && !listed && !item.IsNone() && m_kept.IsEqual(item) && m_kept.GetMethod() == method &&
        m_kept.GetJoinSegments() == joinSegments && m_kept.GetAscentThreshold() == ascentThreshold) {
        std::swap(m_statistics, m_kept);
        // The table swapped out may be an empty one, when nothing was listed before; that does not
        // count as kept.
        m_hasKept = !m_kept.IsNone();
        return m_statistics.GetRowCount();
    }
    // The old table moves to the kept place, and the one swapped in is overwritten by the Build
    // below. Listing the same item again skips this and leaves the kept table alone.
    if (!listed && !m_statistics.IsNone()) {
        std::swap(m_statistics, m_kept);
        m_hasKept = true;
    }
    return m_statistics.Build(item, method, joinSegments, ascentThreshold, 0.0);
}

PtsCells::~PtsCells()
{
    // The thread uses members of this object, and destroying a std::thread that is still joinable
    // ends the program.
    StopLegs();
}

void PtsCells::SetLegsNotifier(std::function<void()> notify)
{
    // The leg thread calls m_legsNotify without a lock, so it must have ended before the function
    // is replaced.
    StopLegs();
    m_legsNotify = std::move(notify);
}

// Also discards a copy under way and results that have arrived but were not taken. It must not be
// called from the notifier, which runs on the leg thread: a thread cannot join itself.
void PtsCells::StopLegs()
{
    m_legStop = true;
    if (m_legThread.joinable())
        m_legThread.join();
    // Cleared only after the join; earlier, the thread could miss the stop, and left set, it would
    // end the next thread at once.
    m_legStop = false;
    m_legSerial = 0;
    m_copying = false;
    m_copy = WayStatistics();
    std::lock_guard lock(m_legMutex);
    m_legsReady = false;
    m_arrived = WayStatistics();
}

// Acts only while the copy is being filled. Once the thread has started, m_copying is false and
// the thread goes on with values of its own.
void PtsCells::DropCopy()
{
    if (!m_copying)
        return;
    m_copying = false;
    m_copy = WayStatistics();
    m_legSerial = 0;
}

bool PtsCells::AreLegsPending() const
{
    // Covers the copying as well as the computing, as the serial is set when the copy starts.
    // Distance stands for the whole set of background quantities.
    return m_legSerial != 0 && m_legSerial == m_statistics.GetSerial() &&
           !m_statistics.IsComputed(WayQuantity::Distance);
}

bool PtsCells::TakeArrivedLegs()
{
    WayStatistics arrived;
    {
        std::lock_guard lock(m_legMutex);
        if (!m_legsReady)
            return false;
        m_legsReady = false;
        // Moved out under the lock, so that adopting the values and joining the thread happen
        // without it.
        arrived = std::move(m_arrived);
    }
    // This waits until the notifier has returned, so the notifier must not itself wait for the
    // owner's thread.
    if (m_legThread.joinable())
        m_legThread.join(); // it has delivered and ends now
    m_legSerial = 0;
    if (m_statistics.AdoptComputed(std::move(arrived)))
        return true;
    // The table may have gone to the kept place meanwhile: no cell shows it.
    // (A table of another serial takes nothing, so arrived is still whole.)
    if (m_hasKept)
        m_kept.AdoptComputed(std::move(arrived));
    return false;
}

// False tells the caller to compute the quantity itself. Speeds also wait here, although the
// thread does not compute them: once Distance has arrived they are computed on the owner's thread.
bool PtsCells::LegsOnTheirWay(WayQuantity quantity)
{
    switch (quantity) {
    case WayQuantity::HeartRate:
    case WayQuantity::Power:
    case WayQuantity::Cadence:
    case WayQuantity::Temperature:
        return false; // these need no legs
    default:
        break;
    }
    // Without a notifier nobody would fetch the results, so everything is then computed at once,
    // as it is for a way of fewer than 20,000 points.
    if (!m_legsNotify || m_statistics.IsComputed(WayQuantity::Distance) ||
        m_statistics.GetRowCount() < BackgroundLegMinimum)
        return false;
    if (m_legSerial == m_statistics.GetSerial())
        return true;
    StopLegs(); // it works for a table that has changed
    // Set after StopLegs, which resets it to 0. From here on further cells of the same table find
    // the work under way and start nothing.
    m_legSerial = m_statistics.GetSerial();
    m_copy = m_statistics.DetachRows(BackgroundQuantities());
    m_copied = 0;
    m_copying = true;
    if (m_stepRequest) {
        m_stepRequest();
        return true;
    }
    // Without a requester the whole copy is made within this call, and the last step starts the
    // thread.
    while (CopyStep()) {
    }
    return true;
}

const std::vector<WayQuantity>& PtsCells::BackgroundQuantities()
{
    // The thread computes in this order and releases values after each entry, so the order decides
    // how long each value stays in memory.
    static const std::vector<WayQuantity> quantities{WayQuantity::LegDistance, WayQuantity::Distance,
                                                     WayQuantity::Course,      WayQuantity::ElapsedTime,
                                                     WayQuantity::Elevation,   WayQuantity::Ascent,
                                                     WayQuantity::Descent};
    return quantities;
}

// Returns true only while steps remain. A way of 100,000 points takes four: up to 32,768, 65,536,
// 98,304 and 100,000; the fourth starts the thread and returns false.
bool PtsCells::CopyStep()
{
    if (!m_copying)
        return false;
    // Built anew or given other options since: the copy is of no use.
    if (m_legSerial != m_statistics.GetSerial() || m_copied != m_copy.GetRowCount()) {
        DropCopy();
        return false;
    }
    m_copied = m_statistics.CopyPointValues(m_copy, m_copied, CopyStepRows);
    if (m_copied < m_statistics.GetRowCount()) {
        if (m_stepRequest)
            m_stepRequest();
        return true;
    }
    // Cleared before the thread starts, so that a later DropCopy does not reset the serial of
    // running work.
    m_copying = false;
    StartLegThread();
    return false;
}

bool PtsCells::IsNextStepReady() const
{
    // With no copy under way the answer is true, so an owner that waits for it is not held up.
    return !m_copying || m_copy.IsStepRoomReady(m_copied, CopyStepRows, PrefaultQueue::IsFaultedIn);
}

void PtsCells::StartLegThread()
{
    // The thread owns the copy and leaves m_statistics alone, so the owner may go on using the
    // table. An earlier thread must have been joined, which LegsOnTheirWay does through StopLegs:
    // assigning to a joinable std::thread ends the program.
    m_legThread = std::thread([this, copy = std::move(m_copy)]() mutable {
        LowerThreadPriority();
        copy.SetStopFlag(&m_legStop);
        const std::vector<WayQuantity>& quantities = BackgroundQuantities();
        for (auto quantity = quantities.begin(); quantity != quantities.end(); ++quantity) {
            if (m_legStop.load(std::memory_order_relaxed))
                return;
            copy.Compute(*quantity);
            // A million points' positions are 16 MB: each value copied goes
            // as soon as what is left to compute no longer needs it.
            copy.ReleaseValuesNotNeededFor({quantity + 1, quantities.end()});
        }
        if (m_legStop.load(std::memory_order_relaxed))
            return; // what the copy holds now is not to be used
        // The flag is meant for this thread's work alone, so the results are handed over without
        // the pointer to it.
        copy.SetStopFlag(nullptr);
        {
            std::lock_guard lock(m_legMutex);
            m_arrived = std::move(copy);
            m_legsReady = true;
        }
        // Called after the lock is released and m_legsReady is set, so an owner that reacts at
        // once finds the results and is not blocked.
        m_legsNotify();
    });
    m_copy = WayStatistics();
}

void PtsCells::ForgetKept()
{
    m_kept = WayStatistics(); // its rows go with their memory
    // Build and TakeArrivedLegs use m_kept only while this is set.
    m_hasKept = false;
}

void PtsCells::SetOptions(GeodesyMethod method, bool joinSegments, double ascentThreshold)
{
    // A thread working with the old options is not stopped here; LegsOnTheirWay does so when it
    // finds another serial.
    m_statistics.SetOptions(method, joinSegments, ascentThreshold, 0.0);
}

int PtsCells::GetSymbol(std::size_t row) const
{
    if (row >= m_statistics.GetRowCount())
        return -1;
    // The row only refers to its point, so the listed points must still exist.
    return m_statistics.GetRows()[row].point->symbol;
}

std::wstring PtsCells::FormatField(std::size_t row, int fieldId)
{
    // Names and comments may be long; everything else is short.
    std::wstring text(4096, L'\0');
    // At most 4095 characters are written, as one place goes to the terminator; the resize cuts
    // the unused rest.
    text.resize(static_cast<std::size_t>(FormatField(text.data(), text.size(), row, fieldId)));
    return text;
}

int PtsCells::FormatField(wchar_t* buffer, std::size_t capacity, std::size_t row, int fieldId)
{
    if (capacity == 0)
        return 0;
    // Terminated first, so that each return of 0 below leaves an empty text and not what the
    // buffer held before.
    buffer[0] = L'\0';
    if (fieldId < 0 || fieldId >= FieldCount || row >= m_statistics.GetRowCount())
        return 0;
    const PointField& field = GetActiveTable()[fieldId];
    // Tested before a value is asked for, so a hidden field of the waypoint list starts no
    // computing.
    if (field.formatter == PtsFieldFormatter::None || (m_waypointList && !field.showForWaypoints))
        return 0;
    const WayStatisticsRow& data = m_statistics.GetRows()[row];
    const Waypoint& point = *data.point;

    // The row's value of the field's quantity; false for none.
    auto value = [&](double& out) {
        if (field.quantity < 0 || field.quantity >= static_cast<int>(WayQuantityCount))
            return false;
        const auto quantity = static_cast<WayQuantity>(field.quantity);
        // Must come before Compute, which would otherwise sum a long way on the caller's thread;
        // the cell stays empty until the results are taken.
        if (LegsOnTheirWay(quantity))
            return false;
        m_statistics.Compute(quantity);
        out = m_statistics.GetValue(row, quantity);
        return HasValue(out) && std::isfinite(out);
    };
    auto number = [&](double shown) {
        // Checked again although value() gives finite numbers, because multiplying by the factor
        // may overflow.
        if (!std::isfinite(shown))
            return 0;
        return Put(buffer, capacity, FormatFixed(shown, field.decimals < 0 ? 0 : field.decimals));
    };

    switch (field.formatter) {
    case PtsFieldFormatter::Number: {
        // Rows count from 0. In a track of two or more segments, row 12 with segment 1 and index 3
        // shows "12 [1,3]".
        std::wstring text = std::to_wstring(row);
        const Track* track = m_statistics.GetTrack();
        if (track != nullptr && track->size() >= 2)
            text += L" [" + std::to_wstring(data.segment) + L',' + std::to_wstring(data.index) + L']';
        return Put(buffer, capacity, text);
    }
    case PtsFieldFormatter::Name: return Put(buffer, capacity, point.name);
    case PtsFieldFormatter::Comment: {
        std::wstring text;
        FlattenLines(text, point.comment);
        return Put(buffer, capacity, text);
    }
    case PtsFieldFormatter::Latitude:
        return Put(buffer, capacity, FormatLatitude(point.lat, point.lon, m_latFormat));
    case PtsFieldFormatter::Longitude:
        return Put(buffer, capacity, FormatLongitude(point.lat, point.lon, m_lonFormat));
    case PtsFieldFormatter::Quantity: {
        double v = 0.0;
        return value(v) ? number(v * field.factor) : 0;
    }
    case PtsFieldFormatter::Temperature: {
        double v = 0.0;
        if (!value(v))
            return 0;
        // 20 degrees Celsius becomes 20 * 9 / 5 + 32 = 68.
        return number(field.factor == 0.0 ? v * 9.0 / 5.0 + 32.0 : v * field.factor);
    }
    case PtsFieldFormatter::Pace: {
        double speed = 0.0;
        // A speed of 0 has no pace, so the cell stays empty; a tiny speed whose quotient overflows
        // is caught below.
        if (!value(speed) || speed == 0.0)
            return 0;
        const double seconds = field.factor / speed;
        if (!std::isfinite(seconds))
            return 0;
        std::wstring text;
        FormatDuration(text, seconds, 1);
        return Put(buffer, capacity, text);
    }
    case PtsFieldFormatter::Elapsed: {
        double seconds = 0.0;
        if (!value(seconds))
            return 0;
        std::wstring text;
        FormatDuration(text, seconds, 1);
        return Put(buffer, capacity, text);
    }
    case PtsFieldFormatter::Time: {
        // A point without a time gives an empty cell, not the text of an unset time.
        if (!point.HasTime())
            return 0;
        std::wstring text;
        FormatLocalTime(text, point.time);
        return Put(buffer, capacity, text);
    }
    case PtsFieldFormatter::None: break;
    }
    return 0;
}
