#pragma once

#include "mapview/widget/tools/MapTool.h"

class Waypoint;

// The drag of a link or a branch: the topmost item that accepts the source
// under the mouse becomes the target, an arrow shows the link, and the
// release links (or branches) to it. Only inside an action, which the link
// (or branch) tool hands on with the source and its end.
class CLinkDragTool : public CMapTool {
public:
    // link: the drag of a link; otherwise of a branch.
    explicit CLinkDragTool(CMapToolSet& tools, bool link = true) : CMapTool(tools), m_link(link) {}

    // The drag begins from the end (or the branch point) of the source.
    void Start(CMapItem* source, Waypoint* end);

    void Move(CMapView& view, const Point& point, bool moved) override;
    bool Release(CMapView& view, const Point& point) override;
    void Cancel(CMapView& view) override;
    void DrawFeedback(CMapView& view, QPainter* painter) override;
    bool AddFeedbackFootprint(const CMapView& view, QRegion* region) const override;

    bool WorksOn(const CMapItem* item) const override;
    void Forget(const CMapItem* item) override;
    void Reset() override;
    CMapItem* GetLinkSource() const override { return m_source; }
    Waypoint* GetLinkEnd() const override { return m_end; }

private:
    // Where the link line starts: the anchor, or the action start beside the map.
    Point LineStart(const CMapView& view) const;

    bool m_link;
    CMapItem* m_source = nullptr;
    CMapItem* m_target = nullptr;
    Waypoint* m_end = nullptr;
};
