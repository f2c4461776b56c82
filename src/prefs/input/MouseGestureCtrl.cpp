/*
 * Records a mouse stroke, encodes it as angles and paints either the stroke or a stored gesture. A
 * press starts the recording, moves add points, and the release encodes them and emits
 * StrokeFinished. m_path serves two purposes: after a stroke it holds the resampled points, after
 * SetGesture the figure to display. The three show flags say which of these paintEvent may draw,
 * so they have to change together with the data.
 */
#include "prefs/input/MouseGestureCtrl.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {

Point ToPoint(const QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    return {p.x(), p.y()};
}

} // namespace

CMouseGestureCtrl::CMouseGestureCtrl(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Qt then skips erasing the background, which is why paintEvent must fill the whole field
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Keeps the right button free for drawing; its events arrive as plain mouse events instead of
    // opening a menu.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setAccessibleName(QStringLiteral("Gesture"));
}

void CMouseGestureCtrl::SetGesture(const AngleVector& angles)
{
    if (&angles != &m_angles)
        m_angles = angles;
    MakeDisplayPath();
    m_showStroke = false;
    m_showResampled = false;
    m_showPath = true;
    update();
}

bool CMouseGestureCtrl::MakeDisplayPath()
{
    m_stroke.clear();
    m_path.clear();
    // A tenth is left free on each side: a field of 300 by 180 gives the corners (30, 18) and
    // (270, 162).
    const int dx = static_cast<int>(0.1 * width());
    const int dy = static_cast<int>(0.1 * height());
    return MakeGesturePath(m_angles, Rect{dx, dy, width() - dx, height() - dy}, m_path);
}

bool CMouseGestureCtrl::EncodeStroke()
{
    // Old results go first, so a stroke that yields no angles leaves the vector empty, not holding
    // the previous gesture.
    m_path.clear();
    m_angles.clear();
    return encodeStroke(m_stroke, m_angleCount, m_angles, m_path);
}

void CMouseGestureCtrl::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    // Another button pressed during a stroke neither restarts it here nor ends it on release.
    if (!m_recording && event->button() == DrawingButton())
        BeginStroke(ToPoint(event));
    event->accept();
}

void CMouseGestureCtrl::mouseMoveEvent(QMouseEvent* event)
{
    if (m_recording)
        AddStrokePoint(ToPoint(event));
    event->accept();
}

void CMouseGestureCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_recording && event->button() == DrawingButton())
        EndStroke(ToPoint(event));
    event->accept();
}

void CMouseGestureCtrl::BeginStroke(Point point)
{
    if (m_recording)
        StopRecording();
    m_stroke.clear();
    m_path.clear();
    m_angles.clear();
    m_stroke.push_back(point);
    m_recording = true;
    m_showStroke = true;
    m_showResampled = false;
    m_showPath = false;
    // With the grab, moves and the release still arrive when the pointer leaves the field, so the
    // stroke gets its end.
    grabMouse();
    update();
}

void CMouseGestureCtrl::AddStrokePoint(Point point)
{
    m_stroke.push_back(point);
    update();
}

void CMouseGestureCtrl::EndStroke(Point point)
{
    if (!m_recording)
        return;
    m_stroke.push_back(point);
    EncodeStroke();
    m_showStroke = true;
    m_showResampled = true;
    m_showPath = false;
    // The recording ends and the mouse is released before the signal, since a slot may open a
    // message box, as the test dialog does for an empty gesture.
    StopRecording();
    emit StrokeFinished();
}

void CMouseGestureCtrl::StopRecording()
{
    // A grab held by some other widget is left alone.
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    m_recording = false;
    update();
}

void CMouseGestureCtrl::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void CMouseGestureCtrl::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void CMouseGestureCtrl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A shown figure keeps filling the field.
    if (m_showPath && !m_recording)
        MakeDisplayPath();
}

void CMouseGestureCtrl::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::Mid));
    // A one pixel outline extends past the rectangle's width and height, so it is drawn one
    // smaller to stay visible at the right and bottom.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (m_showStroke && !m_stroke.empty()) {
        painter.setPen(QPen(QColor(255, 0, 0), 1));
        for (const Point& p : m_stroke)
            painter.drawLine(p.x, p.y, p.x + 1, p.y + 1);
    }
    // Drawn after the stroke, so the crosses lie on top of the red dots.
    if (m_showResampled && !m_path.empty()) {
        painter.setPen(QPen(QColor(0, 0, 255), 1));
        for (const Point& p : m_path) {
            painter.drawLine(p.x - 1, p.y, p.x + 2, p.y);
            painter.drawLine(p.x, p.y - 1, p.x, p.y + 2);
        }
    }
    if (m_showPath && m_path.size() > 1) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(QColor(127, 127, 127), 3));
        // The circle around the first point shows where the gesture begins.
        painter.drawEllipse(QRect(m_path[0].x - 3, m_path[0].y - 3, 6, 6));
        QPolygon polyline;
        for (const Point& p : m_path)
            polyline << QPoint(p.x, p.y);
        painter.drawPolyline(polyline);
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}
