/*
 * Walks the points below project elements depth first, using an explicit stack of frames in place
 * of recursion. One walker covers everything below a root, the other only the children chosen by
 * selection entries, and both finish the top frame before going on with the one beneath it. The
 * position in a frame is moved past a point as soon as that point becomes current, which is what
 * the last-in-container tests rely on. The queries at the end are plain loops that stop at the
 * first point lacking a value.
 */
#include "geo/model/MetaIterator.h"

#include <utility>

namespace {

// Returned by reference when there is no container, so it has to outlive the calls.
const MetaItem EmptyItem;

bool IsPointContainer(MetaItemKind kind)
{
    return kind == MetaItemKind::WaypointList || kind == MetaItemKind::Route ||
           kind == MetaItemKind::TrackSegment;
}

// The children of these kinds hold points or segments themselves, so a walk has to enter them
// instead of returning them.
bool IsWayContainer(MetaItemKind kind)
{
    return kind == MetaItemKind::RouteList || kind == MetaItemKind::TrackList ||
           kind == MetaItemKind::Track;
}

} // namespace

// ---------------------------------------------------------------- MetaItemIterator

MetaItemIterator::MetaItemIterator(const MetaItem& root) { Start(root); }

void MetaItemIterator::Start(const MetaItem& root)
{
    m_stack.clear();
    m_root = root;
    m_current = MetaItem();
    m_count = 0;
    m_countInWay = 0;
    m_countInList = 0;

    // With the stack left empty, the first Next() returns false.
    if (root.item == nullptr)
        return;
    // The three children are the waypoint, route and track lists. A single point gets a frame of
    // count 1, so it is returned once and then popped.
    if (root.kind == MetaItemKind::Project)
        m_stack.push_back(MakeFrame(root, 3));
    else if (root.kind == MetaItemKind::Point)
        m_stack.push_back(MakeFrame(root, 1));
    else if (IsPointContainer(root.kind) || IsWayContainer(root.kind))
        m_stack.push_back(MakeFrame(root, root.GetChildCount()));
}

// Runs when the top frame has no further point to step to. It pops finished frames and pushes
// children until a point becomes current or the stack is empty.
bool MetaItemIterator::NextContainer()
{
    while (!m_stack.empty()) {
        Frame& top = m_stack.back();
        if (top.next >= top.count) {
            m_stack.pop_back();
            // A parent moves on only when its child is finished. After the waypoint list is
            // popped, the project's next goes from 0 to 1, which selects the route list.
            if (!m_stack.empty())
                ++m_stack.back().next;
            continue;
        }

        // The pushes below may move the stack: take what is needed from the top first.
        const MetaItem container = top.item;
        const std::size_t index = top.next;
        switch (container.kind) {
        case MetaItemKind::Project: {
            ProjectContent* project = container.GetProject();
            Frame list;
            if (index == 0)
                list = MakeFrame(MetaItem::WaypointList(&project->waypoints), project->waypoints.size());
            else if (index == 1)
                list = MakeFrame(MetaItem::RouteList(&project->routes), project->routes.size());
            else
                list = MakeFrame(MetaItem::TrackList(&project->tracks), project->tracks.size());
            // Each of the project's lists counts its points from zero; the count over the whole
            // walk runs on.
            m_countInList = 0;
            m_stack.push_back(list);
            break;
        }
        case MetaItemKind::RouteList:
        case MetaItemKind::TrackList:
        case MetaItemKind::Track: {
            // Entering a route or track restarts the count, entering a segment does not. In a
            // track with segments of 3 and 2 points, the first point of the second segment has
            // index 3 in the way.
            if (container.kind != MetaItemKind::Track)
                m_countInWay = 0; // a new way; the count runs on across segments
            MetaItem child;
            child.SetToChild(container, index);
            // An empty child gets count 0 and is popped on the next pass, which also moves this
            // frame on.
            m_stack.push_back(MakeFrame(child, child.GetChildCount()));
            break;
        }
        case MetaItemKind::WaypointList:
        case MetaItemKind::Route:
        case MetaItemKind::TrackSegment: {
            // Next() steps over the points themselves; what comes here is a
            // list that changed under the walk.
            MetaItem point;
            point.SetToChild(container, index);
            m_current = point;
            Step();
            return true;
        }
        // Reached only when the root is a single point; the frame's own item is the result.
        case MetaItemKind::Point:
            m_current = container;
            Step();
            return true;
        default:
            m_stack.pop_back();
            break;
        }
    }
    return false;
}

const MetaItem& MetaItemIterator::GetContainer() const
{
    // For a single-point root the stack holds the point itself, which is no container.
    if (m_stack.empty() || m_root.kind == MetaItemKind::Point)
        return EmptyItem;
    return m_stack.back().item;
}

