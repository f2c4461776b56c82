#pragma once

#include "app/core/Cmd.h"
#include "geo/model/MetaItem.h"

class IDocView;
class ProjectContent;

// Shows or hides the waypoint list, routes and tracks. The command governs
// the lists an item resolves to (the project: all three; a route, a track or
// a segment: its route or track; a point: the waypoint list) and each time it
// runs remembers only what it changed, so Undo turns back exactly what Do
// turned and items that already had the wanted state are never touched.
class CmdSetItemVisibleState : public Cmd {
public:
    // Collects the targets of the item; nothing to do when there are none.
    // view may be null.
    CmdSetItemVisibleState(const std::wstring& name, IDocView* view, ProjectContent* project, const MetaItem& item,
                           bool visible);
    ~CmdSetItemVisibleState() override;

    // Applies the visible value; broadcasts VisibilityChanged (list, changed
    // indices) for each list that changed. Always true.
    bool Do() override;
    // Applies its negation, likewise.
    bool Undo() override;

    // The targets: one entry per list, in the order of first use.
    const ItemPointSelections& GetTargets() const { return m_targets; }

private:
    void Collect(const MetaItem& item);
    void CollectWaypointList();
    void CollectRouteList();
    void CollectTrackList();
    void CollectTrack(const Track* track);
    void Apply(bool visible);

    IDocView* m_view;
    ProjectContent* m_project;
    MetaItem m_item;
    bool m_visible;
    ItemPointSelections m_targets;
};
