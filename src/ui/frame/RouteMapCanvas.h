#pragma once

#include "mapview/widget/MapView.h"

#include <QImage>

#include <memory>
#include <vector>

class CRouteMapView;

// The map widget of the document's map view; its host (CRouteMapHost)
// mirrors the selection into the document.
class CRouteMapCanvas : public CMapView {
    Q_OBJECT

public:
    explicit CRouteMapCanvas(CRouteMapView& owner, QWidget* parent = nullptr);

    // Makes the list the item list: the items already in the view in a new
    // order (their state kept) and new ones, which the view then owns.
    void SetItemOrder(const std::vector<CMapItem*>& items);
    // The toggle without telling the document.
    bool ToggleItemSelectionQuiet(CMapItem* item) { return ToggleItemSelection(item, true); }

    // The box tool: purpose 1 picks a download region, 2 copies the box's
    // corner coordinates, 3 copies a snapshot of the map inside it.
    static constexpr int BoxDownload = 1;
    static constexpr int BoxCoordinates = 2;
    static constexpr int BoxSnapshot = 3;
    void OnBoxBegin(const Point& point, int purpose) override;
    void OnBoxTrack(const Point& point, int purpose) override;
    void OnBoxEnd(const Point& point, int purpose) override;
    void DrawBox(QPainter* painter, int purpose) override;
    int GetBoxCursor(int purpose) const override;
    bool UpdateMouseGeoPos(const Point& point, int mode) override;
    // Ids of the view's own cursors (drawn with the base view's, see
    // mapview/widget/MapCursors.h).
    static constexpr int CursorBox = 1001;
    static constexpr int CursorDrawWaypoint = 147;
    static constexpr int CursorDrawRoute = 148;
    static constexpr int CursorDrawTrack = 149;
    static constexpr int CursorRouted = 1002; // a routed leg waits for the click
    static constexpr int CursorRouting = 1003; // the leg is being routed

    // The picture of the view inside the rectangle (clipped to the client
    // area), drawn without the item time limit; a null image when empty.
    QImage Snapshot(const Rect& rect);

private:
    // The end of a download box: the region that fills the view at the box's ground size.
    void EndDownloadBox(const Point& point);

    CRouteMapView& m_owner;
    Point m_boxStart{};
    Point m_boxEnd{};
    GeoPos m_boxCorner1{};
    GeoPos m_boxCorner2{};
};
