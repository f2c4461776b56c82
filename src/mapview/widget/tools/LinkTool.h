/*
 * Turns a press on an item's end, or on its branch start, into a link or branch drag, and anything
 * less into a select click. The press collects the items under the mouse, and the first move that
 * finds a grip among them hands the action to the drag tool. That tool then gets the remaining
 * moves and the release.
 */
#pragma once

#include "geo/model/Waypoint.h"
#include "mapview/draw/MapItem.h"
#include "mapview/widget/tools/LinkDragTool.h"
#include "mapview/widget/tools/MapTool.h"

// Link: a drag from an item's end links that end to the item it is dropped
// on (see CLinkDragTool); a click selects as a select click does.
class CLinkTool : public CMapTool {
public:
    explicit CLinkTool(CMapToolSet& tools, bool link = true) : CMapTool(tools), m_link(link) {}

    void Press(CMapView& view, const Point& point) override { PickItemsAt(view, point); }
    void Move(CMapView& view, const Point& point, bool moved) override
    {
        // The hit tests use the action's start, not the current point, so where the button went
        // down decides the drag. The moved flag is not needed for it.
        const int dragMode = m_link ? CMapView::ModeLinkDrag : CMapView::ModeBranchDrag;
        auto* drag = Tools().Get<CLinkDragTool>(dragMode);
        for (CMapItem* item : Picks()) {
            Waypoint* end = nullptr;
            const bool hit = m_link ? item->HitTestEnd(view.GetMapServer(), Tools().ActionStart(), &end)
                                    : item->HitTestBranchStart(view.GetMapServer(), Tools().ActionStart(), &end);
            if (!hit || drag == nullptr)
                continue;
            // The line then starts exactly at the waypoint, not at the pixel pressed.
            if (end != nullptr)
                Tools().SetActionAnchor(GeoPos{end->lon, end->lat});
            // Clearing the picks invalidates the loop's iterators, so this branch has to return.
            Picks().clear();
            drag->Start(item, end);
            Tools().SetMode(dragMode);
            view.TrackToolAction(point);
            return;
        }
        // A smaller movement keeps the action alive, so it can still end as a click.
        if (moved)
            view.CancelToolAction();
    }
    bool Release(CMapView& view, const Point& point) override { return ReleaseAsSelectClick(view, point); }
    int GetCursor(const CMapView& /*view*/) const override
    {
        return m_link ? CMapView::CursorLink : CMapView::CursorBranch;
    }

private:
    bool m_link;
};
