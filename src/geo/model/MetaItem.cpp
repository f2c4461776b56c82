/*
 * Treats the parts of a project, from the whole down to a single point, through one reference made
 * of a kind and an item pointer, plus the parent track for a segment. Most methods switch on the
 * kind and answer false, 0 or null where it does not fit. GetChildCount sets the valid index range
 * that SetToChild and NamesChildren rely on, and CountPoints does the counting for selections. The
 * functions at the end work on lists that pair such a reference with the indices of its children.
 */
#include "geo/model/MetaItem.h"

#include <cstdint>

namespace {

// A range check, so it holds only while the enumerators from Project to Point have consecutive
// values; None and values outside the range are not known kinds.
bool IsKnownKind(MetaItemKind kind)
{
    auto k = static_cast<std::int32_t>(kind);
    return k >= static_cast<std::int32_t>(MetaItemKind::Project) &&
           k <= static_cast<std::int32_t>(MetaItemKind::Point);
}

// The built-in < on pointers to unrelated objects has no specified result; as integers they can be
// ordered.
std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

std::size_t CountRoutePoints(const SmartArray<Route>& routes)
{
    std::size_t n = 0;
    for (const Route* route : routes)
        n += route->size();
    return n;
}

std::size_t CountTrackPoints(const SmartArray<Track>& tracks)
{
    std::size_t n = 0;
    for (const Track* track : tracks)
        n += track->CountPoints();
    return n;
}

} // namespace

// Gives the three kinds that hold points directly one common type, so that callers need no case
// for each. The result can also be null for a fitting kind whose item is null, which is why
// callers test the item first.
Wpts* MetaItem::GetPoints() const
{
    switch (kind) {
    case MetaItemKind::WaypointList:
        return GetWaypointList();
    case MetaItemKind::Route:
        return GetRoute();
    case MetaItemKind::TrackSegment:
        return GetTrackSegment();
    default:
        return nullptr;
    }
}

// Compares identity, not content: two routes with the same points are different items. References
// of one kind outside the known range are equal whatever their pointers hold, and IsLess agrees by
// putting neither first.
bool MetaItem::IsEqual(const MetaItem& other) const
{
    if (kind != other.kind)
        return false;
    if (this == &other || !IsKnownKind(kind))
        return true;
    if (kind == MetaItemKind::TrackSegment)
        return item == other.item && parent == other.parent;
    return item == other.item;
}

// Orders by kind, then by address, so the order suits sorted containers and lookups but says
// nothing about the position in the project and can differ from run to run.
bool MetaItem::IsLess(const MetaItem& other) const
{
    auto k = static_cast<std::int32_t>(kind);
    auto otherK = static_cast<std::int32_t>(other.kind);
    if (k != otherK)
        return k < otherK;
    if (!IsKnownKind(kind))
        return false;
    // Segments are grouped by their track before their own address decides. Both pointers must
    // take part, as IsEqual compares both.
    if (kind == MetaItemKind::TrackSegment && parent != other.parent)
        return Address(parent) < Address(other.parent);
    return Address(item) < Address(other.item);
}

// Counts direct children only: a track answers its segments, not their points. A project answers
// 0, so its lists cannot be reached by index through SetToChild.
std::size_t MetaItem::GetChildCount() const
{
    if (item == nullptr)
        return 0;
    switch (kind) {
    case MetaItemKind::WaypointList:
    case MetaItemKind::Route:
    case MetaItemKind::TrackSegment:
        return GetPoints()->size();
    case MetaItemKind::RouteList:
        return GetRouteList()->size();
    case MetaItemKind::TrackList:
        return GetTrackList()->size();
    case MetaItemKind::Track:
        return GetTrack()->size();
    default:
        return 0;
    }
}

void MetaItem::SetToChild(const MetaItem& container, std::size_t index)
{
    // This also covers a null item and kinds without children, whose count is 0, so the
    // container's pointers are followed below only when there is a child to fetch.
    if (index >= container.GetChildCount()) {
        Clear();
        return;
    }
    // The container may be this very reference: read it before writing.
    switch (container.kind) {
    case MetaItemKind::RouteList:
        SetRoute((*container.GetRouteList())[index]);
        break;
    case MetaItemKind::TrackList:
        SetTrack((*container.GetTrackList())[index]);
        break;
    case MetaItemKind::Track: {
        Track* track = container.GetTrack();
        SetTrackSegment((*track)[index], track);
        break;
    }
    case MetaItemKind::WaypointList:
    case MetaItemKind::Route:
    case MetaItemKind::TrackSegment:
        SetPoint((*container.GetPoints())[index]);
        break;
    default:
        Clear();
        break;
    }
}

