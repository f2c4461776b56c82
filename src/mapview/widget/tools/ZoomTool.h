#pragma once

#include "mapview/core/IMapServer.h"
#include "mapview/widget/tools/MapTool.h"

#include <algorithm>
#include <cstdlib>

// Zoom: the rectangle dragged (more than 5 pixels each way) fills the view.
class CZoomTool : public CMapTool {
public:
    int GetMode() const override { return CMapView::ModeZoom; }
    void Move(CMapView& view, const Point& /*point*/, bool /*moved*/) override { view.InvalidateOverlays(); }
    bool Release(CMapView& view, const Point& point) override
    {
        const Point& start = ActionStart(view);
        if (std::abs(point.x - start.x) > 5 || std::abs(point.y - start.y) > 5) {
            const Rect rect{std::min(point.x, start.x), std::min(point.y, start.y), std::max(point.x, start.x),
                            std::max(point.y, start.y)};
            if (view.GetMapServer()->ZoomToRect(rect))
                view.update();
        }
        return true;
    }
    void DrawFeedback(CMapView& view, QPainter* painter) override
    {
        if (MousePos(view) != ActionStart(view))
            DrawDragRect(painter, ActionStart(view), MousePos(view));
    }
    bool AddFeedbackFootprint(const CMapView& view, QRegion* region) const override
    {
        AddDragRectFootprint(view, region);
        return true;
    }
    int GetCursor(const CMapView& /*view*/) const override { return CMapView::CursorZoom; }
    bool Recall(CMapView& view) override
    {
        view.SetModeZoom();
        return true;
    }
};
