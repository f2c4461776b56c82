#pragma once

#include "mapview/widget/MapView.h"

#include <QImage>

#include <memory>
#include <span>
#include <vector>

class CRouteMapView;

// The map widget of the document's map view: the base map window whose
// selection is mirrored into the document.
class CRouteMapCanvas : public CMapView {
    Q_OBJECT

public:
    // tools: the rows of the view's modes (RouteMapToolRows).
    CRouteMapCanvas(CRouteMapView& owner, std::span<const MapToolRow> tools, QWidget* parent = nullptr);
    CRouteMapView& GetOwner() const { return m_owner; }

    bool ToggleItemSelection(CMapItem* item) override;
    void ToggleSelection(const std::vector<CMapItem*>& items) override;
    // Makes the list the item list: the items already in the view in a new
    // order (their state kept) and new ones, which the view then owns.
    void SetItemOrder(const std::vector<CMapItem*>& items);
    // The base toggle, without telling the document.
    bool ToggleItemSelectionQuiet(CMapItem* item) { return CMapView::ToggleItemSelection(item); }

    bool AreSheetlinesShown() const override;
    // Shows the outline's sheet (see CRouteMapView::ActivateSheetline).
    void ActivateSheetline(Sheetline* outline) override;
    // The keyboard's and the wheel's map step (see CRouteMapView::SwitchMapSheet).
    void SwitchMap(const Point* at, bool previous) override;
    void DrawMapDecorations(QPainter* painter) override;
    // The items' labels in the label font, on a transparent background.
    void DrawItems(QPainter* painter, QPainter* overlay, QImage* overlayImage, IMapServer* server,
                   bool* incomplete) override;
    bool DrawInfoBox(QPainter* painter) override;
    void DrawOutOfMemory(QPainter* painter) override;
    // The map, the relief shading over it, or the shading alone on white
    // when the map is not to be drawn under it ("ShadingMapEnable").
    bool DrawMap(QPainter* painter, bool* incomplete) override;
    MapSymbolServer* GetSymbolServer() override;
    bool GetPrintPreserveAspect() const override;
    void GetPrintTiles(int* across, int* down) const override;

    // Drawing ends only when the owner agrees.
    bool QueryEndDrawing(bool fromEscape) override;
    void OnBeginDrawing() override;
    void OnEndDrawing() override;

    // Ids of the view's own cursors (drawn with the base view's, see
    // mapview/widget/MapCursors.h).
    static constexpr int CursorDrawWaypoint = 147;
    static constexpr int CursorDrawRoute = 148;
    static constexpr int CursorDrawTrack = 149;
    static constexpr int CursorRouted = 1002; // a routed leg waits for the click
    static constexpr int CursorRouting = 1003; // the leg is being routed

    // Each drawing starts with the routing profile of the settings.
    bool BeginDrawing(const Point& point) override;
    // A drag or insertion on a track routes its legs with the same profile
    // while Ctrl is held; null when routing is off.
    std::unique_ptr<RoutingContext> CreateRoutingContext() override;

    // The selected items go to the owner's document (RouteMapViewEditing.cpp).
    void OnCopyItems(const std::vector<CMapItem*>& items) override;
    void OnDeleteItems(const std::vector<CMapItem*>& items, bool cut) override;
    void OnItemProperties(const std::vector<CMapItem*>& items) override;
    void OnOpenItemLink(const std::vector<CMapItem*>& items) override;
    void OnContextMenu(const Point* point) override;

    // Right-button gestures go to the owner's recorder (CRouteMapGestures).
    void OnGestureBegin(const Point& point) override;
    void OnGestureTrack(const Point& point) override;
    void OnGestureEnd(const Point& point) override;
    void OnGestureCancel() override;

    // The drawing's length changes with these: the pane shows it at once.
    void DrawingMouseMove(const Point& point) override;
    void DrawingButtonUp(const Point& point) override;
    void DrawingRemoveLastPoint() override;

private:
    CRouteMapView& m_owner;
};
