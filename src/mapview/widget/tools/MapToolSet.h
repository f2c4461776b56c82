#pragma once

#include "mapview/widget/MapView.h"
#include "mapview/widget/tools/MapToolTable.h"

#include <map>
#include <memory>
#include <span>
#include <vector>

class CMapItem;
class CMapTool;
class CRightButtonTool;

// The tools of one map view, one made from each row of its tool table, and
// the state of the modes and of the mouse action they share: the current
// mode, the remembered one, the mode the running action began in, the
// action's start point and the position under it. The view owns the set;
// its tools reach one another through it (an action handed on to the tool
// of another mode, the recall of the remembered mode).
class CMapToolSet {
public:
    CMapToolSet(CMapView& view, std::span<const MapToolRow> rows);
    ~CMapToolSet();
    CMapToolSet(const CMapToolSet&) = delete;
    CMapToolSet& operator=(const CMapToolSet&) = delete;

    CMapView& View() const { return m_view; }

    // The tool of a mode; for an id no row names, a tool that does nothing.
    CMapTool& Find(int mode) const;
    CMapTool& Current() const { return Find(m_mode); }
    // The tool of a mode as its class; null when the row makes another.
    template <class Tool>
    Tool* Get(int mode) const
    {
        return dynamic_cast<Tool*>(&Find(mode));
    }
    const MapToolRow* FindRow(int mode) const;
    // The row whose command is the id; null when none is.
    const MapToolRow* FindCommand(unsigned id) const;
    // The tool of the right button's action, which every view has.
    CRightButtonTool& RightButton() const { return *m_right; }

    // Enters the mode as its command does: the action is cancelled, a
    // drawing stops, the view's mode changes and its cursor follows.
    void Enter(int mode);
    // Every tool drops its references to the item (it leaves the view).
    void Forget(const CMapItem* item);

    int Mode() const { return m_mode; }
    // Hands the running action to the tool of another mode (its drag, or the
    // click of the select mode); the mode it began in stays.
    void SetMode(int mode) { m_mode = mode; }
    int RememberedMode() const { return m_remembered; }
    void SetRememberedMode(int mode) { m_remembered = mode; }
    int ModeBeforeAction() const { return m_before; }

    bool IsActionRunning() const { return m_running; }
    // The action begins at the start point in the mode (the mode it began in
    // is remembered; every tool drops what the last action left); it ends
    // back in that mode.
    void BeginAction(int mode, const Point& start);
    void EndAction();
    // A drawing begins in the current mode, which counts as the mode before
    // the action.
    void BeginDrawing() { m_before = m_mode; }
    Point ActionStart() const { return m_start; }
    GeoPos ActionAnchor() const { return m_anchor; }
    void SetActionAnchor(const GeoPos& anchor) { m_anchor = anchor; }

    // Set when the next release of the right button is to do nothing (it
    // ended a recall, a right-button zoom, a press over a link).
    bool IsRightReleaseSwallowed() const { return m_swallowRight; }
    void SwallowRightRelease(bool swallow) { m_swallowRight = swallow; }

private:
    CMapView& m_view;
    std::vector<MapToolRow> m_rows;
    std::map<int, std::unique_ptr<CMapTool>> m_tools;
    std::unique_ptr<CMapTool> m_none;
    CRightButtonTool* m_right = nullptr;

    int m_mode = 0;
    int m_remembered = 0;
    int m_before = 0;
    bool m_running = false;
    Point m_start{};
    GeoPos m_anchor{};
    bool m_swallowRight = false;
};
