#pragma once

#include "app/core/Cmd.h"
#include "geo/model/IndexSet.h"

#include <memory>

class IDocView;
class ProjectContent;

// Appends the content of an imported file to the project as one undo step:
// its waypoints, routes and tracks go to the ends of the project's lists.
// The places they take are recorded when the command first runs, so inside a
// macro of several imports each step lands after the steps before it.
class CmdImportProj : public Cmd {
public:
    // Takes the imported content. Nothing to do when it holds no waypoint,
    // route or track. view may be null.
    CmdImportProj(const std::wstring& name, IDocView* view, ProjectContent* project,
                  std::unique_ptr<ProjectContent> imported);
    ~CmdImportProj() override;

    // Moves the imported elements into the project and announces each list
    // (also one that got nothing). Always true for a command that has work.
    bool Do() override;
    // Moves them back into the command; always true.
    bool Undo() override;

    const IndexSet& GetWaypointPositions() const { return m_waypointPositions; }
    const IndexSet& GetRoutePositions() const { return m_routePositions; }
    const IndexSet& GetTrackPositions() const { return m_trackPositions; }

private:
    IDocView* m_view;
    ProjectContent* m_project;
    std::unique_ptr<ProjectContent> m_imported;
    IndexSet m_waypointPositions;
    IndexSet m_routePositions;
    IndexSet m_trackPositions;
};
