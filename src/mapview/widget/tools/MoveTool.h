#pragma once

#include "mapview/widget/tools/MapTool.h"

// Move: the map follows the dragging mouse.
class CMoveTool : public CMapTool {
public:
    using CMapTool::CMapTool;
    void Press(CMapView& /*view*/, const Point& point) override { m_last = point; }
    void Move(CMapView& view, const Point& point, bool /*moved*/) override
    {
        if (point != m_last && view.ScrollBy(m_last.x - point.x, m_last.y - point.y))
            m_last = point;
    }
    // The map is gripped wherever the press lands, beside the active sheet too:
    // a neighbouring sheet's ground lies there, and a pan needs no position,
    // only the mouse's steps.
    bool StartsBesideMap(const CMapView& /*view*/, const Point& /*point*/) const override { return true; }
    // The middle button zooms in the move mode.
    int GetMiddleButtonMode() const override { return CMapView::ModeZoom; }
    // The view's scrolling is the action itself.
    bool FollowsScroll() const override { return false; }
    // Panning in the middle of picking a sheet keeps its highlight.
    bool HighlightsSheets() const override { return Tools().ModeBeforeAction() == CMapView::ModeMapSelect; }
    int GetCursor(const CMapView& view) const override
    {
        return view.IsActionRunning() ? CMapView::CursorMoving : CMapView::CursorMove;
    }

private:
    // Where the map was dragged from last.
    Point m_last{};
};
