/*
 * Decides what a right press becomes: a recall of the remembered mode when held still, a gesture
 * when moved, otherwise a context menu or a return to the select mode. The press sets a state, and
 * the timer, the moves and the release each act on it. Cancel brings it back to idle.
 */
#include "mapview/widget/tools/RightButtonTool.h"

CRightButtonTool::CRightButtonTool(CMapToolSet& tools) : CMapTool(tools)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(CMapView::kRightButtonRecallMs);
    // The timer is its own context object, so the connection ends with it and the captured tool is
    // not called later.
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this]() { OnTimer(); });
}

void CRightButtonTool::Press(CMapView& /*view*/, const Point& /*point*/)
{
    // With select remembered there is nothing to wait for, so the outcome of a click is settled at
    // once.
    if (Tools().RememberedMode() != CMapView::ModeSelect) {
        m_state = CMapView::RightWaitRecall;
        m_timer.start();
    } else {
        const int before = Tools().ModeBeforeAction();
        m_state = (before == CMapView::ModeSelect || before == CMapView::ModeRightButton) ? CMapView::RightToMenu
                                                                                         : CMapView::RightToSelect;
    }
}

void CRightButtonTool::Move(CMapView& view, const Point& point, bool moved)
{
    if (m_state != CMapView::RightGesture && moved) {
        m_timer.stop();
        if (view.AreGesturesEnabled()) {
            m_state = CMapView::RightGesture;
            view.GetHost().OnGestureBegin(Tools().ActionStart());
        } else {
            // With gestures off a drag does nothing: the release falls to the default case and the
            // view just cancels the action.
            m_state = CMapView::RightIdle;
        }
    }
    if (m_state == CMapView::RightGesture)
        view.GetHost().OnGestureTrack(point);
}

bool CRightButtonTool::Release(CMapView& view, const Point& point)
{
    switch (m_state) {
    case CMapView::RightWaitRecall:
        m_timer.stop();
        // Released before the timer fired, so it counts as a click. The state must be settled
        // before EndToolAction, as this call does not carry out the menu or the mode change
        // itself.
        m_state = Tools().ModeBeforeAction() == CMapView::ModeSelect ? CMapView::RightToMenu : CMapView::RightToSelect;
        view.EndToolAction(point);
        return false;
    case CMapView::RightGesture:
        // Set idle before the cancel, or Cancel would report the gesture as cancelled before
        // OnGestureEnd reports its end.
        m_state = CMapView::RightIdle;
        view.CancelToolAction();
        view.GetHost().OnGestureEnd(point);
        return false;
    case CMapView::RightToSelect:
        view.CancelToolAction();
        view.EnterMode(CMapView::ModeSelect);
        return false;
    case CMapView::RightToMenu:
        view.CancelToolAction();
        view.GetHost().OnContextMenu(&point);
        return false;
    default: return true;
    }
}

void CRightButtonTool::Cancel(CMapView& view)
{
    if (m_state == CMapView::RightWaitRecall)
        m_timer.stop();
    else if (m_state == CMapView::RightGesture)
        view.GetHost().OnGestureCancel();
    m_state = CMapView::RightIdle;
}

void CRightButtonTool::OnTimer()
{
    // Held still: the remembered tool comes back, and the release that
    // follows does nothing.
    CMapView& view = Tools().View();
    // The release is swallowed only if the recall worked; the action is cancelled either way.
    if (Tools().Find(Tools().RememberedMode()).Recall(view))
        Tools().SwallowRightRelease(true);
    view.CancelToolAction();
}
