// Right-button gestures on the document's map: the canvas hands the drag to
// the recorder, a recognised gesture runs its menu command, and the main
// window's status line tells what happened.

#include "ui/frame/RouteMapView.h"

#include "app/gestures/GestureSet.h"
#include "app/gestures/MapGestureRecorder.h"

#include <QMainWindow>
#include <QStatusBar>

void CRouteMapCanvas::OnGestureBegin(const Point& point) { m_owner.OnGestureBegin(point); }
void CRouteMapCanvas::OnGestureTrack(const Point& point) { m_owner.OnGestureTrack(point); }
void CRouteMapCanvas::OnGestureEnd(const Point&) { m_owner.OnGestureEnd(); }
void CRouteMapCanvas::OnGestureCancel() { m_owner.OnGestureCancel(); }

void CRouteMapView::LoadGestures()
{
    // An empty value stands for the built-in set.
    std::vector<uint8_t> blob = m_document.GetSettings().GesturesV2;
    if (blob.empty())
        LoadDefaultGestureBlob(blob);
    if (!m_gestures->GetGestureSet().Load(blob))
        m_gestures->GetGestureSet().RemoveAll();
}

void CRouteMapView::SetGestureStatus(const std::wstring* text, bool clearLater)
{
    auto* frame = qobject_cast<QMainWindow*>(window());
    QStatusBar* status = frame != nullptr ? frame->statusBar() : nullptr;
    if (text == nullptr) {
        m_gestureStatusTimer.stop();
        if (status != nullptr)
            status->clearMessage();
        return;
    }
    if (status != nullptr)
        status->showMessage(QStringLiteral("Mouse Gesture: %1").arg(QString::fromStdWString(*text)));
    if (clearLater)
        m_gestureStatusTimer.start(kGestureStatusMs);
    else
        m_gestureStatusTimer.stop();
}

void CRouteMapView::OnGestureBegin(const Point& point)
{
    SetGestureStatus(nullptr, false);
    m_gestures->Begin(point);
}

void CRouteMapView::OnGestureTrack(const Point& point)
{
    const std::wstring tracking = L"tracking";
    SetGestureStatus(&tracking, false);
    m_gestures->AddPoint(point);
}

void CRouteMapView::OnGestureEnd()
{
    const int32_t id = m_gestures->Recognise();
    std::wstring text = L"not recognized";
    if (id >= 0 && !m_gestures->GetCommandName(id, text))
        text = std::to_wstring(id);
    SetGestureStatus(&text, true);
    if (id < 0)
        return;
    const auto command = static_cast<unsigned>(id);
    if (runGestureCommand) {
        runGestureCommand(command);
        return;
    }
    // Without a main window: the view, then the document, while enabled.
    DocCommandState state;
    if (OnUpdateCmdUI(command, state)) {
        if (state.enabled)
            OnCmdMsg(command);
    } else if (m_document.UpdateCommandState(command, state) && state.enabled) {
        m_document.OnCommand(command);
    }
}

void CRouteMapView::OnGestureCancel()
{
    const std::wstring cancelled = L"cancelled";
    SetGestureStatus(&cancelled, true);
    m_gestures->Clear();
}
