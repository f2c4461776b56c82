#pragma once

#include "mapview/widget/tools/MapTool.h"

// Box: the derived view's rectangle tool with a purpose (copying coordinates,
// a snapshot); the view's box hooks do the work and draw the box.
class CBoxTool : public CMapTool {
public:
    int GetMode() const override { return CMapView::ModeBox; }
    void Press(CMapView& view, const Point& point) override { view.OnBoxBegin(point, view.GetBoxPurpose()); }
    void Move(CMapView& view, const Point& point, bool /*moved*/) override
    {
        view.OnBoxTrack(point, view.GetBoxPurpose());
        view.update();
    }
    bool Release(CMapView& view, const Point& point) override
    {
        // The box's end may cancel (and restart) the action itself.
        view.OnBoxEnd(point, view.GetBoxPurpose());
        return true;
    }
    void Cancel(CMapView& view) override { view.OnBoxCancel(view.GetBoxPurpose()); }
    void DrawFeedback(CMapView& view, QPainter* painter) override { view.DrawBox(painter, view.GetBoxPurpose()); }
    // The derived view draws the box where it likes.
    bool AddFeedbackFootprint(const CMapView& /*view*/, QRegion* /*region*/) const override { return false; }
    int GetCursor(const CMapView& view) const override { return view.GetBoxCursor(view.GetBoxPurpose()); }
    bool IsRemembered() const override { return false; }
};
