#pragma once

#include "platform/core/Geometry.h"

#include <memory>
#include <vector>

class CMapItem;
class IMapServer;
class MapSymbolServer;
class QPainter;
class Sheetline;
struct RoutingContext;

// How a printed map is spread over pages: pages across and down, and whether
// it keeps the view's aspect ratio.
struct MapPrintPages {
    int across = 1;
    int down = 1;
    bool preserveAspect = false;
};

// What the map view leaves to whoever shows it (CMapView::SetHost): what its
// items mean to a document, the maps beside the current one, gestures, menus
// and what is drawn besides the map and the items. Each default is what a
// view without a host does, so a host overrides only what it knows. Every
// call comes on the view's thread; the view never calls its host while it is
// being destroyed.
class IMapViewHost {
public:
    virtual ~IMapViewHost() = default;

    // --- The selection ---------------------------------------------------------
    // A click, a key or a box selected items: the last of them that is
    // selected now (not told when a toggle unselects).
    virtual void OnItemSelected(CMapItem* /*item*/) {}
    // Copy, Delete (cut: Cut), Properties and the link of the selected items,
    // topmost first; asked only while no action or drawing runs. The link
    // opened with Ctrl+Shift and a click comes with the one item clicked.
    virtual void OnCopyItems(const std::vector<CMapItem*>& /*items*/) {}
    virtual void OnDeleteItems(const std::vector<CMapItem*>& /*items*/, bool /*cut*/) {}
    virtual void OnItemProperties(const std::vector<CMapItem*>& /*items*/) {}
    virtual void OnOpenItemLink(const std::vector<CMapItem*>& /*items*/) {}
    // The context menu at a client point (null: opened from the keyboard).
    virtual void OnContextMenu(const Point* /*point*/) {}

    // --- Mouse gestures with the right button ------------------------------------
    virtual void OnGestureBegin(const Point& /*point*/) {}
    virtual void OnGestureTrack(const Point& /*point*/) {}
    virtual void OnGestureEnd(const Point& /*point*/) {}
    virtual void OnGestureCancel() {}

    // --- Drawing with the stencil --------------------------------------------------
    // Whether a running drawing may end: asked by Escape (fromEscape set) and
    // before a mode command, also while no drawing runs.
    virtual bool QueryEndDrawing(bool /*fromEscape*/) { return true; }
    // A drawing begins (the view's stencil has not begun yet) and ends.
    virtual void OnBeginDrawing() {}
    virtual void OnEndDrawing() {}
    // The running drawing took a point, lost one or follows the mouse.
    virtual void OnDrawingChanged() {}
    // A routing context for a drag or an insertion; null when routing is off.
    virtual std::unique_ptr<RoutingContext> CreateRoutingContext();

    // --- Maps --------------------------------------------------------------------------
    // Opens the map of a sheet outline (Enter, a double click).
    virtual void ActivateSheetline(Sheetline* /*outline*/) {}
    // Steps between the maps at a point (Shift with the wheel or Plus/Minus;
    // null: the view's centre).
    virtual void SwitchMap(const Point* /*at*/, bool /*previous*/) {}
    // Whether the current map's sheet outlines are drawn when the view shows
    // outlines.
    virtual bool AllowsSheetlines() const { return true; }

    // --- Painting ------------------------------------------------------------------------
    // Draws the map of the server (true: it is complete). Out of memory it may
    // throw std::bad_alloc, and the view shows its notice instead.
    virtual bool DrawMap(QPainter* painter, IMapServer& server, bool* incomplete);
    // Over the map and its sheet outlines, under the items.
    virtual void DrawDecorations(QPainter* /*painter*/) {}
    // Over the items, the marker and the tool feedback, under the information box.
    virtual void DrawOverlay(QPainter* /*painter*/) {}
    // The symbols of the items' points; null draws them without.
    virtual MapSymbolServer* GetSymbolServer() { return nullptr; }
    // How a printed map is spread over pages.
    virtual MapPrintPages GetPrintPages() const { return {}; }
};
