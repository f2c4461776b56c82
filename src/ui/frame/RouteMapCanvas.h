#pragma once

#include "mapview/widget/MapView.h"

#include <QImage>

#include <memory>
#include <span>
#include <vector>

class CRouteMapView;

// The map widget of the document's map view; its host (CRouteMapHost)
// mirrors the selection into the document.
class CRouteMapCanvas : public CMapView {
    Q_OBJECT

public:
    // tools: the rows of the view's modes (RouteMapToolRows).
    CRouteMapCanvas(CRouteMapView& owner, std::span<const MapToolRow> tools, QWidget* parent = nullptr);
    CRouteMapView& GetOwner() const { return m_owner; }

    // Makes the list the item list: the items already in the view in a new
    // order (their state kept) and new ones, which the view then owns.
    void SetItemOrder(const std::vector<CMapItem*>& items);
    // The toggle without telling the document.
    bool ToggleItemSelectionQuiet(CMapItem* item) { return ToggleItemSelection(item, true); }

    // Ids of the view's own cursors (drawn with the base view's, see
    // mapview/widget/MapCursors.h).
    static constexpr int CursorDrawWaypoint = 147;
    static constexpr int CursorDrawRoute = 148;
    static constexpr int CursorDrawTrack = 149;
    static constexpr int CursorRouted = 1002; // a routed leg waits for the click
    static constexpr int CursorRouting = 1003; // the leg is being routed

private:
    CRouteMapView& m_owner;
};
