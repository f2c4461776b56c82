/*
 * Builds new routes and tracks from existing elements or loose points and puts them into a project
 * list as undoable steps. The new elements are assembled from copies in a temporary list, so the
 * sources stay whole until a queued deletion takes them out. The insertion and the optional
 * deletion go into a macro owned by the command, and their order matters because both name
 * elements by index. Building happens only while the command's state is New; Do and Undo otherwise
 * just run the macro and record how it went.
 */
#include "app/core/CmdSplitConvert.h"

#include "app/core/CmdStructural.h"
#include "geo/model/ProjectContent.h"

#include <memory>
#include <utility>
#include <vector>

namespace {

// Points of the route or track at the index of a route or track list; 0 for
// any other list and an index that names no element.
std::uint64_t PointsAt(const MetaItem& listItem, std::uint64_t index)
{
    // The index is compared with the list size before the element is read, so an index past the
    // end counts as 0 points.
    if (const SmartArray<Route>* routes = listItem.GetRouteList())
        return index < routes->size() ? (*routes)[index]->size() : 0;
    if (const SmartArray<Track>* tracks = listItem.GetTrackList())
        return index < tracks->size() ? (*tracks)[index]->CountPoints() : 0;
    return 0;
}

// Cuts the points into runs of at most maxPoints, in order, and hands each run
// with its 1-based number and the number of runs to close.
template <class Points, class Close>
void CutIntoParts(const Points& points, std::uint64_t count, std::uint64_t maxPoints, Close&& close)
{
    // Rounds up so that leftover points get a part of their own: 10 points at 4 each give (10 + 3)
    // / 4 = 3 parts, of 4, 4 and 2 points. maxPoints must not be 0 here; Build returns before it
    // would be.
    const std::uint64_t parts = (count + maxPoints - 1) / maxPoints;
    std::uint64_t number = 0;
    auto run = std::make_unique<TrkSeg>();
    std::uint64_t seen = 0;
    for (const Waypoint* point : points) {
        // The run holds copies, so whatever close does with them leaves the source element as it
        // was.
        run->Append(std::make_unique<Waypoint>(*point));
        ++seen;
        // The second test closes a short last run. Both tests can hold for the same point, so 8
        // points at 4 each close twice and leave no empty third part. This needs count to be the
        // exact number of points walked.
        if (run->size() == maxPoints || seen == count) {
            close(*run, ++number, parts);
            // close may have emptied the run, so the next part starts with a new one.
            run = std::make_unique<TrkSeg>();
        }
    }
}

// All points of a track in order, across its segments.
std::vector<const Waypoint*> PointsOf(const Track& track)
{
    // The pointers are borrowed from the track and own nothing. Segment borders disappear here, so
    // one part may hold the end of one segment and the start of the next.
    std::vector<const Waypoint*> points;
    points.reserve(track.CountPoints());
    for (const TrkSeg* segment : track) {
        for (const Waypoint* point : *segment)
            points.push_back(point);
    }
    return points;
}

} // namespace

// ---------------------------------------------------------------------------
// CmdMultiSplitItem

CmdMultiSplitItem::CmdMultiSplitItem(const std::wstring& name, IDocView* view, const MetaItem& listItem,
                                     std::uint64_t index, std::uint64_t maxPoints, int remove)
    : Cmd(name), m_view(view), m_listItem(listItem), m_index(index), m_maxPoints(maxPoints), m_remove(remove),
      m_macro(name)
{
    // An element of exactly maxPoints points would only yield a single part equal to itself. An
    // index that names no element counts 0 points and ends up here too.
    if (m_maxPoints == 0 || PointsAt(m_listItem, m_index) <= m_maxPoints)
        SetUndoMode(NothingToDo);
}

CmdMultiSplitItem::~CmdMultiSplitItem() = default;

