/*
 * Implements a splitter whose first pane keeps its size on resize, the handle that drags it, and
 * the test that finds a bar lying against the outer border. The handle notes the grab point on
 * press, moves the bar live while the mouse moves, and on release calls StopTracking, which snaps
 * the bar and queues DragEnded. Painting passes the bar's rectangle through
 * ClassifySplitterElement and adds a sunken line for the edge it reports.
 */
#include "controls/qt/SplitterWndEx2.h"

#include <QMouseEvent>
#include <algorithm>
#include <QPainter>
#include <QPalette>
#include <QResizeEvent>

SplitterEdge ClassifySplitterElement(Rect& element, const Rect& client, int barWidth, int barHeight, int borderWidth,
                                     int borderHeight, bool isBorder, bool& drawn)
{
    // Either direction being too small is enough: with borders of 2, an element 4 pixels high is
    // not drawn, while a bar of 7 is.
    drawn = !(element.Height() <= 2 * borderHeight || element.Width() <= 2 * borderWidth);
    if (!drawn || isBorder)
        return SplitterEdge::None;
    if (element.Height() == barHeight) {
        // Only the near edge moves, so the element grows: top 3 and bottom 10 become 0 and 10. The
        // bottom and right cases leave the rectangle as it is.
        if (element.top <= 2 * borderHeight) {
            element.top = 0;
            return SplitterEdge::Top;
        }
        if (element.bottom >= client.bottom - 2 * borderHeight)
            return SplitterEdge::Bottom;
    } else if (element.Width() == barWidth) {
        if (element.left <= 2 * borderWidth) {
            element.left = 0;
            return SplitterEdge::Left;
        }
        if (element.right >= client.right - 2 * borderWidth)
            return SplitterEdge::Right;
    }
    return SplitterEdge::None;
}

// --- CSplitterWndEx2 ---------------------------------------------------------------

CSplitterWndEx2::CSplitterWndEx2(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent)
{
    setHandleWidth(kBarSize);
    // Lets a pane shrink to nothing, which the bar needs in order to reach the outer border.
    setChildrenCollapsible(true);
}

CSplitterWndEx2::~CSplitterWndEx2() = default;

QSplitterHandle* CSplitterWndEx2::createHandle()
{
    return new CSplitterHandleEx2(orientation(), this);
}

void CSplitterWndEx2::SetFirstPaneSize(int size)
{
    if (count() < 2)
        return;
    const int extent = orientation() == Qt::Vertical ? height() : width();
    // One bar is taken off the extent before it is shared out: a width of 407 with a bar of 7
    // leaves 400, so a size of 150 gives panes of 150 and 250.
    const int available = std::max(0, extent - handleWidth());
    const int first = std::clamp(size, 0, available);
    QList<int> sizes(count(), 0);
    sizes[0] = first;
    sizes[1] = available - first;
    setSizes(sizes);
}

void CSplitterWndEx2::resizeEvent(QResizeEvent* event)
{
    // Before the first real layout the old size is invalid or empty and there is no pane size
    // worth keeping, so Qt's own distribution stands.
    const bool laidOut = event->oldSize().isValid() && !event->oldSize().isEmpty() && count() >= 2;
    // Must be read before the base class handles the event, since that spreads the new size over
    // the panes.
    const int first = GetFirstPaneSize();
    QSplitter::resizeEvent(event);
    if (laidOut)
        SetFirstPaneSize(first);
}

int CSplitterWndEx2::GetFirstPaneSize() const
{
    const QList<int> all = sizes();
    return all.isEmpty() ? 0 : all[0];
}

void CSplitterWndEx2::StopTracking(int handleIndex, int position)
{
    // Handle 0 belongs to the first pane and has nothing before it to resize, so it is not
    // movable. DragEnded is sent even when the index is refused.
    if (handleIndex > 0 && handleIndex < count()) {
        // Near the top or left border the bar snaps to it.
        if (position < 2 * kBorder)
            position = 0;
        // Positions 0 to 3 have become 0 by now; closestLegalPosition then fits the value to the
        // size limits of the panes.
        moveSplitter(closestLegalPosition(position, handleIndex), handleIndex);
    }
    // Queued, so that receivers run after the handle's mouse release code has returned and may
    // rearrange the splitter. The call is dropped if the splitter is destroyed first.
    QMetaObject::invokeMethod(
        this, [this]() { emit DragEnded(this); }, Qt::QueuedConnection);
}

