/*
 * Moves waypoints, routes and tracks between an imported content and the project, so the elements
 * have one owner at a time and are not copied. Do appends them and leaves the imported lists
 * empty; Undo takes them out by the recorded positions and fills the imported lists again for the
 * next Do. Views are told list by list, and the document is marked modified once at the end.
 */
#include "app/core/CmdImportProj.h"

#include "app/docapi/DocView.h"
#include "geo/model/MetaItem.h"
#include "geo/model/ProjectContent.h"

#include <utility>

namespace {

void Broadcast(IDocView* view, HintCode code, const MetaItem& list, const IndexSet& positions)
{
    if (view == nullptr)
        return;
    CUpdateHint hint(list, positions);
    view->UpdateAllViews(code, &hint);
}

// Takes the elements at the positions out of the project's list and appends
// them to the imported list, announcing it before and after.
template <class Array>
void MoveBack(IDocView* view, const MetaItem& list, Array& projectList, Array& importedList,
              const IndexSet& positions)
{
    // The first notice goes out while the elements are still at their positions, the second once
    // they have left, so a view can still look them up during the first.
    Broadcast(view, HintCode::ChildrenRemoving, list, positions);
    importedList.MoveFrom(projectList, positions);
    Broadcast(view, HintCode::ChildrenRemoved, list, positions);
}

} // namespace

CmdImportProj::CmdImportProj(const std::wstring& name, IDocView* view, ProjectContent* project,
                             std::unique_ptr<ProjectContent> imported)
    : Cmd(name), m_view(view), m_project(project), m_imported(std::move(imported))
{
    // Tests the member because the parameter is null after the move. The null checks must come
    // before IsEmpty, which is called through the pointer.
    if (m_project == nullptr || m_imported == nullptr || m_imported->IsEmpty())
        SetUndoMode(NothingToDo);
}

CmdImportProj::~CmdImportProj() = default;

bool CmdImportProj::Do()
{
    if (m_project == nullptr || m_imported == nullptr) {
        SetState(Failed);
        return false;
    }
    // Must run before the moves, which change both sizes. With 5 waypoints in the project and 3
    // imported, the positions are 5, 6 and 7; a redo uses them again.
    if (GetState() == New) {
        const std::size_t w = m_project->waypoints.size();
        const std::size_t r = m_project->routes.size();
        const std::size_t t = m_project->tracks.size();
        m_waypointPositions = IndexSet::FromRange(w, w + m_imported->waypoints.size());
        m_routePositions = IndexSet::FromRange(r, r + m_imported->routes.size());
        m_trackPositions = IndexSet::FromRange(t, t + m_imported->tracks.size());
    }
    m_project->waypoints.MoveAllFrom(m_imported->waypoints);
    Broadcast(m_view, HintCode::ChildrenInserted, MetaItem::WaypointList(&m_project->waypoints),
              m_waypointPositions);
    m_project->routes.MoveAllFrom(m_imported->routes);
    Broadcast(m_view, HintCode::ChildrenInserted, MetaItem::RouteList(&m_project->routes), m_routePositions);
    m_project->tracks.MoveAllFrom(m_imported->tracks);
    Broadcast(m_view, HintCode::ChildrenInserted, MetaItem::TrackList(&m_project->tracks), m_trackPositions);
    if (m_view != nullptr)
        m_view->SetModified();
    SetState(Done);
    return true;
}

bool CmdImportProj::Undo()
{
    if (m_project == nullptr || m_imported == nullptr) {
        SetState(Failed);
        return false;
    }
    // The recorded positions fit only while the lists are as Do left them, so later edits of these
    // lists have to be undone first.
    MoveBack(m_view, MetaItem::WaypointList(&m_project->waypoints), m_project->waypoints, m_imported->waypoints,
             m_waypointPositions);
    MoveBack(m_view, MetaItem::RouteList(&m_project->routes), m_project->routes, m_imported->routes,
             m_routePositions);
    MoveBack(m_view, MetaItem::TrackList(&m_project->tracks), m_project->tracks, m_imported->tracks,
             m_trackPositions);
    if (m_view != nullptr)
        m_view->SetModified();
    SetState(Undone);
    return true;
}