std::wstring CmdMultiSplitItem::PartSuffix(std::uint64_t number, std::uint64_t parts)
{
    // The width is ceil(log10(parts)): the smallest w with 10^w >= parts.
    std::size_t width = 0;
    // For 12 parts power takes the values 1 and 10 before it reaches 100, so width is 2 and part 3
    // becomes "_03". For a single part width stays 0 and the number is written unpadded.
    for (std::uint64_t power = 1; power < parts; power *= 10)
        ++width;
    std::wstring digits = std::to_wstring(number);
    if (digits.size() < width)
        digits.insert(0, width - digits.size(), L'0');
    return L"_" + digits;
}

// Queues the commands that Do runs. It must run only once, since another run would add the same
// steps to the macro again.
void CmdMultiSplitItem::Build()
{
    // Counted anew, because the list may have changed since construction. CutIntoParts relies on
    // this count to close the last run.
    const std::uint64_t count = PointsAt(m_listItem, m_index);
    if (m_maxPoints == 0 || count == 0)
        return;
    MetaItemCopy parts; // a temporary route or track list
    // The temporary list takes its kind from m_listItem, which is why each branch below can
    // dereference the matching getter on it.
    parts.CreateEmpty(m_listItem);

    if (const SmartArray<Route>* routes = m_listItem.GetRouteList()) {
        const Route& route = *(*routes)[m_index];
        SmartArray<Route>& out = *parts.Get().GetRouteList();
        CutIntoParts(route, count, m_maxPoints, [&](TrkSeg& run, std::uint64_t number, std::uint64_t total) {
            auto part = std::make_unique<Route>();
            part->name = route.name + PartSuffix(number, total);
            part->colour = route.colour;
            part->visible = route.visible;
            // The run already holds copies, so its points are moved into the part and not copied a
            // second time.
            part->MoveAllFrom(run);
            out.Append(std::move(part));
        });
    } else if (const SmartArray<Track>* tracks = m_listItem.GetTrackList()) {
        const Track& track = *(*tracks)[m_index];
        SmartArray<Track>& out = *parts.Get().GetTrackList();
        CutIntoParts(PointsOf(track), count, m_maxPoints,
                     [&](TrkSeg& run, std::uint64_t number, std::uint64_t total) {
                         auto part = std::make_unique<Track>();
                         part->name = track.name + PartSuffix(number, total);
                         part->colour = track.colour;
                         part->visible = track.visible;
                         // Set to 0 for each part, while name, colour and visible come from the
                         // source track.
                         part->lineType = 0;
                         auto segment = std::make_unique<TrkSeg>();
                         segment->MoveAllFrom(run);
                         part->Append(std::move(segment));
                         out.Append(std::move(part));
                     });
    } else {
        return;
    }

    // The parts go in behind the source, so m_index still names the source when the deletion runs
    // after it. Splitting element 2 into three parts puts them at 3, 4 and 5; with remove set,
    // element 2 then goes and they stand at 2, 3 and 4.
    m_macro.Add(std::make_unique<CmdInsertItems>(EmptyCmdName(), m_view, m_listItem, parts.Get(),
                                                 static_cast<std::int64_t>(m_index + 1)));
    if (m_remove != 0)
        m_macro.Add(std::make_unique<CmdDeleteItems>(EmptyCmdName(), m_view, m_listItem,
                                                     IndexSet::FromIndex(m_index)));
}

bool CmdMultiSplitItem::Do()
{
    if (GetState() == New)
        Build();
    const bool ok = m_macro.Do();
    SetState(ok ? Done : Failed);
    return ok;
}

bool CmdMultiSplitItem::Undo()
{
    const bool ok = m_macro.Undo();
    SetState(ok ? Undone : Failed);
    return ok;
}

// ---------------------------------------------------------------------------
// CmdConvert

namespace {

// The values that mean "none" for the measurements a track carries and a route does not.
void ClearTrackMeasurements(Route& route)
{
    for (Waypoint* point : route) {
        point->heartRate = 0;
        point->cadence = -1;
        point->power = -1;
        point->temperature = NoValue;
    }
}

} // namespace

