/*
 * Computes the statistics of one project tree row, writes its cells and keeps the column layout in
 * the profile. ComputeProjectTreeRow collects names, point counts and summaries into a
 * ProjectTreeRow, either directly or through a cache that may not have a summary yet.
 * FormatProjectTreeCell later picks the value by column id and scales it with the factor from the
 * metric or imperial table, so the row itself does not depend on the units. The flags statistics
 * and speedAndPace carry what may be shown from the first step to the second.
 */
#include "ui/core/ProjectTreeColumns.h"

#include "app/profile/Profile.h"
#include "controls/core/ListText.h"
#include "geo/base/TextHelpers.h"
#include "controls/core/TimeText.h"
#include "geo/model/ElevationAccumulator.h"
#include "geo/base/NumberText.h"
#include "geo/model/ProjectContent.h"
#include "geo/model/WaySummaryCache.h"

#include <cmath>
#include <type_traits>

namespace {

using F = ProjectTreeFormat;

constexpr double kMile = 0.000621371192237334;       // miles per metre
constexpr double kMilesPerHour = 2.2369362920544025; // mi/h per m/s
constexpr double kYards = 1.0936132983377078;        // yards per metre
constexpr double kFeet = 3.2808398950131235;         // feet per metre
// This and the next one are the lengths in metres that a pace refers to; a pace is held as seconds
// per metre and multiplied by them.
constexpr double kMileMetres = 1609.344;
constexpr double kHundredYards = 91.44;

// The position in the table is the column id, so the rows must keep the order of
// ProjectTreeColumnId, and each group of distance, time, two speeds and two paces must stay
// together. Factors turn metres, seconds and their quotients into the unit of the title: 2.5 m/s
// times 3.6 is written as 9.0 km/h. The averages of heart rate and cadence are per second, hence
// 60.
const ProjectTreeColumnTable kMetric{{
    {L"Name", F::Text, 0, 1.0},
    {L"Comment", F::Text, 0, 1.0},
    {L"Wpts.", F::Count, 0, 1.0},
    {L"Total[km]", F::Number, 3, 0.001},
    {L"Total Time", F::Duration, 0, 1.0},
    {L"Total Speed[km/h]", F::Number, 1, 3.6},
    {L"Total Speed[m/s]", F::Number, 1, 1.0},
    {L"Total Pace(100m)", F::Duration, 0, 100.0},
    {L"Total Pace(1km)", F::Duration, 0, 1000.0},
    {L"Total Ascent[m]", F::Number, 0, 1.0},
    {L"Total Descent[m]", F::Number, 0, 1.0},
    {L"Traced[km]", F::Number, 3, 0.001},
    {L"Traced Time", F::Duration, 0, 1.0},
    {L"Traced Speed[km/h]", F::Number, 1, 3.6},
    {L"Traced Speed[m/s]", F::Number, 1, 1.0},
    {L"Traced Pace(100m)", F::Duration, 0, 100.0},
    {L"Traced Pace(1km)", F::Duration, 0, 1000.0},
    {L"Moving[km]", F::Number, 3, 0.001},
    {L"Moving Time", F::Duration, 0, 1.0},
    {L"Moving Speed[km/h]", F::Number, 1, 3.6},
    {L"Moving Speed[m/s]", F::Number, 1, 1.0},
    {L"Moving Pace(100m)", F::Duration, 0, 100.0},
    {L"Moving Pace(1km)", F::Duration, 0, 1000.0},
    {L"Avr.Heart Rate[BPM]", F::Number, 0, 60.0},
    {L"Avr.Cadence[RPM]", F::Number, 0, 60.0},
    {L"Avr.Power[W]", F::Number, 0, 1.0},
}};

// Same order, formats and decimals as the metric table; only titles and factors differ. A stored
// layout therefore means the same columns in both systems.
const ProjectTreeColumnTable kImperial{{
    {L"Name", F::Text, 0, 1.0},
    {L"Comment", F::Text, 0, 1.0},
    {L"Wpts.", F::Count, 0, 1.0},
    {L"Total[mi]", F::Number, 3, kMile},
    {L"Total Time", F::Duration, 0, 1.0},
    {L"Total Speed[mi/h]", F::Number, 1, kMilesPerHour},
    {L"Total Speed[yd/s]", F::Number, 1, kYards},
    {L"Total Pace(100yd)", F::Duration, 0, kHundredYards},
    {L"Total Pace(1mi)", F::Duration, 0, kMileMetres},
    {L"Total Ascent[ft]", F::Number, 0, kFeet},
    {L"Total Descent[ft]", F::Number, 0, kFeet},
    {L"Traced[mi]", F::Number, 3, kMile},
    {L"Traced Time", F::Duration, 0, 1.0},
    {L"Traced Speed[mi/h]", F::Number, 1, kMilesPerHour},
    {L"Traced Speed[yd/s]", F::Number, 1, kYards},
    {L"Traced Pace(100yd)", F::Duration, 0, kHundredYards},
    {L"Traced Pace(1mi)", F::Duration, 0, kMileMetres},
    {L"Moving[mi]", F::Number, 3, kMile},
    {L"Moving Time", F::Duration, 0, 1.0},
    {L"Moving Speed[mi/h]", F::Number, 1, kMilesPerHour},
    {L"Moving Speed[yd/s]", F::Number, 1, kYards},
    {L"Moving Pace(100yd)", F::Duration, 0, kHundredYards},
    {L"Moving Pace(1mi)", F::Duration, 0, kMileMetres},
    {L"Avr.Heart Rate[BPM]", F::Number, 0, 60.0},
    {L"Avr.Cadence[RPM]", F::Number, 0, 60.0},
    {L"Avr.Power[W]", F::Number, 0, 1.0},
}};

// A value of the column written with its format; empty when the product is
// not a finite number.
std::wstring WriteValue(const ProjectTreeColumn& column, double value)
{
    // The check comes after the multiplication, so it also catches a product that overflows.
    const double scaled = value * column.factor;
    if (!std::isfinite(scaled))
        return {};
    if (column.format == F::Duration) {
        std::wstring text;
        FormatDuration(text, scaled, 1);
        return text;
    }
    return FormatFixed(scaled, column.decimals);
}

// The summary of a route or segment, from the cache when there is one.
// False when the cache has left it to a worker and it has not come yet.
bool SummariseList(const Wpts& way, const ProjectTreeStatsOptions& options, WaySummaryCache* cache,
                   WaySummary& summary)
{
    if (cache == nullptr) {
        way.ComputeSummary(summary, options.movingSpeedLimit, options.method);
        return true;
    }
    const WaySummary* known = cache->Find(way, options.movingSpeedLimit, options.method);
    if (known == nullptr)
        return false;
    // A copy, so that the caller can go on with its own summary without touching the cache's
    // entry.
    summary = *known;
    return true;
}

bool SummariseTrack(const Track& track, const ProjectTreeStatsOptions& options, WaySummaryCache* cache,
                    WaySummary& summary)
{
    if (cache == nullptr) {
        track.ComputeSummary(summary, options.movingSpeedLimit, options.method);
        return true;
    }
    // The lambda only notes that a segment is missing and returns. The summary is then partial,
    // and the false result tells the caller not to show it.
    bool complete = true;
    track.ComputeSummary(summary, options.method, [&](const TrkSeg& segment, WaySummary& part) {
        if (!SummariseList(segment, options, cache, part))
            complete = false;
    });
    return complete;
}

// The way's summary, and its ascent and descent added to the accumulator
// when there is one. A row shows its ascent only with the rest of its
// statistics: while a summary is awaited from the worker, the way's points
// are not walked for it (a long track's three rows walked a million points
// each at every refresh of the tree).
template <class Way>
bool AccumulateWay(const Way& way, const ProjectTreeStatsOptions& options, WaySummaryCache* cache,
                   WaySummary& summary, ElevationAccumulator* accumulator)
{
    bool known = false;
    // A track is summed up from its segments, whereas a route or a segment is itself a list of
    // points. Only the branch that fits the type is compiled.
    if constexpr (std::is_same_v<Way, Track>)
        known = SummariseTrack(way, options, cache, summary);
    else
        known = SummariseList(way, options, cache, summary);
    if (known && accumulator != nullptr)
        way.AccumulateElevation(*accumulator);
    return known;
}

void TakeElevation(const ElevationAccumulator& accumulator, ProjectTreeRow& row)
{
    row.ascent = accumulator.ascent;
    row.descent = accumulator.descent;
}

// Fills the row of a route or track list by adding up its members. The name becomes the noun with
// the number of members, such as "Routes (3)". Name and point count are right even while summaries
// are awaited; only the statistics are held back.
template <class List, class Count>
void ComputeList(const List& list, const wchar_t* noun, const ProjectTreeStatsOptions& options, WaySummaryCache* cache,
                 Count countPoints, ProjectTreeRow& row)
{
    ElevationAccumulator accumulator(options.ascentThreshold);
    bool complete = true;
    // The loop goes on after a missing summary, so the remaining members are still looked up in
    // the cache and their points still counted.
    for (const auto* member : list) {
        WaySummary part;
        accumulator.RestartSegment();
        // Once a member's summary is awaited, the list's ascent is not shown.
        if (!AccumulateWay(*member, options, cache, part, complete ? &accumulator : nullptr))
            complete = false;
        // An awaited member adds an incomplete part here. That does no harm to the display,
        // because row.statistics is then false and the cells of the sums stay empty.
        row.summary.Add(part);
        row.points += countPoints(*member);
    }
    row.name = std::wstring(noun) + L" (" + std::to_wstring(list.size()) + L")";
    row.statistics = complete;
    row.speedAndPace = false;
    TakeElevation(accumulator, row);
}

} // namespace

