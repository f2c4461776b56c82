#pragma once

#include "geo/model/Waypoint.h"
#include "mapview/draw/MapItem.h"
#include "mapview/widget/tools/MapTool.h"

// Branch: a drag from a point of an item starts a branch there that joins the
// item it is dropped on (see CLinkDragTool); a click selects as a select
// click does.
class CBranchTool : public CMapTool {
public:
    int GetMode() const override { return CMapView::ModeBranch; }
    void Press(CMapView& view, const Point& point) override { PickItemsAt(view, point); }
    void Move(CMapView& view, const Point& point, bool moved) override
    {
        for (CMapItem* item : PickList(view)) {
            Waypoint* end = nullptr;
            if (!item->HitTestBranchStart(view.GetMapServer(), ActionStart(view), &end))
                continue;
            LinkEnd(view) = end;
            if (end != nullptr)
                ActionAnchor(view) = GeoPos{end->lon, end->lat};
            PickList(view).clear();
            LinkSource(view) = item;
            LinkTarget(view) = nullptr;
            HandOver(view, CMapView::ModeBranch, CMapView::ModeBranchDrag);
            view.TrackToolAction(point);
            return;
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
    int GetCursor(const CMapView& /*view*/) const override { return CMapView::CursorBranch; }
    bool Recall(CMapView& view) override
    {
        view.SetModeBranch();
        return true;
    }
};
