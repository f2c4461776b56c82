/*
 * Holds the point operations that work on many points or on chosen fields: batch deletion, copying
 * by field mask and reduction to common values, along with the search for a link in a comment.
 */
#include "geo/model/Waypoint.h"

namespace {

// White space as the C locale knows it, whatever the user's locale.
bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f';
}

} // namespace

void Waypoint::DeleteMany(Waypoint* const* points, std::size_t count) noexcept
{
    // The destructor reads each point.
    BlockArena::ReleaseBatch batch(sizeof(Waypoint));
    for (std::size_t i = 0; i < count; ++i) {
        // The test keeps the index inside the array for the last PointPrefetchAhead points.
        if (i + PointPrefetchAhead < count)
            __builtin_prefetch(points[i + PointPrefetchAhead]);
        Waypoint* point = points[i];
        if (point == nullptr)
            continue;
        // The batch takes back raw memory, so the destructor has to run first, while the point is
        // still intact.
        point->~Waypoint();
        batch.Add(point);
    }
}

// None values are copied like others, so a set bit can also clear a field.
void Waypoint::AssignFields(const Waypoint& values, unsigned fields)
{
    if ((fields & PointField::Name) != 0)
        name = values.name;
    if ((fields & PointField::Comment) != 0)
        comment = values.comment;
    if ((fields & PointField::Position) != 0) {
        lat = values.lat;
        lon = values.lon;
    }
    if ((fields & PointField::Elevation) != 0)
        elevation = values.elevation;
    if ((fields & PointField::Symbol) != 0)
        symbol = values.symbol;
    if ((fields & PointField::DisplayMode) != 0)
        displayMode = values.displayMode;
    if ((fields & PointField::Time) != 0)
        time = values.time;
    if ((fields & PointField::HeartRate) != 0)
        heartRate = values.heartRate;
    if ((fields & PointField::Cadence) != 0)
        cadence = values.cadence;
    if ((fields & PointField::Power) != 0)
        power = values.power;
    if ((fields & PointField::Temperature) != 0)
        temperature = values.temperature;
}

// Can be repeated over a selection, starting from a copy of its first point. A field once reset
// stays none, whatever follows: heart rates 120, 130 and 120 give 0 after the second point and
// still 0 after the third.
void Waypoint::MergeCommon(const Waypoint& other)
{
    if (name != other.name)
        name.clear();
    if (comment != other.comment)
        comment.clear();
    // Latitude and longitude fall together, since half a position would name a place that neither
    // point has.
    if (lat != other.lat || lon != other.lon) {
        lat = 0.0;
        lon = 0.0;
    }
    if (elevation != other.elevation)
        elevation = NoValue;
    if (time != other.time)
        time = 0;
    if (symbol != other.symbol)
        symbol = -1;
    if (displayMode != other.displayMode)
        displayMode = -1;
    if (heartRate != other.heartRate)
        heartRate = 0;
    if (cadence != other.cadence)
        cadence = -1;
    if (power != other.power)
        power = -1;
    if (temperature != other.temperature)
        temperature = NoValue;
}

bool Waypoint::GetLink(std::wstring* link) const
{
    std::size_t pos = 0;
    // In "a < b <map.htm>" the first '<' precedes a space, so the search moves on and the second
    // one yields "map.htm".
    while ((pos = comment.find(L'<', pos)) != std::wstring::npos) {
        std::size_t start = pos + 1;
        if (start >= comment.size())
            return false;
        if (IsBlank(comment[start])) {
            pos = start;
            continue;
        }
        std::size_t close = comment.find(L'>', start);
        // An unclosed '<' or an empty "<>" ends the search with false, and link is left untouched.
        if (close == std::wstring::npos || close == start)
            return false;
        if (link != nullptr)
            link->assign(comment, start, close - start);
        return true;
    }
    return false;
}
