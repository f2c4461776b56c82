#pragma once

#include "mapview/widget/tools/MapTool.h"

#include <QTimer>

// The right button's action. Held still for a second it recalls the
// remembered tool (the tool's timer); dragged it makes a mouse gesture when
// gestures are on (the view's gesture hooks, called from here alone);
// released it returns to Select from another mode, or opens the context menu
// in Select.
class CRightButtonTool : public CMapTool {
public:
    explicit CRightButtonTool(CMapToolSet& tools);

    // The sub-state of the action (CMapView::RightState).
    int GetState() const { return m_state; }
    // Runs while the button is held still, to recall the remembered tool.
    const QTimer& GetTimer() const { return m_timer; }

    // The right button's action starts anywhere.
    bool StartsBesideMap(const CMapView& /*view*/, const Point& /*point*/) const override { return true; }
    void Press(CMapView& view, const Point& point) override;
    void Move(CMapView& view, const Point& point, bool moved) override;
    bool Release(CMapView& view, const Point& point) override;
    void Cancel(CMapView& view) override;
    bool IsRemembered() const override { return false; }

private:
    void OnTimer();

    int m_state = CMapView::RightIdle;
    QTimer m_timer;
};
