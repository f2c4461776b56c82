/*
 * Keeps a zoom factor and two scroll bars in step for a picture whose size, limits and drawing
 * come from virtual methods, and turns mouse, wheel, key and focus events into zooming, scrolling
 * and dragging. The bar values are the only store of the scroll position; UpdateScrollBars derives
 * their ranges from zoom_ and the viewport, so it must follow a change of zoom or size. A drag
 * runs from BeginDrag through Drag to EndDrag or CancelDrag, with dragging_ steering the event
 * handlers meanwhile. Changes end in Invalidate, and the next paintEvent redraws everything
 * through Draw.
 */
#include "dialogs/raster/RasterPictureCtrl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

CRasterPictureCtrl::CRasterPictureCtrl(const QString& accessibleName, const QColor& hatch, KeysWhileDragging keys,
                                       QWidget* parent)
    : QAbstractScrollArea(parent), hatch_(hatch), keysWhileDragging_(keys)
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves arrive only while a button is down, and Hover would not follow a
    // free pointer.
    viewport()->setMouseTracking(true);
    // Bars that stay visible keep the viewport size independent of the zoom, so a new range does
    // not resize the viewport.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setAccessibleName(accessibleName);
}

CRasterPictureCtrl::~CRasterPictureCtrl() = default;

void CRasterPictureCtrl::Invalidate()
{
    viewport()->update();
}

bool CRasterPictureCtrl::SetZoom(double zoom)
{
    if (!HasPicture())
        return false;
    // std::clamp needs the minimum zoom not to exceed the maximum, so derived controls must keep
    // their limits in that order.
    zoom_ = std::clamp(zoom, GetMinZoom(), GetMaxZoom());
    UpdateScrollBars();
    Invalidate();
    return true;
}

void CRasterPictureCtrl::ResetView()
{
    zoom_ = 1.0;
    mode_ = ModeNone;
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    UpdateScrollBars();
    Invalidate();
}

bool CRasterPictureCtrl::ClientToPicture(const QPoint& client, QPoint& pixel) const
{
    if (!HasPicture() || zoom_ <= 0)
        return false;
    const QPoint scroll = GetScrollPosition();
    // Both results are computed before pixel is written, so a caller may pass the same point as
    // input and output, as CTileCtrl does.
    const int x = static_cast<int>(std::floor((scroll.x() + client.x()) / zoom_ + 0.5));
    const int y = static_cast<int>(std::floor((scroll.y() + client.y()) / zoom_ + 0.5));
    const QSize size = GetPictureSize();
    if (x < 0 || y < 0 || x >= size.width() || y >= size.height())
        return false;
    pixel = QPoint(x, y);
    return true;
}

bool CRasterPictureCtrl::PictureToClient(const QPoint& pixel, QPoint& client) const
{
    if (!HasPicture())
        return false;
    const QSize size = GetPictureSize();
    if (pixel.x() < 0 || pixel.y() < 0 || pixel.x() >= size.width() || pixel.y() >= size.height())
        return false;
    const QPoint scroll = GetScrollPosition();
    client = QPoint(static_cast<int>(std::floor(pixel.x() * zoom_ - scroll.x() + 0.5)),
                    static_cast<int>(std::floor(pixel.y() * zoom_ - scroll.y() + 0.5)));
    return true;
}

void CRasterPictureCtrl::UpdateScrollBars()
{
    // A call that comes back here while the bars are being changed returns at once; the outer call
    // finishes the work.
    if (updatingBars_)
        return;
    updatingBars_ = true;
    const QSize client = viewport()->size();
    const QSize picture = HasPicture() ? GetPictureSize() : QSize(0, 0);
    const int width = static_cast<int>(picture.width() * zoom_);
    const int height = static_cast<int>(picture.height() * zoom_);
    struct Bar {
        QScrollBar* bar;
        int extent;
        int page;
    };
    for (const Bar& b : {Bar{verticalScrollBar(), height, client.height()}, Bar{horizontalScrollBar(), width, client.width()}}) {
        // The position is read before setRange, which may move the value into the new range, and
        // set again afterwards. A picture 1000 wide at zoom 2 in a 600 pixel viewport has extent
        // 2000 and range 0 to 1400; a position of 1600 ends at 1400. Without a picture the extent
        // is 0, and the bar is disabled at 0.
        const int position = std::min(b.extent, b.bar->value());
        b.bar->setRange(0, std::max(0, b.extent - b.page));
        b.bar->setPageStep(std::max(1, b.page));
        b.bar->setSingleStep(1);
        b.bar->setValue(position);
        b.bar->setEnabled(b.extent > b.page);
    }
    updatingBars_ = false;
    Invalidate();
}