const ProjectTreeColumnTable& GetProjectTreeColumns(int systemOfMeasurement)
{
    return systemOfMeasurement == 1 ? kImperial : kMetric;
}

// True means that the kind of item has a row, not that its statistics are there: while a summary
// is awaited, the row comes back with name and points but with statistics off. The values are
// gathered in a local row and moved out at the end, which leaves the caller's row untouched on
// false.
bool ComputeProjectTreeRow(const MetaItem& item, const ProjectTreeStatsOptions& options, ProjectTreeRow& row,
                           WaySummaryCache* cache)
{
    if (item.item == nullptr)
        return false;
    ProjectTreeRow result;
    // Used by the single route, track and segment only; the lists bring their own accumulator in
    // ComputeList.
    ElevationAccumulator accumulator(options.ascentThreshold);
    bool complete = true;
    switch (item.kind) {
    // A waypoint list has no way to measure, so its statistics flag stays off and only the name
    // and the count are shown.
    case MetaItemKind::WaypointList:
        result.name = L"Waypoints";
        result.points = item.GetWaypointList()->size();
        break;
    case MetaItemKind::RouteList:
        ComputeList(*item.GetRouteList(), L"Routes", options, cache, [](const Route& r) { return r.size(); }, result);
        break;
    case MetaItemKind::TrackList:
        ComputeList(*item.GetTrackList(), L"Tracks", options, cache, [](const Track& t) { return t.CountPoints(); },
                    result);
        break;
    case MetaItemKind::Route: {
        const Route& route = *item.GetRoute();
        complete = AccumulateWay(route, options, cache, result.summary, &accumulator);
        FlattenLines(result.comment, route.comment);
        result.name = route.name;
        result.points = route.size();
        break;
    }
    case MetaItemKind::Track: {
        const Track& track = *item.GetTrack();
        complete = AccumulateWay(track, options, cache, result.summary, &accumulator);
        FlattenLines(result.comment, track.comment);
        result.name = track.name;
        result.points = track.CountPoints();
        break;
    }
    case MetaItemKind::TrackSegment: {
        // Segments carry no name of their own.
        const TrkSeg& segment = *item.GetTrackSegment();
        complete = AccumulateWay(segment, options, cache, result.summary, &accumulator);
        result.name = L"Segment";
        result.points = segment.size();
        break;
    }
    default:
        return false;
    }
    // The kinds are named because complete also stays true for the lists. ComputeList has already
    // set their flags, and overwriting them would turn on speed and pace and replace the ascent
    // with that of the unused accumulator.
    if (complete && (item.kind == MetaItemKind::Route || item.kind == MetaItemKind::Track ||
                     item.kind == MetaItemKind::TrackSegment)) {
        result.statistics = true;
        result.speedAndPace = true;
        TakeElevation(accumulator, result);
    }
    row = std::move(result);
    return true;
}

