#pragma once

#include "geo/model/Waypoint.h"
#include "mapview/draw/MapItem.h"
#include "mapview/widget/tools/MapTool.h"

// Link: a drag from an item's end links that end to the item it is dropped
// on (see CLinkDragTool); a click selects as a select click does.
class CLinkTool : public CMapTool {
public:
    int GetMode() const override { return CMapView::ModeLink; }
    void Press(CMapView& view, const Point& point) override { PickItemsAt(view, point); }
    void Move(CMapView& view, const Point& point, bool moved) override
    {
        for (CMapItem* item : PickList(view)) {
            Waypoint* end = nullptr;
            if (!item->HitTestEnd(view.GetMapServer(), ActionStart(view), &end))
                continue;
            LinkEnd(view) = end;
            if (end != nullptr)
                ActionAnchor(view) = GeoPos{end->lon, end->lat};
            PickList(view).clear();
            LinkSource(view) = item;
            LinkTarget(view) = nullptr;
            HandOver(view, CMapView::ModeLink, CMapView::ModeLinkDrag);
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
    int GetCursor(const CMapView& /*view*/) const override { return CMapView::CursorLink; }
    bool Recall(CMapView& view) override
    {
        view.SetModeLink();
        return true;
    }
};
