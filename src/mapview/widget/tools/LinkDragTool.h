#pragma once

#include "mapview/draw/MapItem.h"
#include "mapview/widget/tools/MapTool.h"

// The drag of a link or a branch: the topmost item that accepts the source
// under the mouse becomes the target, an arrow shows the link, and the
// release links (or branches) to it. Only inside an action.
class CLinkDragTool : public CMapTool {
public:
    // link: the drag of a link; otherwise of a branch.
    explicit CLinkDragTool(bool link) : m_link(link) {}

    int GetMode() const override { return m_link ? CMapView::ModeLinkDrag : CMapView::ModeBranchDrag; }
    void Move(CMapView& view, const Point& point, bool /*moved*/) override
    {
        CMapItem*& target = LinkTarget(view);
        target = nullptr;
        const std::vector<CMapItem*>& items = view.GetItems();
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            const bool accepts = m_link ? (*it)->CanLinkTo(view.GetMapServer(), point, LinkSource(view), LinkEnd(view))
                                        : (*it)->CanBranchTo(view.GetMapServer(), point, LinkSource(view));
            if (accepts) {
                target = *it;
                break;
            }
        }
        view.InvalidateOverlays();
    }
    bool Release(CMapView& view, const Point& point) override
    {
        CMapItem* source = LinkSource(view);
        CMapItem* target = LinkTarget(view);
        if (source && target) {
            if (m_link)
                target->LinkTo(view.GetMapServer(), point, source, LinkEnd(view));
            else
                target->BranchTo(view.GetMapServer(), point, source, LinkEnd(view));
        }
        return true;
    }
    void DrawFeedback(CMapView& view, QPainter* painter) override { DrawLinkFeedback(view, painter); }
    bool AddFeedbackFootprint(const CMapView& view, QRegion* region) const override
    {
        AddLinkFootprint(view, region);
        return true;
    }

private:
    bool m_link;
};
