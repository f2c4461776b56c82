#pragma once

#include "mapview/draw/MapItem.h"
#include "mapview/widget/tools/MapTool.h"

// The drag of an insertion: the new point follows the mouse (Ctrl held:
// without snapping) and stays on the release. Only inside an action.
class CInsertDragTool : public CMapTool {
public:
    int GetMode() const override { return CMapView::ModeInsertDrag; }
    void Move(CMapView& view, const Point& point, bool /*moved*/) override
    {
        for (CMapItem* item : PickList(view))
            item->InsertDragTo(InputServer(view), point, IsCtrlHeld(view));
        view.UpdateCursor();
        view.update();
    }
    bool Release(CMapView& view, const Point& point) override
    {
        for (CMapItem* item : std::vector<CMapItem*>(PickList(view)))
            item->EndInsert(view.GetMapServer(), point);
        PickList(view).clear();
        return true;
    }
    void Cancel(CMapView& view) override
    {
        for (CMapItem* item : PickList(view))
            item->CancelInsert();
        PickList(view).clear();
    }
    int GetCursor(const CMapView& view) const override { return PickedEditCursor(view); }
    bool EditsPickedItems() const override { return true; }
};
