#pragma once

#include "mapview/core/MapNavigation.h"
#include "mapview/draw/MapItem.h"
#include "mapview/widget/tools/MapTool.h"

// Split: a click on the selected item splits it there (on another item it
// selects that one); a click that moved does nothing.
class CSplitTool : public CMapTool {
public:
    using CMapTool::CMapTool;
    void Press(CMapView& view, const Point& point) override { PickItemsAt(view, point); }
    bool Release(CMapView& view, const Point& point) override
    {
        if (MovedBeyond(Tools().ActionStart(), point, CMapView::kHitRadius / 2))
            return true;
        if (GetPicks().empty())
            view.ClearSelection();
        else if (CMapItem* selected = SelectedPick(); selected != nullptr)
            selected->SplitAt(view.GetMapServer(), point);
        else
            SelectFirstPick(view);
        return true;
    }
    int GetCursor(const CMapView& /*view*/) const override { return CMapView::CursorSplit; }
};
