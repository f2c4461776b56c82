#pragma once

// Small builders for project elements used by the geodata tests.

#include "geo/model/ProjectContent.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace geotest {

inline std::unique_ptr<Waypoint> MakePoint(const std::wstring& name, double lat = 0.0, double lon = 0.0)
{
    auto p = std::make_unique<Waypoint>();
    p->name = name;
    p->lat = lat;
    p->lon = lon;
    return p;
}

// Appends one point per name.
inline void AddPoints(Wpts& list, std::initializer_list<const wchar_t*> names)
{
    for (const wchar_t* n : names)
        list.Append(MakePoint(n));
}

inline std::unique_ptr<Route> MakeRoute(const std::wstring& name, std::initializer_list<const wchar_t*> points)
{
    auto r = std::make_unique<Route>();
    r->name = name;
    AddPoints(*r, points);
    return r;
}

inline std::unique_ptr<TrkSeg> MakeSegment(std::initializer_list<const wchar_t*> points)
{
    auto s = std::make_unique<TrkSeg>();
    AddPoints(*s, points);
    return s;
}

inline std::unique_ptr<Track> MakeTrack(const std::wstring& name,
                                        std::initializer_list<std::initializer_list<const wchar_t*>> segments)
{
    auto t = std::make_unique<Track>();
    t->name = name;
    for (auto seg : segments)
        t->Append(MakeSegment(seg));
    return t;
}

// The point names of a list, in order.
inline std::vector<std::wstring> Names(const SmartArray<Waypoint>& list)
{
    std::vector<std::wstring> names;
    for (const Waypoint* p : list)
        names.push_back(p->name);
    return names;
}

// The element pointers of an array, in order.
template <class T>
std::vector<T*> Pointers(const SmartArray<T>& array)
{
    return std::vector<T*>(array.begin(), array.end());
}

// A project with waypoints W1, W2, a route R with r1, r2 and a track "Tour"
// with the segments (t1) and (t2, t3).
inline void BuildSampleProject(ProjectContent& project)
{
    project.name = L"Sample";
    AddPoints(project.waypoints, {L"W1", L"W2"});
    project.routes.Append(MakeRoute(L"R", {L"r1", L"r2"}));
    project.tracks.Append(MakeTrack(L"Tour", {{L"t1"}, {L"t2", L"t3"}}));
}

} // namespace geotest
