#pragma once

#include "mapview/widget/tools/MapTool.h"

// Box: the derived view's rectangle tool with a purpose (copying coordinates,
// a snapshot); the view's box hooks do the work and draw the box.
class CBoxTool : public CMapTool {
public:
    using CMapTool::CMapTool;
    int GetMode() const override { return CMapView::ModeBox; }
    // The purpose of the box, given when the mode is entered.
    int GetPurpose() const { return m_purpose; }
    void SetPurpose(int purpose) { m_purpose = purpose; }

    void Press(CMapView& view, const Point& point) override { view.OnBoxBegin(point, m_purpose); }
    void Move(CMapView& view, const Point& point, bool /*moved*/) override
    {
        view.OnBoxTrack(point, m_purpose);
        view.update();
    }
    bool Release(CMapView& view, const Point& point) override
    {
        // The box's end may cancel (and restart) the action itself.
        view.OnBoxEnd(point, m_purpose);
        return true;
    }
    void Cancel(CMapView& view) override { view.OnBoxCancel(m_purpose); }
    void DrawFeedback(CMapView& view, QPainter* painter) override { view.DrawBox(painter, m_purpose); }
    // The derived view draws the box where it likes.
    bool AddFeedbackFootprint(const CMapView& /*view*/, QRegion* /*region*/) const override { return false; }
    int GetCursor(const CMapView& view) const override { return view.GetBoxCursor(m_purpose); }
    bool IsRemembered() const override { return false; }

private:
    int m_purpose = 0;
};
