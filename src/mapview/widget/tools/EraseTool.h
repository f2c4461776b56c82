#pragma once

#include "mapview/draw/MapItem.h"
#include "mapview/widget/tools/MapTool.h"

// Erase: a click on the selected item erases its point there (on another item
// it selects that one); a drag erases the points inside the rectangle.
class CEraseTool : public CMapTool {
public:
    using CMapTool::CMapTool;
    void Press(CMapView& view, const Point& point) override { PickItemsAt(view, point); }
    void Move(CMapView& view, const Point& point, bool moved) override
    {
        if (!moved)
            return;
        Tools().SetMode(CMapView::ModeRectSelect);
        view.TrackToolAction(point);
    }
    bool Release(CMapView& view, const Point& point) override
    {
        if (GetPicks().empty())
            view.ClearSelection();
        else if (CMapItem* selected = SelectedPick(); selected != nullptr)
            selected->EraseAt(view.GetMapServer(), &point);
        else
            SelectFirstPick(view);
        return true;
    }
    int GetCursor(const CMapView& /*view*/) const override { return CMapView::CursorErase; }
};
