#pragma once

#include "mapview/draw/MapItem.h"
#include "mapview/widget/tools/DragTool.h"
#include "mapview/widget/tools/MapTool.h"

#include <algorithm>

// Select: a click picks the items under it (Ctrl toggles, a click on the one
// selected item passes the click on); a drag moves what can be dragged at the
// start, or else draws a selection rectangle.
class CSelectTool : public CMapTool {
public:
    using CMapTool::CMapTool;
    void Press(CMapView& view, const Point& point) override { PickItemsAt(view, point); }
    void Move(CMapView& view, const Point& point, bool moved) override
    {
        if (!moved)
            return;
        std::vector<CMapItem*>& picks = Picks();
        const Point start = Tools().ActionStart();
        bool dragFound = false;
        for (std::size_t i = 0; i < picks.size();) {
            bool exclusive = false;
            if (!picks[i]->CanDragAt(view.GetMapServer(), start, &exclusive)) {
                picks.erase(picks.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            dragFound = true;
            if (exclusive) {
                picks = {picks[i]};
                break;
            }
            ++i;
        }
        for (CMapItem* item : picks) {
            std::unique_ptr<RoutingContext> context = view.GetHost().CreateRoutingContext();
            item->BeginDrag(view.GetMapServer(), start, context);
        }
        auto* drag = Tools().Get<CDragTool>(CMapView::ModeDrag);
        if (dragFound && drag != nullptr) {
            drag->Start(std::exchange(picks, {}));
            Tools().SetMode(CMapView::ModeDrag);
        } else {
            Tools().SetMode(CMapView::ModeRectSelect);
        }
        view.TrackToolAction(point);
    }
    bool Release(CMapView& view, const Point& point) override
    {
        SelectClick(view, point);
        return true;
    }
    // Beside the map an item may still be drawn (a waypoint's flag above a
    // pole): a click there still picks it.
    bool StartsBesideMap(const CMapView& view, const Point& point) const override
    {
        const std::vector<CMapItem*>& items = view.GetItems();
        return std::any_of(items.begin(), items.end(),
                           [&](CMapItem* item) { return item->HitTest(view.GetMapServer(), point); });
    }
    // The right button selects the item under it first.
    void OnRightButton(CMapView& view, const Point& point) override
    {
        if (!view.IsActionRunning())
            view.SelectItemAt(point);
    }
    bool IsRemembered() const override { return false; }
};
