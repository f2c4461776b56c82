#pragma once

#include "mapview/draw/MapItem.h"
#include "mapview/widget/tools/MapTool.h"

// Insert: a drag from a leg of an item inserts a point there (see
// CInsertDragTool); a click selects as a select click does.
class CInsertTool : public CMapTool {
public:
    int GetMode() const override { return CMapView::ModeInsert; }
    void Press(CMapView& view, const Point& point) override { PickItemsAt(view, point); }
    void Move(CMapView& view, const Point& point, bool moved) override
    {
        for (CMapItem* item : PickList(view)) {
            std::unique_ptr<RoutingContext> context = view.CreateRoutingContext();
            if (item->BeginInsert(view.GetMapServer(), ActionStart(view), context)) {
                PickList(view) = {item};
                HandOver(view, CMapView::ModeInsert, CMapView::ModeInsertDrag);
                view.TrackToolAction(point);
                return;
            }
        }
        if (moved)
            view.CancelToolAction();
    }
    bool Release(CMapView& view, const Point& point) override
    {
        SetMode(view, CMapView::ModeSelect);
        EndClick(view, point);
        return true;
    }
    int GetCursor(const CMapView& /*view*/) const override { return CMapView::CursorInsert; }
    bool Recall(CMapView& view) override
    {
        view.SetModeInsert();
        return true;
    }
};