std::wstring FormatProjectTreeCell(const ProjectTreeColumnTable& table, unsigned id, const ProjectTreeRow& row)
{
    if (id >= table.size())
        return {};
    const ProjectTreeColumn& column = table[id];
    // Name, comment and point count are answered before the statistics flag is tested, so they
    // appear even while a summary is awaited.
    switch (id) {
    case ProjectTreeColumnId::Name: return row.name;
    case ProjectTreeColumnId::Comment: return row.comment;
    case ProjectTreeColumnId::Points: return std::to_wstring(row.points);
    default: break;
    }
    if (!row.statistics)
        return {};
    const WaySummary& s = row.summary;
    if (id == ProjectTreeColumnId::TotalAscent)
        return HasValue(row.ascent) ? WriteValue(column, row.ascent) : std::wstring();
    if (id == ProjectTreeColumnId::TotalDescent)
        return HasValue(row.descent) ? WriteValue(column, row.descent) : std::wstring();
    // The three averages: a sum over the time it was recorded in.
    auto average = [&](double sum, double time) {
        // A time of 0 means nothing was recorded and gives an empty cell instead of a division by
        // zero. For example, 9000 beats in 3600 seconds are 2.5 per second, which the factor 60
        // writes as 150.
        return time != 0.0 ? WriteValue(column, sum / time) : std::wstring();
    };
    if (id == ProjectTreeColumnId::AverageHeartRate)
        return average(s.heartBeats, s.heartBeatTime);
    if (id == ProjectTreeColumnId::AverageCadence)
        return average(s.revolutions, s.revolutionTime);
    if (id == ProjectTreeColumnId::AveragePower)
        return average(s.energy, s.energyTime);

    // Groups of six: distance, time, two speeds, two paces.
    double distance = 0.0;
    double time = NoValue;
    unsigned first = ProjectTreeColumnId::TotalDistance;
    // Tested from the highest group down, since each test has only a lower bound. Ascent, descent
    // and the averages lie between or after the groups and have returned above, so id - first is 0
    // to 5 here.
    if (id >= ProjectTreeColumnId::MovingDistance) {
        first = ProjectTreeColumnId::MovingDistance;
        distance = s.movingDistance;
        time = s.movingTime;
    } else if (id >= ProjectTreeColumnId::TracedDistance) {
        first = ProjectTreeColumnId::TracedDistance;
        distance = s.segmentDistance;
        time = s.segmentTime;
    } else {
        distance = s.totalDistance;
        time = s.totalTime;
    }
    switch (id - first) {
    case 0: return WriteValue(column, distance);
    case 1: return HasValue(time) ? WriteValue(column, time) : std::wstring();
    // Both speed columns use the same metres per second and differ only in the table's factor.
    case 2:
    case 3:
        if (!row.speedAndPace || !HasValue(time) || time == 0.0)
            return {};
        return WriteValue(column, distance / time);
    // The two paces, the inverse of the speed, so here the distance must not be 0. Column 16 has
    // offset 5 in the traced group: 600 seconds over 2000 metres are 0.3 s/m, and the metric
    // factor 1000 makes 300 seconds per kilometre.
    default:
        if (!row.speedAndPace || !HasValue(time) || distance == 0.0)
            return {};
        return WriteValue(column, time / distance);
    }
}

