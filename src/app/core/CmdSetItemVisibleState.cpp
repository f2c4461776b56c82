/*
 * Turns the visible flags of the waypoint list, routes and tracks on or off. The constructor
 * resolves the item to lists of a project and indices in them, kept in m_targets. Do and Undo both
 * go through Apply, which flips the flags that differ from the wanted value and then cuts
 * m_targets down to what it flipped. That narrowed set is the only record of the change, so each
 * run depends on the one before it.
 */
#include "app/core/CmdSetItemVisibleState.h"

#include "app/docapi/DocView.h"
#include "geo/model/ProjectContent.h"

CmdSetItemVisibleState::CmdSetItemVisibleState(const std::wstring& name, IDocView* view, ProjectContent* project,
                                               const MetaItem& item, bool visible)
    : Cmd(name), m_view(view), m_project(project), m_item(item), m_visible(visible)
{
    if (m_project != nullptr)
        Collect(item);
    if (m_targets.empty())
        SetUndoMode(NothingToDo);
}

CmdSetItemVisibleState::~CmdSetItemVisibleState() = default;

void CmdSetItemVisibleState::Collect(const MetaItem& item)
{
    switch (item.kind) {
    case MetaItemKind::Project:
        CollectWaypointList();
        CollectRouteList();
        CollectTrackList();
        break;
    case MetaItemKind::WaypointList:
    // A point stands for the whole waypoint list, because Apply sets one flag on the list and none
    // on its points.
    case MetaItemKind::Point:
        CollectWaypointList();
        break;
    case MetaItemKind::RouteList:
        CollectRouteList();
        break;
    case MetaItemKind::TrackList:
        CollectTrackList();
        break;
    case MetaItemKind::Route: {
        // The position is negative for a route that is not in this project's list; such an item
        // adds no target.
        const SmartArray<Route>::Position i = m_project->routes.IndexOf(item.GetRoute());
        if (i >= 0)
            FindOrAddSelection(m_targets, MetaItem::RouteList(&m_project->routes))
                .insert(static_cast<IndexSet::Index>(i));
        break;
    }
    case MetaItemKind::Track:
        CollectTrack(item.GetTrack());
        break;
    case MetaItemKind::TrackSegment:
        // The flag that Apply sets is the track's, so a segment is looked up through its parent
        // track.
        CollectTrack(item.parent);
        break;
    default:
        break;
    }
}

void CmdSetItemVisibleState::CollectWaypointList()
{
    Wpts& points = m_project->waypoints;
    // The list has a single flag, yet all its indices are stored: a non-empty set marks the list
    // as a target. An empty list adds no entry, so its flag is not changed.
    if (!points.empty())
        FindOrAddSelection(m_targets, MetaItem::WaypointList(&points)).InsertRange(0, points.size());
}

void CmdSetItemVisibleState::CollectRouteList()
{
    if (!m_project->routes.empty())
        FindOrAddSelection(m_targets, MetaItem::RouteList(&m_project->routes)).InsertRange(0, m_project->routes.size());
}

void CmdSetItemVisibleState::CollectTrackList()
{
    if (!m_project->tracks.empty())
        FindOrAddSelection(m_targets, MetaItem::TrackList(&m_project->tracks)).InsertRange(0, m_project->tracks.size());
}

void CmdSetItemVisibleState::CollectTrack(const Track* track)
{
    const SmartArray<Track>::Position i = m_project->tracks.IndexOf(track);
    if (i >= 0)
        FindOrAddSelection(m_targets, MetaItem::TrackList(&m_project->tracks)).insert(static_cast<IndexSet::Index>(i));
}

bool CmdSetItemVisibleState::Do()
{
    Apply(m_visible);
    SetState(Done);
    return true;
}

bool CmdSetItemVisibleState::Undo()
{
    // This relies on m_targets holding just what the last run flipped; with the full set of the
    // constructor, items that had the wanted state before Do would be turned as well.
    Apply(!m_visible);
    SetState(Undone);
    return true;
}

void CmdSetItemVisibleState::Apply(bool visible)
{
    const std::uint8_t flag = visible ? 1 : 0;
    for (ItemPointSelection& target : m_targets) {
        IndexSet changed;
        switch (target.item.kind) {
        case MetaItemKind::WaypointList: {
            Wpts* points = target.item.GetWaypointList();
            // The index set is empty here when the previous run left the list's flag alone, and
            // then this run must leave it alone too.
            if (!target.indices.empty() && (points->visible != 0) != visible) {
                points->visible = flag;
                changed.InsertRange(0, points->size());
            }
            break;
        }
        case MetaItemKind::RouteList: {
            const SmartArray<Route>& routes = *target.item.GetRouteList();
            for (IndexSet::Index i : target.indices) {
                // The bounds check skips indices past the end should the list be shorter now than
                // when the targets were collected.
                if (i < routes.size() && (routes[i]->visible != 0) != visible) {
                    routes[i]->visible = flag;
                    changed.insert(i);
                }
            }
            break;
        }
        case MetaItemKind::TrackList: {
            const SmartArray<Track>& tracks = *target.item.GetTrackList();
            for (IndexSet::Index i : target.indices) {
                if (i < tracks.size() && (tracks[i]->visible != 0) != visible) {
                    tracks[i]->visible = flag;
                    changed.insert(i);
                }
            }
            break;
        }
        default:
            break;
        }
        // Example: routes 0, 1 and 2 are to be hidden and 1 is hidden already. Do flips 0 and 2
        // and stores {0, 2}; Undo shows these two again and route 1 stays hidden. The set is
        // replaced even when nothing changed, so the next run skips this list.
        target.indices = changed;
        if (!changed.empty() && m_view != nullptr) {
            CUpdateHint hint(target.item, changed);
            m_view->UpdateAllViews(HintCode::VisibilityChanged, &hint);
            m_view->SetModified();
        }
    }
}
