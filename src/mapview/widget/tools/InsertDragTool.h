#pragma once

#include "mapview/draw/MapItem.h"
#include "mapview/widget/tools/MapTool.h"

#include <algorithm>

// The drag of an insertion: the new point follows the mouse (Ctrl held:
// without snapping) and stays on the release. Only inside an action, which
// the insert tool hands on with the item that began the insertion.
class CInsertDragTool : public CMapTool {
public:
    using CMapTool::CMapTool;
    void Start(CMapItem* item) { TakePicks({item}); }
    void Move(CMapView& view, const Point& point, bool /*moved*/) override
    {
        for (CMapItem* item : Picks())
            item->InsertDragTo(InputServer(view), point, IsCtrlHeld(view));
        view.UpdateCursor();
        view.update();
    }
    bool Release(CMapView& view, const Point& point) override
    {
        for (CMapItem* item : std::vector<CMapItem*>(Picks()))
            item->EndInsert(view.GetMapServer(), point);
        Picks().clear();
        return true;
    }
    void Cancel(CMapView& /*view*/) override
    {
        for (CMapItem* item : Picks())
            item->CancelInsert();
        Picks().clear();
    }
    int GetCursor(const CMapView& /*view*/) const override { return PickedEditCursor(); }
    bool EditsPickedItems() const override { return true; }
    bool WorksOn(const CMapItem* item) const override
    {
        return std::find(GetPicks().begin(), GetPicks().end(), item) != GetPicks().end();
    }
};
