// Right-button gestures on the document's map.

#include "ui/frame/RouteMapGestures.h"

#include "app/doc/AppDoc.h"
#include "app/gestures/GestureSet.h"
#include "app/gestures/MapGestureRecorder.h"
#include "ui/frame/RouteMapView.h"

#include <QMainWindow>
#include <QStatusBar>

CRouteMapGestures::CRouteMapGestures(CRouteMapView& view)
    : m_view(view), m_recorder(std::make_unique<MapGestureRecorder>())
{
    m_statusTimer.setSingleShot(true);
    // The lambda holds a bare this. That works because the timer is a member: the connection goes
    // with it and cannot fire after the object.
    QObject::connect(&m_statusTimer, &QTimer::timeout, [this] { SetStatus(nullptr, false); });
}

// Defined here, where MapGestureRecorder is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
CRouteMapGestures::~CRouteMapGestures() = default;

void CRouteMapGestures::Load()
{
    // An empty value stands for the built-in set.
    std::vector<uint8_t> blob = m_view.GetDocument().GetSettings().GesturesV2;
    if (blob.empty())
        LoadDefaultGestureBlob(blob);
    // A blob that cannot be loaded leaves an empty set, not a partly read one.
    if (!m_recorder->GetGestureSet().Load(blob))
        m_recorder->GetGestureSet().RemoveAll();
}

void CRouteMapGestures::SetStatus(const std::wstring* text, bool clearLater)
{
    // Null when the view's top-level window is no QMainWindow. The text is then skipped, but the
    // timer below is still started or stopped.
    auto* frame = qobject_cast<QMainWindow*>(m_view.window());
    QStatusBar* status = frame != nullptr ? frame->statusBar() : nullptr;
    if (text == nullptr) {
        m_statusTimer.stop();
        if (status != nullptr)
            status->clearMessage();
        return;
    }
    if (status != nullptr)
        status->showMessage(QStringLiteral("Mouse Gesture: %1").arg(QString::fromStdWString(*text)));
    // Without clearLater a pending timeout must be stopped, or the result of the previous gesture
    // would clear the "tracking" text of the next one.
    if (clearLater)
        m_statusTimer.start(kGestureStatusMs);
    else
        m_statusTimer.stop();
}

void CRouteMapGestures::Begin(const Point& point)
{
    SetStatus(nullptr, false);
    m_recorder->Begin(point);
}

void CRouteMapGestures::Track(const Point& point)
{
    const std::wstring tracking = L"tracking";
    SetStatus(&tracking, false);
    m_recorder->AddPoint(point);
}

void CRouteMapGestures::End()
{
    const int32_t id = m_recorder->Recognise();
    std::wstring text = L"not recognized";
    // A negative id means no match and keeps the text above. A match without a command name shows
    // its number, so id 57 reads "57".
    if (id >= 0 && !m_recorder->GetCommandName(id, text))
        text = std::to_wstring(id);
    SetStatus(&text, true);
    if (id < 0)
        return;
    const auto command = static_cast<unsigned>(id);
    if (runCommand) {
        runCommand(command);
        return;
    }
    // Without a main window: the view, then the document, while enabled.
    DocCommandState state;
    CAppDoc& document = m_view.GetDocument();
    // True means that the view knows the command, even when it is disabled. A command the view has
    // disabled is therefore not offered to the document.
    if (m_view.OnUpdateCmdUI(command, state)) {
        if (state.enabled)
            m_view.OnCmdMsg(command);
    } else if (document.UpdateCommandState(command, state) && state.enabled) {
        document.OnCommand(command);
    }
}

void CRouteMapGestures::Cancel()
{
    const std::wstring cancelled = L"cancelled";
    SetStatus(&cancelled, true);
    // The points are dropped without Recognise, so no command runs.
    m_recorder->Clear();
}
