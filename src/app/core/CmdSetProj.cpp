/*
 * Swaps a project's header fields for those of a prepared header, and writes the old ones back on
 * Undo. Do saves the old header before it overwrites it, and both directions end in Announce,
 * which tells the views.
 */
#include "app/core/CmdSetProj.h"

#include "app/docapi/DocView.h"
#include "geo/model/MetaItem.h"

#include <utility>

CmdSetProj::CmdSetProj(const std::wstring& name, IDocView* view, ProjectContent* project,
                       std::unique_ptr<ProjectContent> header, int unused)
    : Cmd(name), m_view(view), m_project(project), m_newHeader(std::move(header)), m_unused(unused)
{
    if (m_project == nullptr || m_newHeader == nullptr)
        SetUndoMode(NothingToDo);
}

CmdSetProj::~CmdSetProj() = default;

bool CmdSetProj::Do()
{
    if (m_project == nullptr || m_newHeader == nullptr) {
        SetState(Failed);
        return false;
    }
    // A redo arrives in state Undone and skips this, so the header kept for Undo remains the one
    // from before the first run.
    if (GetState() == New)
        m_oldHeader.CopyHeader(*m_project);
    m_project->CopyHeader(*m_newHeader);
    Announce();
    SetState(Done);
    return true;
}

bool CmdSetProj::Undo()
{
    if (m_project == nullptr) {
        SetState(Failed);
        return false;
    }
    m_project->CopyHeader(m_oldHeader);
    Announce();
    SetState(Undone);
    return true;
}

void CmdSetProj::Announce()
{
    if (m_view == nullptr)
        return;
    CUpdateHint hint(MetaItem::Project(m_project));
    m_view->UpdateAllViews(HintCode::ProjectChanged, &hint);
    m_view->SetModified();
}
