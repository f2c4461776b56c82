#pragma once

#include "app/core/Cmd.h"
#include "geo/model/ProjectContent.h"

#include <memory>

class IDocView;

// Changes the project's header: its name, its description and the visible
// flag of its waypoint list.
class CmdSetProj : public Cmd {
public:
    // Takes the new header; only its header fields are used. The integer has
    // no effect. Nothing to do without a project or a header. view may be null.
    CmdSetProj(const std::wstring& name, IDocView* view, ProjectContent* project,
               std::unique_ptr<ProjectContent> header, int unused);
    ~CmdSetProj() override;

    // The first run keeps the project's header; then the new one is written.
    // Broadcasts ProjectChanged. Always true.
    bool Do() override;
    // Writes the kept header back; broadcasts ProjectChanged. Always true.
    bool Undo() override;

private:
    void Announce();

    IDocView* m_view;
    ProjectContent* m_project;
    std::unique_ptr<ProjectContent> m_newHeader;
    ProjectContent m_oldHeader;
    int m_unused;
};
