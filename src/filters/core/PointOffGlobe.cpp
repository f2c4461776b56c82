/*
 * Finds a point whose position IsWorldPosition refuses and puts its place in the content into
 * words. FindPointOffGlobe walks the chosen lists and stops at the first such point;
 * DescribePointOffGlobe then searches the same content for that very object. The two are tied by
 * the point's address alone, so the content must not be rebuilt between the calls.
 */
#include "filters/core/PointOffGlobe.h"

#include "geo/base/NumberText.h"
#include "geo/base/WorldPosition.h"
#include "geo/model/ProjectContent.h"

namespace {

// "<noun> <number>" and the name in quotes when there is one.
std::wstring Named(const wchar_t* noun, std::size_t index, const std::wstring& name)
{
    // Indexes count from 0 and the text from 1: noun "route", index 1 and name "Loop" give: route
    // 2 "Loop".
    std::wstring text = noun + (L" " + std::to_wstring(index + 1));
    if (!name.empty())
        text += L" \"" + name + L"\"";
    return text;
}

// The index of the point in the list, or the list's size.
template <class Points>
std::size_t IndexIn(const Points& points, const Waypoint& point)
{
    std::size_t i = 0;
    // Compares addresses, not positions, so an equal copy of a point is not found.
    while (i < points.size() && points[i] != &point)
        ++i;
    return i;
}

// The first point of the list off the globe, or null.
const Waypoint* FirstOffGlobe(const Wpts& points)
{
    for (const Waypoint* point : points) {
        if (!IsWorldPosition(point->lat, point->lon))
            return point;
    }
    return nullptr;
}

} // namespace

std::wstring DescribePointOffGlobe(const ProjectContent& content, const Waypoint& point)
{
    std::wstring item;
    if (const std::size_t i = IndexIn(content.waypoints, point); i < content.waypoints.size())
        item = Named(L"Waypoint", i, point.name);
    // An item still empty means "not found yet"; it ends these loops as soon as one list has held
    // the point.
    for (std::size_t r = 0; item.empty() && r < content.routes.size(); ++r) {
        const Route& route = *content.routes[r];
        if (const std::size_t i = IndexIn(route, point); i < route.size())
            item = L"Point " + std::to_wstring(i + 1) + L" of " + Named(L"route", r, route.name);
    }
    for (std::size_t t = 0; item.empty() && t < content.tracks.size(); ++t) {
        const Track& track = *content.tracks[t];
        for (std::size_t s = 0; item.empty() && s < track.size(); ++s) {
            if (const std::size_t i = IndexIn(*track[s], point); i < track[s]->size())
                item = L"Point " + std::to_wstring(i + 1) + L" of segment " + std::to_wstring(s + 1) + L" of " +
                       Named(L"track", t, track.name);
        }
    }
    if (item.empty())
        return item;
    return item + L" lies off the globe (latitude " + FormatGeneral(point.lat, 10) + L", longitude " +
           FormatGeneral(point.lon, 10) + L").";
}

const Waypoint* FindPointOffGlobe(const ProjectContent& content, WrittenPoints lists)
{
    // A list whose flag is false is passed over, so its points cannot make a writer refuse.
    const Waypoint* found = lists.waypoints ? FirstOffGlobe(content.waypoints) : nullptr;
    for (std::size_t r = 0; !found && lists.routes && r < content.routes.size(); ++r)
        found = FirstOffGlobe(*content.routes[r]);
    for (std::size_t t = 0; !found && lists.tracks && t < content.tracks.size(); ++t) {
        const Track& track = *content.tracks[t];
        for (std::size_t s = 0; !found && s < track.size(); ++s)
            found = FirstOffGlobe(*track[s]);
    }
    return found;
}
