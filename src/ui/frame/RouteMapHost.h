#pragma once

#include "mapview/widget/MapViewHost.h"

#include <memory>
#include <vector>

class CRouteMapView;

// What the document's map view adds to its map widget: the selection goes to
// the document, gestures to the view's recorder, drawing and editing follow
// the settings, and the relief shading, the home icon and the bookmark pins
// are drawn with the map.
class CRouteMapHost : public IMapViewHost {
public:
    explicit CRouteMapHost(CRouteMapView& view);
    ~CRouteMapHost() override;
    CRouteMapHost(const CRouteMapHost&) = delete;
    CRouteMapHost& operator=(const CRouteMapHost&) = delete;

    // The item selected last is the document's selected item too.
    void OnItemSelected(CMapItem* item) override;
    // The items become a selection list for one document operation
    // (RouteMapViewEditing.cpp).
    void OnDeleteItems(const std::vector<CMapItem*>& items, bool cut) override;
    void OnItemProperties(const std::vector<CMapItem*>& items) override;
    void OnOpenItemLink(const std::vector<CMapItem*>& items) override;
    void OnContextMenu(const Point* point) override;

    // Right-button gestures go to the view's recorder (CRouteMapGestures).
    void OnGestureBegin(const Point& point) override;
    void OnGestureTrack(const Point& point) override;
    void OnGestureEnd(const Point& point) override;
    void OnGestureCancel() override;

    // A running drawing ends as "EscapeMode" says for Escape, otherwise when
    // the user agrees to keep or drop it (or the view's queryEndDrawing says).
    bool QueryEndDrawing(bool fromEscape) override;
    // Each drawing starts with the routing profile of the settings; the
    // other views wait for its end, and the way-length pane follows it.
    void OnBeginDrawing() override;
    void OnEndDrawing() override;
    void OnDrawingChanged() override;
    // A drag or insertion on a track routes its legs with the same profile
    // while Ctrl is held; null when routing is off.
    std::unique_ptr<RoutingContext> CreateRoutingContext() override;

    // Sheets and map steps are the view's sheet feature (CRouteMapSheets);
    // outlines show for the families that have them.
    void ActivateSheetline(Sheetline* outline) override;
    void SwitchMap(const Point* at, bool previous) override;
    bool AllowsSheetlines() const override;

    // The map, the relief shading over it, or the shading alone on white
    // when the map is not to be drawn under it ("ShadingMapEnable").
    bool DrawMap(QPainter* painter, IMapServer& server, bool* incomplete) override;
    // The home icon ("HomeShowIcon"), not printed.
    void DrawDecorations(QPainter* painter) override;
    // The bookmark pins of the current map, not printed.
    void DrawOverlay(QPainter* painter) override;
    // The point symbols while "SymbolsShow" is on.
    MapSymbolServer* GetSymbolServer() override;
    // "PrintMapTilesX", "PrintMapTilesY" (at least 1) and
    // "PrintMapPreserveAspectRatio".
    MapPrintPages GetPrintPages() const override;

private:
    CRouteMapView& m_view;
    std::unique_ptr<MapSymbolServer> m_symbols;
};
