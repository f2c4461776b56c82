#pragma once

#include "mapview/draw/MapItem.h"
#include "mapview/widget/tools/MapTool.h"

#include <algorithm>

// The rectangle of a select drag (the items inside toggle; without Ctrl the
// selection starts empty) or of an erase drag (the topmost selected item
// erases its points inside). Only inside an action.
class CRectSelectTool : public CMapTool {
public:
    using CMapTool::CMapTool;
    void Move(CMapView& view, const Point& /*point*/, bool /*moved*/) override { view.InvalidateOverlays(); }
    bool Release(CMapView& view, const Point& point) override
    {
        const Point start = Tools().ActionStart();
        const Rect rect{std::min(point.x, start.x), std::min(point.y, start.y), std::max(point.x, start.x),
                        std::max(point.y, start.y)};
        const std::vector<CMapItem*>& items = view.GetItems();
        if (Tools().ModeBeforeAction() == CMapView::ModeErase) {
            for (auto it = items.rbegin(); it != items.rend(); ++it) {
                if ((*it)->IsSelected()) {
                    (*it)->EraseInRect(view.GetMapServer(), &rect);
                    break;
                }
            }
            return true;
        }
        if (!IsCtrlHeld(view))
            view.ClearSelection();
        std::vector<CMapItem*> inside;
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            if ((*it)->IsInsideRect(view.GetMapServer(), &rect))
                inside.push_back(*it);
        }
        view.ToggleSelection(inside);
        return true;
    }
    void DrawFeedback(CMapView& view, QPainter* painter) override { DrawDragRect(view, painter); }
    bool AddFeedbackFootprint(const CMapView& view, QRegion* region) const override
    {
        AddDragRectFootprint(view, region);
        return true;
    }
};