// Each case looks the item up before it writes, so when the answer is false both outputs keep
// their former values.
bool MetaItem::GetParent(ProjectContent& content, MetaItem& parentOut, std::ptrdiff_t& indexOut) const
{
    std::ptrdiff_t index = -1;
    switch (kind) {
    case MetaItemKind::WaypointList:
    case MetaItemKind::RouteList:
    case MetaItemKind::TrackList:
        // The lists have no index within the project, hence -1 along with true. Their item is not
        // compared with the lists of the content.
        parentOut.SetProject(&content);
        indexOut = -1;
        return true;
    case MetaItemKind::Route:
        index = content.routes.IndexOf(GetRoute());
        if (index < 0)
            return false;
        parentOut.SetRouteList(&content.routes);
        break;
    case MetaItemKind::Track:
        index = content.tracks.IndexOf(GetTrack());
        if (index < 0)
            return false;
        parentOut.SetTrackList(&content.tracks);
        break;
    case MetaItemKind::TrackSegment:
        if (parent == nullptr)
            return false;
        // The search covers the parent track alone; whether that track belongs to the content is
        // not tested here, but IsInProject does so.
        index = parent->IndexOf(GetTrackSegment());
        if (index < 0)
            return false;
        parentOut.SetTrack(parent);
        break;
    case MetaItemKind::Point:
        // Only the project's own waypoints are searched: a point of a route or segment gives
        // false, though IsInProject finds it.
        index = content.waypoints.IndexOf(GetPoint());
        if (index < 0)
            return false;
        parentOut.SetWaypointList(&content.waypoints);
        break;
    default:
        return false;
    }
    indexOut = index;
    return true;
}

bool MetaItem::IsChildOf(const MetaItem& container) const
{
    // Without this test a reference of kind None would pass as a child of the project, where any
    // kind but Project is accepted.
    if (kind == MetaItemKind::None)
        return false;
    switch (container.kind) {
    case MetaItemKind::Project:
        return kind != MetaItemKind::Project;
    case MetaItemKind::WaypointList:
        return kind == MetaItemKind::Point;
    case MetaItemKind::RouteList:
        return kind == MetaItemKind::Route;
    // Segments count here as well as tracks, though they lie one level deeper.
    case MetaItemKind::TrackList:
        return kind == MetaItemKind::Track || kind == MetaItemKind::TrackSegment;
    // The one case that compares objects; the others go by kind alone and do not show that the
    // item is in that very container.
    case MetaItemKind::Track:
        return kind == MetaItemKind::TrackSegment && parent == container.item;
    default:
        return false;
    }
}

// Counts through all levels, unlike GetChildCount: a track with segments of 5 and 7 points gives
// 12 here and 2 there.
std::size_t MetaItem::CountPoints() const
{
    if (item == nullptr)
        return 0;
    switch (kind) {
    case MetaItemKind::Project: {
        const ProjectContent* p = GetProject();
        return p->waypoints.size() + CountRoutePoints(p->routes) + CountTrackPoints(p->tracks);
    }
    case MetaItemKind::RouteList:
        return CountRoutePoints(*GetRouteList());
    case MetaItemKind::TrackList:
        return CountTrackPoints(*GetTrackList());
    case MetaItemKind::Track:
        return GetTrack()->CountPoints();
    case MetaItemKind::WaypointList:
    case MetaItemKind::Route:
    case MetaItemKind::TrackSegment:
        return GetPoints()->size();
    case MetaItemKind::Point:
        return 1;
    default:
        return 0;
    }
}

bool MetaItem::IsInProject(const ProjectContent& project) const
{
    switch (kind) {
    case MetaItemKind::Project:
        return item == &project;
    case MetaItemKind::WaypointList:
        return item == &project.waypoints;
    case MetaItemKind::RouteList:
        return item == &project.routes;
    case MetaItemKind::TrackList:
        return item == &project.tracks;
    case MetaItemKind::Route:
        return project.routes.IndexOf(GetRoute()) >= 0;
    case MetaItemKind::Track:
        return project.tracks.IndexOf(GetTrack()) >= 0;
    case MetaItemKind::TrackSegment:
        // The parent is looked at only once it is known to be a track of the project.
        return parent != nullptr && project.tracks.IndexOf(parent) >= 0 && parent->IndexOf(GetTrackSegment()) >= 0;
    case MetaItemKind::Point: {
        // The costliest case, since a point carries no reference to its holder: the waypoints,
        // then the routes, then each segment are searched until the first hit.
        const Waypoint* point = GetPoint();
        if (project.waypoints.IndexOf(point) >= 0)
            return true;
        for (const Route* route : project.routes) {
            if (route->IndexOf(point) >= 0)
                return true;
        }
        for (const Track* track : project.tracks) {
            for (const TrkSeg* segment : *track) {
                if (segment->IndexOf(point) >= 0)
                    return true;
            }
        }
        return false;
    }
    default:
        return false;
    }
}

