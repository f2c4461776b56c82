/*
 * Lets the user drag a rectangle to zoom into. Moves only invalidate the overlays, so that the
 * drag rectangle can be redrawn; Release takes the start point from the tool set and asks the map
 * server for the zoom.
 */
#pragma once

#include "mapview/core/IMapServer.h"
#include "mapview/widget/tools/MapTool.h"

#include <algorithm>
#include <cstdlib>

// Zoom: the rectangle dragged (more than 5 pixels each way) fills the view.
class CZoomTool : public CMapTool {
public:
    using CMapTool::CMapTool;
    void Move(CMapView& view, const Point& /*point*/, bool /*moved*/) override { view.InvalidateOverlays(); }
    bool Release(CMapView& view, const Point& point) override
    {
        const Point start = Tools().ActionStart();
        // One axis beyond 5 is enough: a drag of 6 by 2 zooms, 5 by 5 does not.
        if (std::abs(point.x - start.x) > 5 || std::abs(point.y - start.y) > 5) {
            // Ordered corners let the drag run in any direction.
            const Rect rect{std::min(point.x, start.x), std::min(point.y, start.y), std::max(point.x, start.x),
                            std::max(point.y, start.y)};
            if (view.GetMapServer()->ZoomToRect(rect))
                view.update();
        }
        return true;
    }
    void DrawFeedback(CMapView& view, QPainter* painter) override { DrawDragRect(view, painter); }
    bool AddFeedbackFootprint(const CMapView& view, QRegion* region) const override
    {
        AddDragRectFootprint(view, region);
        return true;
    }
    int GetCursor(const CMapView& /*view*/) const override { return CMapView::CursorZoom; }
};
