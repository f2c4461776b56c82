/*
 * Draws a two-thumb slider and turns mouse and keyboard input into changes of the range held by
 * m_model. The model owns the values and the arithmetic; the widget keeps the pixel rectangles of
 * the two thumbs, and the track is whatever lies between them. Input goes to the model first, then
 * UpdateGeometry turns the new values back into rectangles, and update() asks for a repaint. That
 * order matters, because hit testing and key steps read the stored rectangles and track length,
 * not the values. Changes reach listeners as rangeChanged, either through the model's notify
 * callback or from the code that SelectWholeRange returns.
 */
#include "controls/qt/RangeSlider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

CRangeSlider::CRangeSlider(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // The callback must be in place before any input arrives, since drag and key steps emit
    // nothing themselves here.
    m_model.notify = [this](int code) { emit rangeChanged(code); };
    UpdateGeometry();
}

QSize CRangeSlider::sizeHint() const
{
    const int t = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return m_horizontal ? QSize(200, t) : QSize(t, 200);
}

QSize CRangeSlider::minimumSizeHint() const
{
    const int t = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // Room for two square thumbs and one more thumb's length of track: with an extent of 16 the
    // minimum is 48, which leaves 16 pixels of track.
    return m_horizontal ? QSize(3 * t, t) : QSize(t, 3 * t);
}

void CRangeSlider::SetMinMax(double a, double b)
{
    m_model.SetMinMax(a, b);
    UpdateGeometry();
    update();
}

void CRangeSlider::SetRange(double a, double b)
{
    m_model.SetRange(a, b);
    UpdateGeometry();
    update();
}

void CRangeSlider::SetVertical(bool vertical)
{
    // The flags are opposites, so unequal values mean the orientation is already the requested
    // one.
    if (vertical != m_horizontal)
        return;
    m_horizontal = !vertical;
    // Two different calls: QWidget's updateGeometry tells the layout that the size hints have
    // swapped, while UpdateGeometry recomputes the thumb rectangles.
    updateGeometry();
    UpdateGeometry();
    update();
}

void CRangeSlider::SetInverted(bool inverted)
{
    if (inverted == m_model.IsInverted())
        return;
    m_model.SetInverted(inverted);
    UpdateGeometry();
    update();
}

QRect CRangeSlider::GetTrack() const
{
    // QRect's corner points are inclusive, hence the +1 and -1. When the thumbs touch, the result
    // has zero length and isValid() is false, which the mouse handlers check for.
    if (m_horizontal)
        return QRect(QPoint(m_leftThumb.right() + 1, 0), QPoint(m_rightThumb.left() - 1, height() - 1));
    return QRect(QPoint(0, m_leftThumb.bottom() + 1), QPoint(m_leftThumb.right(), m_rightThumb.top() - 1));
}

// The geometry that the mouse and the keys use: recomputed whenever the
// values or the size change, as the paint would.
void CRangeSlider::UpdateGeometry()
{
    const int t = m_horizontal ? height() : width();
    const int length = m_horizontal ? width() : height();
    m_thumbSize = t;
    // Both thumbs are squares of the widget's thickness and lie outside the scale, so values map
    // onto the length left over. A 200 by 16 slider has 200 - 32 = 168 pixels of track.
    m_trackLength = length - 2 * m_thumbSize;
    const int f = m_model.PixelOf(m_model.Left(), m_trackLength);
    const int g = m_model.PixelOf(m_model.Right(), m_trackLength);
    const int s = m_thumbSize;
    if (m_horizontal) {
        m_leftThumb = QRect(QPoint(f, 0), QPoint(f + s - 1, t - 1));
        // The right thumb is shifted by one thumb size so that equal values put the thumbs side by
        // side instead of on top of each other. With s = 16, f = 0 and g = 168, the left thumb
        // covers 0 to 15, the right one 184 to 199, and the track 16 to 183.
        m_rightThumb = QRect(QPoint(s + g, 0), QPoint(g + 2 * s - 1, t - 1));
    } else {
        m_leftThumb = QRect(QPoint(0, f), QPoint(t - 1, f + s - 1));
        m_rightThumb = QRect(QPoint(0, s + g), QPoint(t - 1, g + 2 * s - 1));
    }
}

void CRangeSlider::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateGeometry();
}

