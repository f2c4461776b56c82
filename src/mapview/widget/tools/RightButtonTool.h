#pragma once

#include "mapview/widget/tools/MapTool.h"

#include <QTimer>

// The right button's action. Held still for a second it recalls the
// remembered tool (the view's timer); dragged it makes a mouse gesture when
// gestures are on; released it returns to Select from another mode, or opens
// the context menu in Select.
class CRightButtonTool : public CMapTool {
public:
    int GetMode() const override { return CMapView::ModeRightButton; }
    // The right button's action starts anywhere.
    bool StartsBesideMap(const CMapView& /*view*/, const Point& /*point*/) const override { return true; }
    void Press(CMapView& view, const Point& /*point*/) override
    {
        int& state = RightState(view);
        if (view.GetRememberedMode() != CMapView::ModeSelect) {
            state = CMapView::RightWaitRecall;
            RightTimer(view).start();
        } else {
            const int before = view.GetModeBeforeAction();
            state = (before == CMapView::ModeSelect || before == CMapView::ModeRightButton) ? CMapView::RightToMenu
                                                                                          : CMapView::RightToSelect;
        }
    }
    void Move(CMapView& view, const Point& point, bool moved) override
    {
        int& state = RightState(view);
        if (state != CMapView::RightGesture && moved) {
            RightTimer(view).stop();
            if (view.AreGesturesEnabled()) {
                state = CMapView::RightGesture;
                view.OnGestureBegin(ActionStart(view));
            } else {
                state = CMapView::RightIdle;
            }
        }
        if (state == CMapView::RightGesture)
            view.OnGestureTrack(point);
    }
    bool Release(CMapView& view, const Point& point) override
    {
        int& state = RightState(view);
        switch (state) {
        case CMapView::RightWaitRecall:
            RightTimer(view).stop();
            state = view.GetModeBeforeAction() == CMapView::ModeSelect ? CMapView::RightToMenu : CMapView::RightToSelect;
            view.EndToolAction(point);
            return false;
        case CMapView::RightGesture:
            state = CMapView::RightIdle;
            view.CancelToolAction();
            view.OnGestureEnd(point);
            return false;
        case CMapView::RightToSelect:
            view.CancelToolAction();
            view.SetModeSelect();
            return false;
        case CMapView::RightToMenu:
            view.CancelToolAction();
            view.OnContextMenu(&point);
            return false;
        default: return true;
        }
    }
    void Cancel(CMapView& view) override
    {
        if (RightState(view) == CMapView::RightWaitRecall)
            RightTimer(view).stop();
        else if (RightState(view) == CMapView::RightGesture)
            view.OnGestureCancel();
    }
    bool IsRemembered() const override { return false; }
};