// --- CSplitterHandleEx2 ------------------------------------------------------------

CSplitterHandleEx2::CSplitterHandleEx2(Qt::Orientation orientation, CSplitterWndEx2* parent)
    : QSplitterHandle(orientation, parent), m_splitter(parent)
{
}

// Gives the position of the bar's near edge, not of the pointer. With the bar at 200, grabbed at
// offset 3 and the pointer now at local 13, the result is 213 - 3 = 210, so the bar does not jump
// to the pointer.
int CSplitterHandleEx2::PositionOf(QMouseEvent* event) const
{
    const QPoint inSplitter = mapToParent(event->position().toPoint());
    return (orientation() == Qt::Vertical ? inSplitter.y() : inSplitter.x()) - m_grabOffset;
}

void CSplitterHandleEx2::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint local = event->position().toPoint();
    m_grabOffset = orientation() == Qt::Vertical ? local.y() : local.x();
    m_tracking = true;
    event->accept();
}

void CSplitterHandleEx2::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_tracking || !(event->buttons() & Qt::LeftButton))
        return;
    // QSplitter::indexOf accepts handles as well as panes. The bar follows the mouse here, without
    // the snap that StopTracking applies at the end.
    const int index = m_splitter->indexOf(this);
    m_splitter->moveSplitter(m_splitter->closestLegalPosition(PositionOf(event), index), index);
}

void CSplitterHandleEx2::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_tracking || event->button() != Qt::LeftButton)
        return;
    m_tracking = false;
    m_splitter->StopTracking(m_splitter->indexOf(this), PositionOf(event));
}

void CSplitterHandleEx2::paintEvent(QPaintEvent* event)
{
    QSplitterHandle::paintEvent(event);
    const QRect g = geometry();
    // Rect gets exclusive right and bottom edges, whereas QRect::right() is left + width - 1;
    // hence the sums.
    Rect element{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    const QRect c = m_splitter->rect();
    const Rect client{c.left(), c.top(), c.left() + c.width(), c.top() + c.height()};
    const int bar = m_splitter->handleWidth();
    // The direction that does not apply gets -1, which no element's size can equal, so only the
    // bar's own orientation is tested.
    const int barWidth = orientation() == Qt::Horizontal ? bar : -1;
    const int barHeight = orientation() == Qt::Vertical ? bar : -1;
    bool drawn = false;
    const SplitterEdge edge = ClassifySplitterElement(element, client, barWidth, barHeight, CSplitterWndEx2::kBorder,
                                                      CSplitterWndEx2::kBorder, false, drawn);
    if (!drawn || edge == SplitterEdge::None)
        return;
    // The two-pixel sunken line at the outer side, in this handle's coordinates.
    QRect strip;
    // Classification used splitter coordinates, but the painter works in those of the handle.
    const int x0 = element.left - g.left();
    const int y0 = element.top - g.top();
    const int w = element.Width();
    const int h = element.Height();
    switch (edge) {
    case SplitterEdge::Top: strip = QRect(x0, y0, w, 2); break;
    case SplitterEdge::Bottom: strip = QRect(x0, y0 + h - 2, w, 2); break;
    case SplitterEdge::Left: strip = QRect(x0, y0, 2, h); break;
    case SplitterEdge::Right: strip = QRect(x0 + w - 2, y0, 2, h); break;
    case SplitterEdge::None: return;
    }
    QPainter painter(this);
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    painter.setPen(shadow);
    painter.drawLine(strip.topLeft(), strip.topRight());
    painter.drawLine(strip.topLeft(), strip.bottomLeft());
    // The light lines come last and take the corners they share with the dark ones, leaving one
    // dark and one light row or column along the strip.
    painter.setPen(light);
    painter.drawLine(strip.bottomLeft(), strip.bottomRight());
    painter.drawLine(strip.topRight(), strip.bottomRight());
}