// Both sides must be of the same kind, so points do not pass from a route to a segment this way.
// The method is const because it changes the containers pointed to, not the reference. True means
// that the move was handed on, not that anything changed place.
bool MetaItem::MoveChildren(const MetaItem& source, const IndexSet& children, std::int64_t position) const
{
    if (kind != source.kind || item == nullptr || source.item == nullptr)
        return false;
    const auto at = static_cast<std::ptrdiff_t>(position);
    switch (kind) {
    case MetaItemKind::WaypointList:
    case MetaItemKind::Route:
    case MetaItemKind::TrackSegment:
        GetPoints()->MoveFrom(*source.GetPoints(), children, at);
        return true;
    case MetaItemKind::RouteList:
        GetRouteList()->MoveFrom(*source.GetRouteList(), children, at);
        return true;
    case MetaItemKind::TrackList:
        GetTrackList()->MoveFrom(*source.GetTrackList(), children, at);
        return true;
    case MetaItemKind::Track:
        GetTrack()->MoveFrom(*source.GetTrack(), children, at);
        return true;
    default:
        return false;
    }
}

bool MetaItem::GetDisplayName(std::wstring& text) const
{
    // Answered before the item is tested, so these two kinds succeed with an empty name even when
    // the item is null.
    switch (kind) {
    case MetaItemKind::WaypointList:
    case MetaItemKind::RouteList:
        text.clear();
        return true;
    default:
        break;
    }
    if (item == nullptr)
        return false;
    switch (kind) {
    case MetaItemKind::Project:
        text = GetProject()->name;
        return true;
    case MetaItemKind::Route:
        text = GetRoute()->name;
        return true;
    case MetaItemKind::Track:
        text = GetTrack()->name;
        return true;
    case MetaItemKind::TrackSegment:
        if (parent == nullptr)
            return false;
        // A segment takes its track's name, so a track "Ridge" gives "Ridge(Segment)" for each of
        // its segments and the text does not tell them apart.
        text = parent->name + L"(Segment)";
        return true;
    case MetaItemKind::Point:
        text = GetPoint()->name;
        return true;
    default:
        return false;
    }
}

// An empty comment still answers true; false means that the kind has none to offer or the item is
// null, and leaves the text as it was.
bool MetaItem::GetComment(std::wstring& text) const
{
    if (item == nullptr)
        return false;
    switch (kind) {
    case MetaItemKind::Route:
        text = GetRoute()->comment;
        return true;
    case MetaItemKind::Track:
        text = GetTrack()->comment;
        return true;
    case MetaItemKind::Point:
        text = GetPoint()->comment;
        return true;
    default:
        return false;
    }
}

bool MetaItem::GetPointLink(std::wstring& text) const
{
    const Waypoint* point = GetPoint();
    return point != nullptr && point->GetLink(&text);
}

// Searching before adding keeps one entry per item, so indices gathered in several calls meet in
// one set. The reference returned lies inside the list and must not be used once its entry is
// gone.
IndexSet& FindOrAddSelection(ItemPointSelections& selections, const MetaItem& item)
{
    for (ItemPointSelection& entry : selections) {
        if (entry.item.IsEqual(item))
            return entry.indices;
    }
    selections.push_back(ItemPointSelection{item, IndexSet()});
    return selections.back().indices;
}

// Looks at the items only, not at their indices, which NamesChildren checks; an empty list gives
// true.
bool AllInProject(const ItemPointSelections& selections, const ProjectContent& project)
{
    for (const ItemPointSelection& entry : selections) {
        if (!entry.item.IsInProject(project))
            return false;
    }
    return true;
}

bool NamesChildren(const MetaItem& item, const IndexSet& children)
{
    // The largest index decides for the whole set: with 4 children, {0, 3} passes and {0, 4} does
    // not. The empty test must come first, as back needs an element.
    return children.empty() || children.back() < item.GetChildCount();
}

std::size_t CountSelectedPoints(const ItemPointSelections& selections)
{
    std::size_t n = 0;
    for (const ItemPointSelection& entry : selections) {
        std::size_t children = entry.item.GetChildCount();
        for (IndexSet::Index i : entry.indices) {
            if (i >= children)
                break; // ascending: no further index names a child
            MetaItem child;
            child.SetToChild(entry.item, static_cast<std::size_t>(i));
            // A child may itself hold many points: choosing two tracks of 10 and 7 points in a
            // track list adds 17. Entries are summed independently, so a track chosen in one and
            // its segment in another count twice.
            n += child.CountPoints();
        }
    }
    return n;
}