ProjectTreeLayout DefaultProjectTreeLayout()
{
    ProjectTreeLayout layout;
    layout.ids = {ProjectTreeColumnId::Name, ProjectTreeColumnId::Points, ProjectTreeColumnId::TotalDistance,
                  ProjectTreeColumnId::TotalAscent, ProjectTreeColumnId::TotalTime};
    // One width per id, the pairing that SaveProjectTreeLayout requires.
    layout.widths.assign(layout.ids.size(), ProjectTreeDefaultWidth);
    layout.autoSize = true;
    return layout;
}

ProjectTreeLayout ParseProjectTreeLayout(int headerLen, const std::wstring& headerPos, const std::wstring& headerIdx)
{
    // Must precede the vectors below: a negative length cast to std::size_t would ask for a huge
    // amount of memory.
    if (headerLen < 1 || headerLen > static_cast<int>(ProjectTreeColumnCount))
        return DefaultProjectTreeLayout();
    std::vector<int> widths(static_cast<std::size_t>(headerLen));
    std::vector<int> ids(static_cast<std::size_t>(headerLen));
    // One bad list discards the other as well, since widths and ids are only meaningful in pairs.
    if (!ParseIntList(headerPos, widths.data(), headerLen) || !ParseIntList(headerIdx, ids.data(), headerLen) ||
        ids[0] != 0)
        return DefaultProjectTreeLayout();
    // autoSize stays false, so the stored widths are kept and not fitted to the contents.
    ProjectTreeLayout layout;
    layout.widths = std::move(widths);
    layout.ids.reserve(ids.size());
    for (int id : ids)
        layout.ids.push_back(static_cast<std::uint32_t>(id));
    return layout;
}