bool MetaItemIterator::IsLastInContainer() const
{
    if (m_stack.empty() || m_root.kind == MetaItemKind::Point)
        return false;
    // Step has already moved next past the current point, so at the last of 4 points next is 4 and
    // equals count.
    return m_stack.back().next == m_stack.back().count;
}

// ------------------------------------------------------------- MetaItemSetIterator

MetaItemSetIterator::IndexCursor MetaItemSetIterator::IndexCursor::OverSet(const IndexSet& indices,
                                                                           std::size_t limit)
{
    IndexCursor cursor;
    cursor.m_indices.reserve(indices.size());
    // Stopping at the first index past the end relies on the ascending order of the set. Indices
    // 1, 4 and 7 with a limit of 5 leave 1 and 4.
    for (IndexSet::Index i : indices) {
        if (i >= limit)
            break;
        cursor.m_indices.push_back(static_cast<std::size_t>(i));
    }
    return cursor;
}

// Needs no index list: the position itself is the index, from 0 to n-1.
MetaItemSetIterator::IndexCursor MetaItemSetIterator::IndexCursor::OverRange(std::size_t n)
{
    IndexCursor cursor;
    cursor.m_ranged = true;
    cursor.m_end = n;
    return cursor;
}

bool MetaItemSetIterator::IndexCursor::HasMore() const
{
    return m_ranged ? m_pos < m_end : m_pos < m_indices.size();
}

std::size_t MetaItemSetIterator::IndexCursor::Current() const
{
    // Valid only while HasMore() is true; in set mode the access is unchecked.
    return m_ranged ? m_pos : m_indices[m_pos];
}

void MetaItemSetIterator::IndexCursor::Advance() { ++m_pos; }

MetaItemSetIterator::MetaItemSetIterator(const ItemPointSelections& selections)
{
    // The stack is walked from the top: push the entries last to first.
    for (auto entry = selections.rbegin(); entry != selections.rend(); ++entry) {
        const MetaItem& item = entry->item;
        // Project and point entries are dropped here, so the stack starts with containers only.
        if (item.item == nullptr || !(IsPointContainer(item.kind) || IsWayContainer(item.kind)))
            continue;
        IndexCursor cursor = IndexCursor::OverSet(entry->indices, item.GetChildCount());
        if (cursor.HasMore())
            m_stack.push_back({item, std::move(cursor)});
    }
}

bool MetaItemSetIterator::Next()
{
    // Entries are walked independently of each other, so a point reached through two entries is
    // returned twice.
    while (!m_stack.empty()) {
        Frame& top = m_stack.back();
        if (!top.cursor.HasMore()) {
            m_stack.pop_back();
            continue;
        }
        const MetaItemKind kind = top.item.kind;
        if (IsPointContainer(kind)) {
            m_current.SetToChild(top.item, top.cursor.Current());
            top.cursor.Advance();
            ++m_count;
            return true;
        }
        if (IsWayContainer(kind)) {
            MetaItem child;
            child.SetToChild(top.item, top.cursor.Current());
            // Has to happen before the push, which may reallocate the stack and leave top
            // dangling. The parent thus already stands at its next child while this one is walked.
            top.cursor.Advance();
            // Below a selected child nothing is filtered. Indices 0 and 2 of a route list give all
            // points of those two routes, and a selected track is entered segment by segment.
            m_stack.push_back({child, IndexCursor::OverRange(child.GetChildCount())});
            continue;
        }
        if (kind == MetaItemKind::Point) {
            top.cursor.Advance();
            continue;
        }
        m_stack.pop_back();
    }
    return false;
}

const MetaItem& MetaItemSetIterator::GetContainer() const
{
    // A used-up frame stays on the stack until the following Next(), so the container is still
    // known at its last point.
    return m_stack.empty() ? EmptyItem : m_stack.back().item;
}

bool MetaItemSetIterator::IsLastInContainer() const
{
    // Last means last selected: with points 0 and 2 chosen from a route of 5, this is true at
    // point 2.
    return !m_stack.empty() && !m_stack.back().cursor.HasMore();
}

// ------------------------------------------------------------------------ Queries

bool HasElevationEverywhere(const MetaItem& item)
{
    // A null element or kind None yields no points, so the result is true.
    MetaItemIterator it(item);
    while (it.Next()) {
        if (!it.GetWaypoint()->HasElevation())
            return false;
    }
    return true;
}

// Uses the same early exit as the elevation query, so a full walk happens only when no point lacks
// a time.
bool HasTimeEverywhere(const MetaItem& item)
{
    MetaItemIterator it(item);
    while (it.Next()) {
        if (!it.GetWaypoint()->HasTime())
            return false;
    }
    return true;
}
