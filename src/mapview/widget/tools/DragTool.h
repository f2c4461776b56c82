#pragma once

#include "mapview/draw/MapItem.h"
#include "mapview/widget/tools/MapTool.h"

// The drag of a select action: the picked items follow the mouse (Ctrl held:
// without snapping) and keep the new place on the release. Only inside an action.
class CDragTool : public CMapTool {
public:
    int GetMode() const override { return CMapView::ModeDrag; }
    void Move(CMapView& view, const Point& point, bool /*moved*/) override
    {
        for (CMapItem* item : PickList(view))
            item->DragTo(InputServer(view), point, IsCtrlHeld(view));
        view.UpdateCursor();
        view.update();
    }
    bool Release(CMapView& view, const Point& point) override
    {
        for (CMapItem* item : std::vector<CMapItem*>(PickList(view)))
            item->EndDrag(view.GetMapServer(), point);
        // The drag ended: nothing is left to cancel.
        PickList(view).clear();
        view.update();
        return true;
    }
    void Cancel(CMapView& view) override
    {
        for (CMapItem* item : PickList(view))
            item->CancelDrag();
        PickList(view).clear();
    }
    int GetCursor(const CMapView& view) const override { return PickedEditCursor(view); }
    bool EditsPickedItems() const override { return true; }
};
