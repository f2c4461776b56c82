#pragma once

#include "mapview/draw/MapItem.h"
#include "mapview/widget/tools/MapTool.h"

// Synchronise: a click on the selected item synchronises it there; on other
// items it selects as a select click does. A drag drops the click.
class CSyncTool : public CMapTool {
public:
    using CMapTool::CMapTool;
    void Press(CMapView& view, const Point& point) override { PickItemsAt(view, point); }
    void Move(CMapView& view, const Point& /*point*/, bool moved) override
    {
        if (moved)
            view.CancelToolAction();
    }
    bool Release(CMapView& view, const Point& point) override
    {
        if (GetPicks().empty())
            view.ClearSelection();
        else if (CMapItem* selected = SelectedPick(); selected != nullptr)
            selected->SyncAt(view.GetMapServer(), point);
        else
            SelectClick(view, point);
        return true;
    }
    int GetCursor(const CMapView& /*view*/) const override { return CMapView::CursorSync; }
};
