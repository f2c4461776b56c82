#pragma once

#include "geo/model/IndexSet.h"
#include "geo/model/ProjectContent.h"

#include <cstdint>
#include <string>
#include <vector>

// What a MetaItem refers to. Stored and compared as a signed 32-bit number.
enum class MetaItemKind : std::int32_t {
    None = 0,
    Project = 1,
    WaypointList = 2,
    RouteList = 3,
    Route = 4,
    TrackList = 5,
    Track = 6,
    TrackSegment = 7,
    Point = 8,
};

// A non-owning reference to one project element: the identity used by
// selections, command targets, update hints and view rows. For a track segment
// it also names the segment's track. A reference whose element was deleted dangles.
class MetaItem {
public:
    MetaItemKind kind = MetaItemKind::None;
    void* item = nullptr;
    Track* parent = nullptr; // the track of a segment; meaningless for other kinds

    void SetProject(ProjectContent* project) { Set(MetaItemKind::Project, project); }
    void SetWaypointList(Wpts* list) { Set(MetaItemKind::WaypointList, list); }
    void SetRouteList(SmartArray<Route>* list) { Set(MetaItemKind::RouteList, list); }
    void SetRoute(Route* route) { Set(MetaItemKind::Route, route); }
    void SetTrackList(SmartArray<Track>* list) { Set(MetaItemKind::TrackList, list); }
    void SetTrack(Track* track) { Set(MetaItemKind::Track, track); }
    void SetTrackSegment(TrkSeg* segment, Track* track)
    {
        Set(MetaItemKind::TrackSegment, segment);
        parent = track;
    }
    void SetPoint(Waypoint* point) { Set(MetaItemKind::Point, point); }
    // The kind becomes None; element and parent keep their values and are ignored.
    void Clear() { kind = MetaItemKind::None; }

    static MetaItem Project(ProjectContent* p) { MetaItem m; m.SetProject(p); return m; }
    static MetaItem WaypointList(Wpts* l) { MetaItem m; m.SetWaypointList(l); return m; }
    static MetaItem RouteList(SmartArray<Route>* l) { MetaItem m; m.SetRouteList(l); return m; }
    static MetaItem OfRoute(Route* r) { MetaItem m; m.SetRoute(r); return m; }
    static MetaItem TrackList(SmartArray<Track>* l) { MetaItem m; m.SetTrackList(l); return m; }
    static MetaItem OfTrack(Track* t) { MetaItem m; m.SetTrack(t); return m; }
    static MetaItem TrackSegment(TrkSeg* s, Track* t) { MetaItem m; m.SetTrackSegment(s, t); return m; }
    static MetaItem OfPoint(Waypoint* w) { MetaItem m; m.SetPoint(w); return m; }

    bool IsNone() const { return kind == MetaItemKind::None; }

    // Typed views of the element; null when the kind does not match.
    ProjectContent* GetProject() const { return As<ProjectContent>(MetaItemKind::Project); }
    Wpts* GetWaypointList() const { return As<Wpts>(MetaItemKind::WaypointList); }
    SmartArray<Route>* GetRouteList() const { return As<SmartArray<Route>>(MetaItemKind::RouteList); }
    Route* GetRoute() const { return As<Route>(MetaItemKind::Route); }
    SmartArray<Track>* GetTrackList() const { return As<SmartArray<Track>>(MetaItemKind::TrackList); }
    Track* GetTrack() const { return As<Track>(MetaItemKind::Track); }
    TrkSeg* GetTrackSegment() const { return As<TrkSeg>(MetaItemKind::TrackSegment); }
    Waypoint* GetPoint() const { return As<Waypoint>(MetaItemKind::Point); }
    // The point list of a waypoint list, route or segment; null for other kinds.
    Wpts* GetPoints() const;

    // Same kind and same element (for a segment also the same track). Any two
    // references of kind None (or of a kind outside 1 to 8) are equal.
    bool IsEqual(const MetaItem& other) const;
    // Strict order: kind, then (for segments) track, then element address.
    bool IsLess(const MetaItem& other) const;
    friend bool operator==(const MetaItem& a, const MetaItem& b) { return a.IsEqual(b); }
    friend bool operator<(const MetaItem& a, const MetaItem& b) { return a.IsLess(b); }

    // Points of a waypoint list, route or segment; routes or tracks of a list;
    // segments of a track; 0 otherwise.
    std::size_t GetChildCount() const;
    // This reference becomes the child of the container at the index, or is
    // cleared when there is no such child.
    void SetToChild(const MetaItem& container, std::size_t index);
    // The container of this element and its position there (-1 for the three
    // lists, whose parent is the project). Points are looked for in the
    // project's waypoint list only.
    bool GetParent(ProjectContent& content, MetaItem& parentOut, std::ptrdiff_t& indexOut) const;
    // A test by kind (and, for a segment in a track, by the parent pointer).
    bool IsChildOf(const MetaItem& container) const;
    // All points below the element.
    std::size_t CountPoints() const;
    // True when the element is part of the project: the project itself, one
    // of its three lists, or a route, track, segment (of a track of the
    // project, with that track as parent) or point found in it. Only
    // addresses are compared, so a reference whose element was deleted is
    // safe to test.
    bool IsInProject(const ProjectContent& project) const;

    // Moves the chosen children of the source (not copies) into this element at
    // the position, as one run in ascending index order; the source's other
    // children close up. A position that is negative or not below this
    // element's child count appends. False when the two references differ in
    // kind or name no element with children (waypoint list to track segment);
    // true otherwise, also when nothing moves because an index does not name a
    // child of the source or both name the same element.
    bool MoveChildren(const MetaItem& source, const IndexSet& children, std::int64_t position) const;

    bool GetDisplayName(std::wstring& text) const;
    bool GetComment(std::wstring& text) const;
    bool GetPointLink(std::wstring& text) const;

private:
    void Set(MetaItemKind k, void* element)
    {
        kind = k;
        item = element;
        parent = nullptr;
    }
    template <class T>
    T* As(MetaItemKind k) const
    {
        return kind == k ? static_cast<T*>(item) : nullptr;
    }
};

// One selection entry: an element and the set of its selected children.
struct ItemPointSelection {
    MetaItem item;
    IndexSet indices;
};

using ItemPointSelections = std::vector<ItemPointSelection>;

// The index set of the entry that refers to the element; a new entry with an
// empty set is appended when there is none.
IndexSet& FindOrAddSelection(ItemPointSelections& selections, const MetaItem& item);

// The number of points below every selected child of every entry.
std::size_t CountSelectedPoints(const ItemPointSelections& selections);

// Whether every entry's element is part of the project (MetaItem::IsInProject).
bool AllInProject(const ItemPointSelections& selections, const ProjectContent& project);

// Whether every index of the set names a child of the element (an empty set
// does): a selection that runs past the end does not lie inside its element.
bool NamesChildren(const MetaItem& item, const IndexSet& children);
