#pragma once

// Small projects with named elements, a view that records every broadcast, and
// helpers that show order and identity of children.

#include "app/core/CmdProcessor.h"
#include "app/docapi/DocView.h"
#include "geo/model/MetaItem.h"
#include "geo/model/ProjectContent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kvtest {

// One broadcast, or a SetModified (code -1).
struct HintEvent {
    int code = -1;
    MetaItem item;
    IndexSet children;
    std::size_t childCount = 0; // the item's children at the moment of the broadcast
};

class HintRecorder : public IDocView {
public:
    std::vector<HintEvent> events;

    void UpdateAllViews(HintCode code, CUpdateHint* hint) override
    {
        HintEvent e;
        e.code = static_cast<int>(code);
        if (hint != nullptr) {
            e.item = hint->item;
            e.children = hint->children;
            e.childCount = hint->item.GetChildCount();
        }
        events.push_back(e);
    }
    void SetModified() override { events.push_back(HintEvent{}); }

    // "30{1,3} 29{1,3} M": codes with their index sets, M for SetModified.
    std::string Codes() const
    {
        std::string text;
        for (const HintEvent& e : events) {
            if (!text.empty())
                text += ' ';
            if (e.code < 0) {
                text += 'M';
                continue;
            }
            text += std::to_string(e.code);
            if (e.code == 29 || e.code == 30 || e.code == 31) {
                text += '{';
                bool first = true;
                for (IndexSet::Index i : e.children) {
                    if (!first)
                        text += ',';
                    text += std::to_string(i);
                    first = false;
                }
                text += '}';
            }
        }
        return text;
    }
    std::string Take()
    {
        std::string text = Codes();
        events.clear();
        return text;
    }
};

inline std::unique_ptr<Waypoint> Pt(const std::wstring& name)
{
    auto point = std::make_unique<Waypoint>();
    point->name = name;
    return point;
}

// Appends points named prefix0, prefix1, ... (or the given names).
inline void AddPoints(Wpts& list, const std::vector<std::wstring>& names)
{
    for (const std::wstring& name : names)
        list.Append(Pt(name));
}

inline void AddNumbered(Wpts& list, const std::wstring& prefix, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        list.Append(Pt(prefix + std::to_wstring(i)));
}

inline Route* AddRoute(ProjectContent& project, const std::wstring& name, const std::vector<std::wstring>& points)
{
    auto route = std::make_unique<Route>();
    route->name = name;
    AddPoints(*route, points);
    Route* r = route.get();
    project.routes.Append(std::move(route));
    return r;
}

// A track with one segment per list of point names.
inline Track* AddTrack(ProjectContent& project, const std::wstring& name,
                       const std::vector<std::vector<std::wstring>>& segments)
{
    auto track = std::make_unique<Track>();
    track->name = name;
    for (const auto& points : segments) {
        auto segment = std::make_unique<TrkSeg>();
        AddPoints(*segment, points);
        track->Append(std::move(segment));
    }
    Track* t = track.get();
    project.tracks.Append(std::move(track));
    return t;
}

inline std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// "A B C": the names of points, routes or tracks in order.
template <class T>
std::string Names(const SmartArray<T>& array)
{
    std::string text;
    for (const T* e : array)
        text += (text.empty() ? "" : " ") + Narrow(e->name);
    return text;
}

// "(a b)(c)": the points of every segment.
inline std::string Segments(const Track& track)
{
    std::string text;
    for (const TrkSeg* segment : track)
        text += "(" + Names(*segment) + ")";
    return text;
}

// The element objects of an array, to check that the same objects return.
template <class T>
std::vector<const void*> Objects(const SmartArray<T>& array)
{
    return std::vector<const void*>(array.begin(), array.end());
}

// A project, a recording view and a processor that runs the commands.
class CommandTest : public ::testing::Test {
protected:
    MetaItem Routes() { return MetaItem::RouteList(&project.routes); }
    MetaItem Tracks() { return MetaItem::TrackList(&project.tracks); }
    MetaItem Waypoints() { return MetaItem::WaypointList(&project.waypoints); }

    // Runs the command through the processor; the result of Execute.
    bool Run(std::unique_ptr<Cmd> cmd) { return processor.Execute(std::move(cmd)); }

    ProjectContent project;
    HintRecorder view;
    CmdProcessor processor;
};

} // namespace kvtest