ProjectTreeLayout LoadProjectTreeLayout(const Profile& profile)
{
    const int headerLen =
        ProfileGetInt(profile, ProjectViewSection, L"HeaderLen", static_cast<int>(ProjectTreeColumnCount));
    // ParseProjectTreeLayout checks the same range; testing it here spares reading the two lists
    // for a length that cannot be used.
    if (headerLen < 1 || headerLen > static_cast<int>(ProjectTreeColumnCount))
        return DefaultProjectTreeLayout();
    return ParseProjectTreeLayout(headerLen, ProfileGetString(profile, ProjectViewSection, L"HeaderPos", L""),
                                  ProfileGetString(profile, ProjectViewSection, L"HeaderIdxV2", L""));
}

void SaveProjectTreeLayout(Profile& profile, const std::vector<std::uint32_t>& ids, const std::vector<int>& widths,
                           bool complete)
{
    // The lists stored earlier are not touched here. If they do not hold 26 entries, the next load
    // finds that they disagree with the length and falls back to the default layout.
    if (!complete || ids.size() != widths.size() || ids.empty()) {
        ProfileWriteInt(profile, ProjectViewSection, L"HeaderLen", static_cast<int>(ProjectTreeColumnCount));
        return;
    }
    const int count = static_cast<int>(ids.size());
    // JoinIntList takes ints, so the unsigned ids are copied into a vector of that type first.
    std::vector<int> idValues(ids.begin(), ids.end());
    std::wstring text;
    // The length has to equal the number of entries in both lists, or ParseProjectTreeLayout
    // rejects them all.
    ProfileWriteInt(profile, ProjectViewSection, L"HeaderLen", count);
    JoinIntList(text, widths.data(), count);
    ProfileWriteString(profile, ProjectViewSection, L"HeaderPos", text);
    JoinIntList(text, idValues.data(), count);
    ProfileWriteString(profile, ProjectViewSection, L"HeaderIdxV2", text);
}
