#pragma once

#include "mapview/widget/MapView.h"

#include <QRegion>

#include <memory>
#include <string>
#include <vector>

class QPainter;

// One tool mode of the map view, in the shape of CMapStencil: the view keeps
// the current and the remembered tool and forwards the input of a mouse action
// to the tool of the action's mode. Press follows the common start of an
// action (the anchor, the start point and empty pick lists are set), Move
// comes with every move while the action runs, Release with the button's
// release (true: the view cancels the action afterwards, which brings back
// the mode the action began in), Cancel when the action is dropped. A tool
// keeps no state of its own: the action's state is the view's, reached
// through the protected helpers, so one instance serves every view.
//
// A new mode is one new file with its tool and one row in MapToolTable.cpp.
class CMapTool {
public:
    virtual ~CMapTool() = default;

    // The mode id the tool stands for (CMapView::ToolMode).
    virtual int GetMode() const = 0;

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
    virtual bool HighlightsSheets(const CMapView& /*view*/) const { return false; }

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
    // cursor follows their routing state, and removing one of them cancels it.
    virtual bool EditsPickedItems() const { return false; }

    // Whether leaving the mode makes it the remembered one.
    virtual bool IsRemembered() const { return true; }
    // Enters the mode again for the right-button recall; false when the mode
    // cannot be recalled.
    virtual bool Recall(CMapView& /*view*/) { return false; }

protected:
    // The view's action state.
    static std::vector<CMapItem*>& PickList(CMapView& view) { return view.m_pickList; }
    static std::vector<Sheetline*>& SheetPickList(CMapView& view) { return view.m_sheetPickList; }
    static Point& ActionStart(CMapView& view) { return view.m_actionStart; }
    static GeoPos& ActionAnchor(CMapView& view) { return view.m_actionAnchor; }
    static CMapItem*& LinkSource(CMapView& view) { return view.m_linkSource; }
    static CMapItem*& LinkTarget(CMapView& view) { return view.m_linkTarget; }
    static Waypoint*& LinkEnd(CMapView& view) { return view.m_linkEnd; }
    static int& RightState(CMapView& view) { return view.m_rightState; }
    static QTimer& RightTimer(CMapView& view) { return view.m_rightTimer; }
    static Sheetline*& HighlightedSheet(CMapView& view) { return view.m_highlightedSheet; }
    static const Point& MousePos(const CMapView& view) { return view.m_mousePos; }
    static std::unique_ptr<CMapStencil>& Stencil(CMapView& view) { return view.m_stencil; }
    static IMapServer* InputServer(const CMapView& view) { return view.InputServer(); }
    static bool IsCtrlHeld(const CMapView& view) { return view.IsCtrlHeld(); }
    static void EndClick(CMapView& view, const Point& point) { view.EndClick(point); }
    // Hands the running action to the tool of another mode, the action
    // having begun in the mode before (both ids).
    static void HandOver(CMapView& view, int before, int mode)
    {
        view.m_modeBeforeAction = before;
        view.m_toolMode = mode;
    }
    static void SetMode(CMapView& view, int mode) { view.m_toolMode = mode; }

    // Collects the items under the point, topmost first, into the pick list.
    static void PickItemsAt(CMapView& view, const Point& point);
    // The first picked item that is selected; null when none is.
    static CMapItem* SelectedPick(CMapView& view);
    // Selects the first picked item alone.
    static void SelectFirstPick(CMapView& view);
    // The first routing-state cursor of the picked items; CursorDefault without.
    static int PickedEditCursor(const CMapView& view);

    // Feedback helpers: the inverted drag rectangle and the link arrow.
    static void DrawDragRect(QPainter* painter, const Point& a, const Point& b);
    static void AddDragRectFootprint(const CMapView& view, QRegion* region);
    static void DrawLinkFeedback(CMapView& view, QPainter* painter);
    static void AddLinkFootprint(const CMapView& view, QRegion* region);
};
