#pragma once

// What the columns of the project tree show, without any widget: the column
// tables (metric and imperial), the statistics of one row, the text of one
// cell, and the column layout kept in the profile.

#include "geo/base/Geodesy.h"
#include "geo/model/MetaItem.h"
#include "geo/model/WaySummary.h"
#include "geo/model/Waypoint.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class Profile;

// How the value of a column is written.
enum class ProjectTreeFormat : std::uint8_t {
    Text,     // name and comment as they are
    Count,    // "%u"
    Number,   // "%.*lf" with the column's decimals
    Duration, // hours:minutes:seconds with one decimal
};

// One column of the project tree. The value is multiplied by the factor
// before it is written.
struct ProjectTreeColumn {
    const wchar_t* title;
    ProjectTreeFormat format;
    int decimals; // Number only
    double factor;
};

inline constexpr std::size_t ProjectTreeColumnCount = 26;
using ProjectTreeColumnTable = std::array<ProjectTreeColumn, ProjectTreeColumnCount>;

// Column ids of the table.
namespace ProjectTreeColumnId {
inline constexpr unsigned Name = 0;
inline constexpr unsigned Comment = 1;
inline constexpr unsigned Points = 2;
inline constexpr unsigned TotalDistance = 3;
inline constexpr unsigned TotalTime = 4;
inline constexpr unsigned TotalAscent = 9;
inline constexpr unsigned TotalDescent = 10;
inline constexpr unsigned TracedDistance = 11;
inline constexpr unsigned MovingDistance = 17;
inline constexpr unsigned AverageHeartRate = 23;
inline constexpr unsigned AverageCadence = 24;
inline constexpr unsigned AveragePower = 25;
} // namespace ProjectTreeColumnId

// The table of the system of measurement: 1 imperial, any other value metric.
const ProjectTreeColumnTable& GetProjectTreeColumns(int systemOfMeasurement);

// Columns above Comment are right-aligned.
inline bool IsProjectTreeColumnRightAligned(unsigned id) { return id > ProjectTreeColumnId::Comment; }

// The document's settings the statistics are computed with.
class WaySummaryCache;

struct ProjectTreeStatsOptions {
    GeodesyMethod method = GeodesyMethod::Ellipsoid;
    double movingSpeedLimit = 1.0 / 3.6; // m/s
    double ascentThreshold = 5.0;        // m
};

// The values of one row of the tree.
struct ProjectTreeRow {
    std::wstring name;
    std::wstring comment;
    std::uint64_t points = 0;
    bool statistics = false;   // distances, times, ascent, descent and averages
    bool speedAndPace = false; // off on the route-list and track-list rows
    WaySummary summary;
    double ascent = NoValue;
    double descent = NoValue;
};

// The row of a waypoint list, route list, route, track list, track or track
// segment. False (row untouched) for any other kind. With a cache, the
// summaries of routes and segments are taken from it (and kept there).
bool ComputeProjectTreeRow(const MetaItem& item, const ProjectTreeStatsOptions& options, ProjectTreeRow& row,
                           WaySummaryCache* cache = nullptr);

// The text of one cell; empty when the value is missing or cannot be given
// (no time, a time or distance of 0 under a quotient, no heart-rate time, ...).
// Never "nan" or "inf". An id outside the table gives an empty text.
std::wstring FormatProjectTreeCell(const ProjectTreeColumnTable& table, unsigned id, const ProjectTreeRow& row);

// The column layout of the tree: ids into the column table (the first is
// Name) and their widths in pixels.
struct ProjectTreeLayout {
    std::vector<std::uint32_t> ids;
    std::vector<int> widths;
    bool autoSize = false; // fit the columns to their contents after the first refresh
};

inline constexpr const wchar_t* ProjectViewSection = L"Appearance\\ProjectView";
inline constexpr int ProjectTreeDefaultWidth = 100;

// Name, Wpts., the total distance, the total ascent and the total time, 100
// pixels each, fitted to their contents once the rows are filled.
ProjectTreeLayout DefaultProjectTreeLayout();

// The layout from its three stored values: "HeaderLen" (1 to 26), then
// "HeaderPos" (widths) and "HeaderIdxV2" (ids) with exactly that many
// integers each. Missing, unparsable or not starting with Name: the
// default layout. Ids above 25 are kept as they stand (see NormaliseColumnId).
ProjectTreeLayout ParseProjectTreeLayout(int headerLen, const std::wstring& headerPos, const std::wstring& headerIdx);

// ParseProjectTreeLayout of the values in section "Appearance\ProjectView".
ProjectTreeLayout LoadProjectTreeLayout(const Profile& profile);

// Writes "HeaderLen", "HeaderPos" and "HeaderIdxV2" when the header is complete
// (one width per id); otherwise only "HeaderLen" = 26.
void SaveProjectTreeLayout(Profile& profile, const std::vector<std::uint32_t>& ids, const std::vector<int>& widths,
                           bool complete);

// A column id outside the table stands for Name.
inline std::uint32_t NormaliseColumnId(std::uint32_t id) { return id < ProjectTreeColumnCount ? id : 0; }

// The state of a column-header sort (the project tree's and the points
// list's): the column (or field) id sorted by last and the direction.
struct ColumnSortState {
    std::uint32_t columnId = 0;
    bool descending = false;

    // A click on a column: the same id as stored flips the direction, another
    // id is stored with ascending order.
    void Select(std::uint32_t id)
    {
        if (id == columnId) {
            descending = !descending;
        } else {
            columnId = id;
            descending = false;
        }
    }
};
