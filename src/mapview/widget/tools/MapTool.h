#pragma once

#include "mapview/widget/MapView.h"
#include "mapview/widget/tools/MapToolSet.h"

#include <QRegion>

#include <string>
#include <vector>

class QPainter;

// One tool mode of the map view, in the shape of CMapStencil: the view keeps
// the current and the remembered mode in its tool set and forwards the input
// of a mouse action to the tool of the action's mode. Press follows the
// common start of an action (the anchor and the start point are set, the
// tool's picks are empty), Move comes with every move while the action runs,
// Release with the button's release (true: the view cancels the action
// afterwards, which brings back the mode the action began in), Cancel when
// the action is dropped. Each view has a tool of its own for each mode, which
// keeps the state of its action; it reaches the other tools through the
// view's tool set.
//
// A new mode is one new file with its tool and one row in a tool table
// (MapToolTable.cpp for the view's own modes); the row gives its id.
class CMapTool {
public:
    explicit CMapTool(CMapToolSet& tools) : m_tools(tools) {}
    virtual ~CMapTool() = default;
    CMapTool(const CMapTool&) = delete;
    CMapTool& operator=(const CMapTool&) = delete;

    // The mode id the tool stands for: its row's in the tool table (one of
    // CMapView::ToolMode for the view's own modes); -1 for a tool of no row.
    int GetMode() const { return m_mode; }

    // A left press while no action runs: by default the tool's action starts.
    virtual void OnLeftButton(CMapView& view, const Point& point) { view.BeginToolAction(point, GetMode()); }
    virtual void Press(CMapView& /*view*/, const Point& /*point*/) {}
    // moved: the mouse left the hit radius's half around the action start.
    virtual void Move(CMapView& /*view*/, const Point& /*point*/, bool /*moved*/) {}
    virtual bool Release(CMapView& /*view*/, const Point& /*point*/) { return true; }
    virtual void Cancel(CMapView& /*view*/) {}

    // Whether the action's anchor may lie beyond the map's edges (the
    // server converts the pixel unbounded).
    virtual bool AnchorsUnbounded() const { return false; }
    // Whether the action starts at a point beside the map, where there is no
    // position to anchor it.
    virtual bool StartsBesideMap(const CMapView& /*view*/, const Point& /*point*/) const { return false; }
    // The mode of the middle button's action.
    virtual int GetMiddleButtonMode() const { return CMapView::ModeMove; }
    // A right press before the right button's action begins.
    virtual void OnRightButton(CMapView& /*view*/, const Point& /*point*/) {}
    // Whether a running action or drawing follows the cursor when the view
    // scrolls under it.
    virtual bool FollowsScroll() const { return true; }
    // Whether the highlighted sheet outline is drawn thick.
    virtual bool HighlightsSheets() const { return false; }
    // Whether the mode picks sheet outlines: it starts with none highlighted.
    virtual bool PicksSheets() const { return false; }

    // Tab, Shift+Tab, Enter and Delete (and a double click, which activates).
    virtual bool Step(CMapView& view, bool previous);
    virtual void Activate(CMapView& view);
    virtual void DeleteKey(CMapView& view);

    // The feedback of a running action over the map, and where it lies (false
    // when it cannot be bounded).
    virtual void DrawFeedback(CMapView& /*view*/, QPainter* /*painter*/) {}
    virtual bool AddFeedbackFootprint(const CMapView& /*view*/, QRegion* /*region*/) const { return true; }

    // The cursor id (CMapView::CursorId); CursorDefault for the arrow.
    virtual int GetCursor(const CMapView& /*view*/) const { return CMapView::CursorDefault; }
    // The status-bar text of the mode; empty for none.
    virtual std::wstring GetStatusText(const CMapView& /*view*/) const { return {}; }

    // Whether the action edits the picked items (a drag, an insertion): the
    // cursor follows their routing state, also after a paint.
    virtual bool EditsPickedItems() const { return false; }

    // Whether leaving the mode makes it the remembered one.
    virtual bool IsRemembered() const { return true; }
    // Enters the mode again for the right-button recall; false when the mode
    // cannot be recalled. A mode with a command of its own is entered as its
    // command does.
    virtual bool Recall(CMapView& view);

    // The items the action picked (see PickItemsAt).
    const std::vector<CMapItem*>& GetPicks() const { return m_picks; }
    // Whether the running action works on the item (drags it, links from or
    // to it): removing the item cancels the action first.
    virtual bool WorksOn(const CMapItem* item) const;
    // Drops every reference to the item, which leaves the view.
    virtual void Forget(const CMapItem* item);
    // A new action begins: what the last one picked is dropped.
    virtual void Reset();
    // The link the running action draws (a link or a branch drag).
    virtual CMapItem* GetLinkSource() const { return nullptr; }
    virtual Waypoint* GetLinkEnd() const { return nullptr; }

protected:
    CMapToolSet& Tools() const { return m_tools; }

    // Collects the items under the point, topmost first, into the picks.
    void PickItemsAt(CMapView& view, const Point& point);
    // Takes the picks of the tool the action comes from.
    void TakePicks(std::vector<CMapItem*> picks) { m_picks = std::move(picks); }
    std::vector<CMapItem*>& Picks() { return m_picks; }
    // The first picked item that is selected; null when none is.
    CMapItem* SelectedPick() const;
    // Selects the first picked item alone.
    void SelectFirstPick(CMapView& view);
    // A click of the select mode on the picks (Ctrl toggles; the one selected
    // item gets the click; otherwise the next picked item is selected alone).
    void SelectClick(CMapView& view, const Point& point);
    // The release of an action that never became a drag: a click of the
    // select mode, in that mode.
    bool ReleaseAsSelectClick(CMapView& view, const Point& point);
    // The first routing-state cursor of the picked items; CursorDefault without.
    int PickedEditCursor() const;
    // Whether Ctrl is held, as far as the view saw it.
    static bool IsCtrlHeld(const CMapView& view);
    // The server the mouse positions go through (the snapping one if any).
    static IMapServer* InputServer(const CMapView& view);
    // Where the mouse is now, in client pixels.
    static Point MousePos(const CMapView& view);

    // Feedback helpers: the inverted drag rectangle from the action start to
    // the mouse.
    void DrawDragRect(const CMapView& view, QPainter* painter) const;
    void AddDragRectFootprint(const CMapView& view, QRegion* region) const;

private:
    // The tool set gives each tool the mode of the row that made it.
    friend class CMapToolSet;

    CMapToolSet& m_tools;
    std::vector<CMapItem*> m_picks;
    int m_mode = -1;
};