CmdConvert::CmdConvert(const std::wstring& name, IDocView* view, const MetaItem& targetList, const MetaItem& source,
                       const IndexSet& children, bool remove)
    : Cmd(name), m_macro(name), m_view(view), m_targetList(targetList), m_source(source), m_children(children),
      m_remove(remove)
{
    if (m_source.kind == m_targetList.kind || m_children.empty())
        SetUndoMode(NothingToDo);
}

CmdConvert::~CmdConvert() = default;

// Appends the converted child to m_newList, chosen by the list's kind first and the child's kind
// second. The project itself is not touched. A pair without a conversion returns false, and Build
// then gives up.
bool CmdConvert::ConvertChild(const MetaItem& child)
{
    const MetaItem& list = m_newList.Get();
    if (SmartArray<Route>* routes = list.GetRouteList()) {
        if (const Track* track = child.GetTrack()) {
            auto route = std::make_unique<Route>();
            track->CopyToRoute(*route);
            // Done on the new route, so the source track keeps its measurements.
            ClearTrackMeasurements(*route);
            routes->Append(std::move(route));
            return true;
        }
        if (const Waypoint* point = child.GetPoint()) {
            // The first point creates the route and later ones join it through front(), so any
            // number of chosen points ends up in one route.
            if (routes->empty()) {
                auto route = std::make_unique<Route>();
                route->name = L"FromWpts";
                routes->Append(std::move(route));
            }
            routes->front()->Append(std::make_unique<Waypoint>(*point));
            return true;
        }
        return false;
    }
    if (SmartArray<Track>* tracks = list.GetTrackList()) {
        if (const Route* route = child.GetRoute()) {
            auto track = std::make_unique<Track>();
            track->CopyFromRoute(*route);
            tracks->Append(std::move(track));
            return true;
        }
        if (const Waypoint* point = child.GetPoint()) {
            if (tracks->empty()) {
                auto track = std::make_unique<Track>();
                track->name = L"FromWpts";
                // A track holds its points through segments, so the new track gets one at once;
                // front()->front() below depends on it.
                track->Append(std::make_unique<TrkSeg>());
                tracks->Append(std::move(track));
            }
            tracks->front()->front()->Append(std::make_unique<Waypoint>(*point));
            return true;
        }
        return false;
    }
    return false;
}

// Converts every child before it queues any command, so a child that cannot be converted leaves
// the macro empty and the project unchanged.
bool CmdConvert::Build()
{
    if (m_targetList.kind != MetaItemKind::RouteList && m_targetList.kind != MetaItemKind::TrackList)
        return false;
    m_newList.CreateEmpty(m_targetList);
    for (IndexSet::Index index : m_children) {
        // An index that names no child leaves the reference cleared, which
        // cannot be converted.
        MetaItem child;
        child.SetToChild(m_source, static_cast<std::size_t>(index));
        if (!ConvertChild(child))
            return false;
    }
    // The converted copies already exist in m_newList, so the originals can go first. The index -1
    // makes CmdInsertItems append at the end of the target list.
    if (m_remove)
        m_macro.Add(std::make_unique<CmdDeleteItems>(EmptyCmdName(), m_view, m_source, m_children));
    m_macro.Add(std::make_unique<CmdInsertItems>(EmptyCmdName(), m_view, m_targetList, m_newList.Get(), -1));
    return true;
}

bool CmdConvert::Do()
{
    if (GetState() == New && !Build()) {
        SetState(Failed);
        return false;
    }
    const bool ok = m_macro.Do();
    SetState(ok ? Done : Failed);
    return ok;
}

bool CmdConvert::Undo()
{
    const bool ok = m_macro.Undo();
    SetState(ok ? Undone : Failed);
    return ok;
}