void CRangeSlider::paintEvent(QPaintEvent*)
{
    UpdateGeometry();
    QPainter painter(this);
    const bool enabled = isEnabled();
    const bool focused = hasFocus();
    const int t = m_horizontal ? height() : width();

    // The background of a scroll bar's groove.
    QStyleOptionSlider groove;
    groove.initFrom(this);
    groove.orientation = m_horizontal ? Qt::Horizontal : Qt::Vertical;
    groove.rect = rect();
    painter.fillRect(rect(), palette().brush(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Mid));

    // The thumbs: arrow buttons pointing at each other.
    const auto drawThumb = [&](const QRect& box, bool first) {
        QStyleOptionSlider option;
        option.initFrom(this);
        option.orientation = m_horizontal ? Qt::Horizontal : Qt::Vertical;
        option.rect = box;
        // On a scale of 0 to 1, each button gets the position that leaves it room to move: the
        // add-line button stands at 0, the sub-line button at 1.
        option.minimum = 0;
        option.maximum = 1;
        option.sliderPosition = first ? 0 : 1;
        option.sliderValue = option.sliderPosition;
        option.subControls = first ? QStyle::SC_ScrollBarAddLine : QStyle::SC_ScrollBarSubLine;
        // Dragging the track sinks neither thumb, as its mode matches neither of them.
        const bool dragged = m_tracking && m_trackMode == (first ? RangeSliderModel::DragMode::LeftThumb
                                                                 : RangeSliderModel::DragMode::RightThumb);
        if (dragged) {
            option.activeSubControls = option.subControls;
            option.state |= QStyle::State_Sunken;
        }
        if (!enabled)
            option.state &= ~QStyle::State_Enabled;
        else if (focused)
            option.state |= QStyle::State_MouseOver;
        // The add-line button of a scroll bar points right (down); the sub-line button left (up).
        style()->drawControl(first ? QStyle::CE_ScrollBarAddLine : QStyle::CE_ScrollBarSubLine, &option, &painter,
                             this);
        // The arrows point at each other, whatever the style drew.
        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.state = option.state;
        // A quarter is cut from each side, so a 16 pixel thumb gets an 8 pixel arrow in its
        // middle.
        arrow.rect = box.adjusted(box.width() / 4, box.height() / 4, -box.width() / 4, -box.height() / 4);
        const QStyle::PrimitiveElement element =
            m_horizontal ? (first ? QStyle::PE_IndicatorArrowRight : QStyle::PE_IndicatorArrowLeft)
                         : (first ? QStyle::PE_IndicatorArrowDown : QStyle::PE_IndicatorArrowUp);
        style()->drawPrimitive(element, &arrow, &painter, this);
    };
    drawThumb(m_leftThumb, true);
    drawThumb(m_rightThumb, false);

    // The track between the thumbs.
    QRect track;
    if (m_horizontal)
        track = QRect(QPoint(m_leftThumb.right() + 1, 1), QPoint(m_rightThumb.left() - 1, t - 2));
    else
        track = QRect(QPoint(1, m_leftThumb.bottom() + 1), QPoint(t - 2, m_rightThumb.top() - 1));
    if (!track.isEmpty() && (enabled || !m_horizontal))
        painter.fillRect(track, palette().brush(QPalette::Active, QPalette::Base));
    // The focus frame is inset by 2 pixels on each side, so a track of 4 pixels or less would
    // leave it no area.
    if (enabled && focused && track.width() > 4 && track.height() > 4) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = track.adjusted(2, 2, -2, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void CRangeSlider::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    update();
    // Another button pressed during a drag goes to the base class and leaves the drag's mode and
    // offset untouched.
    if (event->button() != Qt::LeftButton || m_tracking) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    const QRect parts[] = {m_leftThumb, m_rightThumb, GetTrack()};
    const RangeSliderModel::DragMode modes[] = {RangeSliderModel::DragMode::LeftThumb,
                                                RangeSliderModel::DragMode::RightThumb,
                                                RangeSliderModel::DragMode::Track};
    for (int i = 0; i < 3; ++i) {
        const QRect& part = parts[i];
        if (!part.isValid() || !part.contains(point))
            continue;
        m_tracking = true;
        m_trackMode = modes[i];
        // Centres with integer halves, as the drag step expects.
        const QPoint centre((part.left() + part.right() + 1) / 2, (part.top() + part.bottom() + 1) / 2);
        // The distance from the part's centre to the click is kept so that the part does not jump
        // under the cursor. A thumb covering 0 to 15 has its centre at 8; a click at 10 stores 2,
        // and a move to 30 then passes 28 to Drag.
        m_clickOffset = point - centre;
        break;
    }
    event->accept();
}

void CRangeSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_tracking) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    const int centre = m_horizontal ? point.x() - m_clickOffset.x() : point.y() - m_clickOffset.y();
    m_model.Drag(m_trackMode, centre, m_thumbSize, m_trackLength);
    // The thumbs are placed from the model's values, not from the cursor, so they show what the
    // model made of the drag.
    UpdateGeometry();
    update();
}

void CRangeSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_tracking && event->button() == Qt::LeftButton) {
        m_tracking = false;
        update();
    }
    QWidget::mouseReleaseEvent(event);
}

void CRangeSlider::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt delivers the second press of a double click here instead of to mousePressEvent, so it
    // starts no drag.
    if (!m_tracking && event->button() == Qt::LeftButton && GetTrack().isValid() &&
        GetTrack().contains(event->position().toPoint())) {
        const int code = m_model.SelectWholeRange();
        // A negative code means there is nothing to report, so neither the signal nor a repaint
        // follows.
        if (code >= 0) {
            emit rangeChanged(code);
            UpdateGeometry();
            update();
        }
    }
    event->accept();
}

void CRangeSlider::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    const int decrease = m_horizontal ? Qt::Key_Left : Qt::Key_Up;
    const int increase = m_horizontal ? Qt::Key_Right : Qt::Key_Down;
    if (!ctrl && (event->key() == decrease || event->key() == increase)) {
        // The track length goes along because the model holds no pixel sizes of its own here; it
        // must match the current geometry.
        if (m_model.StepKey(event->key() == increase, shift, m_trackLength)) {
            UpdateGeometry();
            update();
        }
        // The arrow key is consumed even when the step changed nothing, so at the end of the scale
        // it does not pass on to the parent widget.
        event->accept();
        return;
    }
    if (!ctrl && event->key() == Qt::Key_Space) {
        const int code = m_model.SelectWholeRange();
        if (code >= 0) {
            emit rangeChanged(code);
            UpdateGeometry();
            update();
        }
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CRangeSlider::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void CRangeSlider::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}
