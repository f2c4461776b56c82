#pragma once

#include "mapview/draw/MapItem.h"
#include "mapview/widget/tools/InsertDragTool.h"
#include "mapview/widget/tools/MapTool.h"

// Insert: a drag from a leg of an item inserts a point there (see
// CInsertDragTool); a click selects as a select click does.
class CInsertTool : public CMapTool {
public:
    using CMapTool::CMapTool;
    void Press(CMapView& view, const Point& point) override { PickItemsAt(view, point); }
    void Move(CMapView& view, const Point& point, bool moved) override
    {
        auto* drag = Tools().Get<CInsertDragTool>(CMapView::ModeInsertDrag);
        for (CMapItem* item : Picks()) {
            std::unique_ptr<RoutingContext> context = view.GetHost().CreateRoutingContext();
            if (drag != nullptr && item->BeginInsert(view.GetMapServer(), Tools().ActionStart(), context)) {
                Picks().clear();
                drag->Start(item);
                Tools().SetMode(CMapView::ModeInsertDrag);
                view.TrackToolAction(point);
                return;
            }
        }
        if (moved)
            view.CancelToolAction();
    }
    bool Release(CMapView& view, const Point& point) override { return ReleaseAsSelectClick(view, point); }
    int GetCursor(const CMapView& /*view*/) const override { return CMapView::CursorInsert; }
};