QPoint CRasterPictureCtrl::GetScrollPosition() const
{
    if (!HasPicture())
        return QPoint(0, 0);
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void CRasterPictureCtrl::SetScrollPosition(const QPoint& position)
{
    horizontalScrollBar()->setValue(position.x());
    verticalScrollBar()->setValue(position.y());
    Invalidate();
}

bool CRasterPictureCtrl::ScrollBy(int dx, int dy)
{
    // The bars hold the sum within their range: from 30, a dx of -50 ends at 0.
    SetScrollPosition(GetScrollPosition() + QPoint(dx, dy));
    UpdateScrollBars();
    return true;
}

void CRasterPictureCtrl::ZoomBy(double factor, const QPoint* client)
{
    if (!HasPicture())
        return;
    const double zoom = factor == 0 ? 1.0 : zoom_ * factor;
    if (zoom == zoom_)
        return;
    const QPoint scroll = GetScrollPosition();
    double anchorX = 0, anchorY = 0;
    // The anchor is the picture point under the client point, so it has to be taken with the old
    // zoom and scroll. With scroll 100, client x 200 and zoom 1 it is 300; at zoom 1.3 the new
    // scroll is 300 * 1.3 - 200 = 190.
    if (client) {
        anchorX = (scroll.x() + client->x()) / zoom_;
        anchorY = (scroll.y() + client->y()) / zoom_;
    }
    zoom_ = std::clamp(zoom, GetMinZoom(), GetMaxZoom());
    // The ranges must fit the new zoom before the anchor is scrolled back, or the old maximum
    // would cut the new position short when zooming in.
    UpdateScrollBars();
    if (client)
        SetScrollPosition(QPoint(static_cast<int>(anchorX * zoom_ - client->x()),
                                 static_cast<int>(anchorY * zoom_ - client->y())));
    // The picture may have moved under a resting pointer, so a running drag is given the current
    // pointer position again.
    if (dragging_)
        Drag(viewport()->mapFromGlobal(QCursor::pos()));
    UpdateScrollBars();
    Invalidate();
}

bool CRasterPictureCtrl::BeginButtonDrag(Qt::MouseButton, const QPoint&)
{
    // False lets mousePressEvent go on to its own middle button pan.
    return false;
}

void CRasterPictureCtrl::Hover(const QPoint&)
{
}

void CRasterPictureCtrl::BeginDrag(const QPoint& client, int mode)
{
    // The mode is saved for CancelDrag, so a second BeginDrag during a drag would lose it;
    // mousePressEvent returns early for that reason. The mode is set before UpdateCursor, which
    // may choose the cursor by it.
    previousMode_ = mode_;
    mode_ = mode;
    dragging_ = true;
    lastPan_ = client;
    UpdateCursor();
    // With the grab, moves and the release still arrive when the pointer leaves the viewport.
    viewport()->grabMouse();
}

void CRasterPictureCtrl::Drag(const QPoint& client)
{
    if (!dragging_ || mode_ != ModePan || client == lastPan_)
        return;
    // Scrolling runs against the pointer so that the picture follows it: from (50, 50) to (60, 45)
    // gives ScrollBy(-10, 5).
    const QPoint delta = lastPan_ - client;
    lastPan_ = client;
    ScrollBy(delta.x(), delta.y());
}

void CRasterPictureCtrl::EndDrag(const QPoint&)
{
    CancelDrag();
}

void CRasterPictureCtrl::CancelDrag()
{
    if (!dragging_)
        return;
    // Cleared first, so a call arriving during the clean-up below finds no drag and returns.
    dragging_ = false;
    if (QWidget::mouseGrabber() == viewport())
        viewport()->releaseMouse();
    mode_ = previousMode_;
    UpdateCursor();
    Invalidate();
}

void CRasterPictureCtrl::DrawBackground(QPainter& painter, const QRect& client)
{
    painter.fillRect(client, Qt::white);
    painter.setPen(QPen(hatch_, 1));
    const int right = client.right();
    // Both families of lines run at 45 degrees: d = 30 gives (0, 30) to (31, -1). Counting up to
    // width plus height carries the hatch into the corners farthest from where each family starts.
    for (int d = 0; d < client.width() + client.height(); d += 10) {
        painter.drawLine(0, d, d + 1, -1);
        painter.drawLine(right - d, 0, right + 1, d + 1);
    }
}

void CRasterPictureCtrl::Draw(QPainter& painter)
{
    const QRect client = viewport()->rect();
    DrawBackground(painter, client);
    if (HasPicture())
        DrawPicture(painter, client);
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = client.adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void CRasterPictureCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    Draw(painter);
}

void CRasterPictureCtrl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void CRasterPictureCtrl::scrollContentsBy(int, int)
{
    Invalidate();
}

bool CRasterPictureCtrl::viewportEvent(QEvent* event)
{
    // During a drag every key, Esc included, goes to the control.
    if (event->type() == QEvent::ShortcutOverride && dragging_)
        event->accept();
    return QAbstractScrollArea::viewportEvent(event);
}

void CRasterPictureCtrl::mousePressEvent(QMouseEvent* event)
{
    // A press that finds the control without focus only takes the focus; no drag starts from it.
    if (!hasFocus()) {
        setFocus(Qt::MouseFocusReason);
        return;
    }
    if (event->button() == Qt::RightButton) {
        CancelDrag();
        return;
    }
    if (dragging_)
        return;
    const QPoint client = event->position().toPoint();
    if (BeginButtonDrag(event->button(), client))
        return;
    if (event->button() == Qt::MiddleButton && mode_ != ModePan)
        BeginDrag(client, ModePan);
}

void CRasterPictureCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint client = event->position().toPoint();
    if (dragging_)
        Drag(client);
    else
        Hover(client);
}

void CRasterPictureCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragging_)
        return;
    // A left release ends a drag in whatever mode, a middle release only a pan.
    if (event->button() == Qt::LeftButton || (event->button() == Qt::MiddleButton && mode_ == ModePan))
        EndDrag(event->position().toPoint());
}

void CRasterPictureCtrl::wheelEvent(QWheelEvent* event)
{
    if (event->buttons() & Qt::MiddleButton)
        return;
    // A wheel notch is 120 units, and the division drops smaller turns: 60 gives 0 and is ignored.
    // The factor grows with the notches, 1.3 for one and 2.6 for two, and turning back two gives 1
    // / 2.6.
    const int n = event->angleDelta().y() / 120;
    if (n == 0)
        return;
    const QPoint client = event->position().toPoint();
    ZoomBy(n > 0 ? ZoomStep * n : 1.0 / (ZoomStep * -n), &client);
    event->accept();
}

void CRasterPictureCtrl::keyPressEvent(QKeyEvent* event)
{
    if (dragging_) {
        if (event->key() == Qt::Key_Escape) {
            CancelDrag();
            return;
        }
        if (keysWhileDragging_ == KeysWhileDragging::EscOnly)
            return;
    }
    // Plus is let through with modifiers because many keyboard layouts need Shift to type it.
    if (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier) && event->key() != Qt::Key_Plus) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left: ScrollBy(-ArrowStep, 0); break;
    case Qt::Key_Right: ScrollBy(ArrowStep, 0); break;
    case Qt::Key_Up: ScrollBy(0, -ArrowStep); break;
    case Qt::Key_Down: ScrollBy(0, ArrowStep); break;
    case Qt::Key_Plus: ZoomBy(ZoomStep); break;
    case Qt::Key_Minus: ZoomBy(1.0 / ZoomStep); break;
    default: QAbstractScrollArea::keyPressEvent(event); break;
    }
}

void CRasterPictureCtrl::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    Invalidate();
}

void CRasterPictureCtrl::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // Opening a popup menu takes the focus only for a while, so it leaves the drag running; other
    // losses of focus cancel it.
    if (dragging_ && event->reason() != Qt::PopupFocusReason)
        CancelDrag();
    Invalidate();
}
