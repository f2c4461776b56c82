#pragma once

#include "mapview/widget/tools/MapTool.h"

// Move: the map follows the dragging mouse.
class CMoveTool : public CMapTool {
public:
    int GetMode() const override { return CMapView::ModeMove; }
    void Move(CMapView& view, const Point& point, bool /*moved*/) override
    {
        Point& start = ActionStart(view);
        if (point != start && view.ScrollBy(start.x - point.x, start.y - point.y))
            start = point;
    }
    // The middle button zooms in the move mode.
    int GetMiddleButtonMode() const override { return CMapView::ModeZoom; }
    // The view's scrolling is the action itself.
    bool FollowsScroll() const override { return false; }
    // Panning in the middle of picking a sheet keeps its highlight.
    bool HighlightsSheets(const CMapView& view) const override
    {
        return view.GetModeBeforeAction() == CMapView::ModeMapSelect;
    }
    int GetCursor(const CMapView& view) const override
    {
        return view.IsActionRunning() ? CMapView::CursorMoving : CMapView::CursorMove;
    }
    bool Recall(CMapView& view) override
    {
        view.SetModeMove();
        return true;
    }
};
