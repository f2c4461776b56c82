#pragma once

#include "mapview/draw/MapItem.h"
#include "mapview/widget/tools/MapTool.h"

#include <algorithm>

// The drag of a select action: the picked items follow the mouse (Ctrl held:
// without snapping) and keep the new place on the release. Only inside an
// action, which the select tool hands on with the items it began to drag.
class CDragTool : public CMapTool {
public:
    using CMapTool::CMapTool;
    void Start(std::vector<CMapItem*> items) { TakePicks(std::move(items)); }
    void Move(CMapView& view, const Point& point, bool /*moved*/) override
    {
        for (CMapItem* item : Picks())
            item->DragTo(InputServer(view), point, IsCtrlHeld(view));
        view.UpdateCursor();
        view.update();
    }
    bool Release(CMapView& view, const Point& point) override
    {
        for (CMapItem* item : std::vector<CMapItem*>(Picks()))
            item->EndDrag(view.GetMapServer(), point);
        // The drag ended: nothing is left to cancel.
        Picks().clear();
        view.update();
        return true;
    }
    void Cancel(CMapView& /*view*/) override
    {
        for (CMapItem* item : Picks())
            item->CancelDrag();
        Picks().clear();
    }
    int GetCursor(const CMapView& /*view*/) const override { return PickedEditCursor(); }
    bool EditsPickedItems() const override { return true; }
    bool WorksOn(const CMapItem* item) const override
    {
        return std::find(GetPicks().begin(), GetPicks().end(), item) != GetPicks().end();
    }
};
