#include "dialogs/raster/TileCtrl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const QColor MosaicFill(235, 235, 235);

// v x zoom, as the screen places the mosaic.
int Scaled(int v, int zoom1000)
{
    return static_cast<int>(static_cast<long long>(v) * zoom1000 / 1000);
}

} // namespace

CTileCtrl::CTileCtrl(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setAccessibleName(QStringLiteral("Tile preview"));
    UpdateScrollBars();
}

CTileCtrl::~CTileCtrl() = default;

void CTileCtrl::Invalidate()
{
    viewport()->update();
}

bool CTileCtrl::SetMosaic(int width, int height, double minZoom, double maxZoom)
{
    if (width < 1 || height < 1)
        return false;
    CancelDrag();
    tiles_.clear();
    width_ = width;
    height_ = height;
    minZoom_ = minZoom;
    maxZoom_ = maxZoom;
    zoom_ = 1.0;
    mode_ = ModeNone;
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    UpdateScrollBars();
    Invalidate();
    return true;
}

bool CTileCtrl::AddTile(const QImage& picture, int x, int y)
{
    tiles_.push_back({x, y, picture.convertToFormat(QImage::Format_RGB32)});
    Invalidate();
    return true;
}

void CTileCtrl::SetZoom(double zoom)
{
    if (!IsValid() || zoom == zoom_)
        return;
    zoom_ = std::clamp(zoom, minZoom_, maxZoom_);
    UpdateScrollBars();
    Invalidate();
}

bool CTileCtrl::ClientToImage(QPoint& point) const
{
    if (!IsValid())
        return false;
    const QPoint scroll = GetScrollPosition();
    const int x = static_cast<int>(std::floor((scroll.x() + point.x()) / zoom_ + 0.5));
    const int y = static_cast<int>(std::floor((scroll.y() + point.y()) / zoom_ + 0.5));
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return false;
    point = QPoint(x, y);
    return true;
}

bool CTileCtrl::ImageToClient(QPoint& point) const
{
    if (!IsValid() || point.x() < 0 || point.y() < 0 || point.x() >= width_ || point.y() >= height_)
        return false;
    const QPoint scroll = GetScrollPosition();
    point = QPoint(static_cast<int>(std::floor(point.x() * zoom_ - scroll.x() + 0.5)),
                   static_cast<int>(std::floor(point.y() * zoom_ - scroll.y() + 0.5)));
    return true;
}

void CTileCtrl::UpdateScrollBars()
{
    if (updatingBars_)
        return;
    updatingBars_ = true;
    const QSize client = viewport()->size();
    const int width = IsValid() ? static_cast<int>(width_ * zoom_) : 0;
    const int height = IsValid() ? static_cast<int>(height_ * zoom_) : 0;
    struct Bar {
        QScrollBar* bar;
        int extent;
        int page;
    };
    for (const Bar& b : {Bar{verticalScrollBar(), height, client.height()}, Bar{horizontalScrollBar(), width, client.width()}}) {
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

QPoint CTileCtrl::GetScrollPosition() const
{
    if (!IsValid())
        return QPoint(0, 0);
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void CTileCtrl::SetScrollPosition(const QPoint& position)
{
    horizontalScrollBar()->setValue(position.x());
    verticalScrollBar()->setValue(position.y());
    Invalidate();
}

bool CTileCtrl::ScrollBy(int dx, int dy)
{
    SetScrollPosition(GetScrollPosition() + QPoint(dx, dy));
    UpdateScrollBars();
    return true;
}

void CTileCtrl::ZoomBy(double factor, const QPoint* client)
{
    if (!IsValid())
        return;
    const double zoom = factor == 0 ? 1.0 : zoom_ * factor;
    if (zoom == zoom_)
        return;
    const QPoint scroll = GetScrollPosition();
    double ax = 0, ay = 0;
    if (client) {
        ax = (scroll.x() + client->x()) / zoom_;
        ay = (scroll.y() + client->y()) / zoom_;
    }
    zoom_ = std::clamp(zoom, minZoom_, maxZoom_);
    UpdateScrollBars();
    if (client)
        SetScrollPosition(QPoint(static_cast<int>(ax * zoom_ - client->x()), static_cast<int>(ay * zoom_ - client->y())));
    if (dragging_)
        Drag(viewport()->mapFromGlobal(QCursor::pos()));
    UpdateScrollBars();
    Invalidate();
}

void CTileCtrl::UpdateCursor()
{
    viewport()->setCursor(mode_ == ModePan && hasFocus() ? Qt::SizeAllCursor : Qt::ArrowCursor);
}

void CTileCtrl::BeginDrag(const QPoint& client, int mode)
{
    previousMode_ = mode_;
    mode_ = mode;
    dragging_ = true;
    last_ = client;
    UpdateCursor();
    viewport()->grabMouse();
}

void CTileCtrl::Drag(const QPoint& client)
{
    if (mode_ != ModePan || client == last_)
        return;
    const QPoint delta = last_ - client;
    last_ = client;
    ScrollBy(delta.x(), delta.y());
}

void CTileCtrl::EndDrag(const QPoint&)
{
    if (dragging_)
        CancelDrag();
}

void CTileCtrl::CancelDrag()
{
    if (!dragging_)
        return;
    dragging_ = false;
    if (QWidget::mouseGrabber() == viewport())
        viewport()->releaseMouse();
    mode_ = previousMode_;
    UpdateCursor();
    Invalidate();
}

QRect CTileCtrl::ZoomedRect(int x, int y, int width, int height) const
{
    const int z1000 = static_cast<int>(zoom_ * 1000);
    const QPoint scroll = GetScrollPosition();
    const int left = Scaled(x, z1000) - scroll.x();
    const int top = Scaled(y, z1000) - scroll.y();
    const int right = Scaled(x + width, z1000) - scroll.x();
    const int bottom = Scaled(y + height, z1000) - scroll.y();
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

void CTileCtrl::DrawBackground(QPainter& painter, const QRect& client)
{
    painter.fillRect(client, Qt::white);
    painter.setPen(QColor(210, 210, 210));
    const int right = client.right();
    for (int d = 0; d < client.width() + client.height(); d += 10) {
        painter.drawLine(0, d, d + 1, -1);
        painter.drawLine(right - d, 0, right + 1, d + 1);
    }
}

void CTileCtrl::Draw(QPainter& painter)
{
    const QRect client = viewport()->rect();
    DrawBackground(painter, client);
    if (IsValid()) {
        const QRect mosaic = ZoomedRect(0, 0, width_, height_);
        painter.save();
        painter.setClipRect(mosaic);
        painter.fillRect(mosaic, MosaicFill);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom_ < 1.0);
        for (const Tile& tile : tiles_) {
            const QRect target = ZoomedRect(tile.x, tile.y, tile.picture.width(), tile.picture.height());
            if (target.intersects(client))
                painter.drawImage(target, tile.picture);
        }
        painter.restore();
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = client.adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

int CTileCtrl::RenderRect(QImage& out, const QRect* rect, MapProgressCallback callback, void* context) const
{
    const QRect area = rect ? *rect : QRect(0, 0, out.width(), out.height());
    if (out.format() != QImage::Format_BGR888 || out.size() != area.size()) {
        out = QImage();
        if (area.width() < 1 || area.height() < 1)
            return RenderNoMemory;
        out = QImage(area.size(), QImage::Format_BGR888);
        if (out.isNull())
            return RenderNoMemory;
    }
    out.fill(MosaicFill);
    const unsigned count = static_cast<unsigned>(tiles_.size());
    for (unsigned i = 0; i < count; ++i) {
        const Tile& tile = tiles_[i];
        const QRect part = QRect(tile.x, tile.y, tile.picture.width(), tile.picture.height()).intersected(area);
        if (!part.isEmpty()) {
            const int sourceX = part.left() - tile.x;
            const int targetX = part.left() - area.left();
            for (int row = part.top(); row <= part.bottom(); ++row) {
                const auto* source = reinterpret_cast<const QRgb*>(tile.picture.constScanLine(row - tile.y)) + sourceX;
                std::uint8_t* target = out.scanLine(row - area.top()) + targetX * 3;
                for (int n = 0; n < part.width(); ++n, target += 3) {
                    const QRgb pixel = source[n];
                    target[0] = static_cast<std::uint8_t>(qBlue(pixel));
                    target[1] = static_cast<std::uint8_t>(qGreen(pixel));
                    target[2] = static_cast<std::uint8_t>(qRed(pixel));
                }
            }
        }
        if (callback && !callback(i, count, context))
            return RenderStopped;
    }
    return RenderOk;
}

void CTileCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    Draw(painter);
}

void CTileCtrl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void CTileCtrl::scrollContentsBy(int, int)
{
    Invalidate();
}

bool CTileCtrl::viewportEvent(QEvent* event)
{
    // During a drag every key, Esc included, goes to the control.
    if (event->type() == QEvent::ShortcutOverride && dragging_)
        event->accept();
    return QAbstractScrollArea::viewportEvent(event);
}

void CTileCtrl::mousePressEvent(QMouseEvent* event)
{
    if (!hasFocus()) {
        setFocus(Qt::MouseFocusReason);
        return;
    }
    if (event->button() == Qt::RightButton) {
        CancelDrag();
        return;
    }
    if (event->button() == Qt::MiddleButton && !dragging_ && mode_ != ModePan)
        BeginDrag(event->position().toPoint(), ModePan);
}

void CTileCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint client = event->position().toPoint();
    if (dragging_) {
        Drag(client);
        return;
    }
    QPoint at = client;
    if (!ClientToImage(at))
        mode_ = ModeNone;
}

void CTileCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragging_)
        return;
    if (event->button() == Qt::LeftButton || (event->button() == Qt::MiddleButton && mode_ != previousMode_))
        EndDrag(event->position().toPoint());
}

void CTileCtrl::wheelEvent(QWheelEvent* event)
{
    if (event->buttons() & Qt::MiddleButton)
        return;
    const int n = event->angleDelta().y() / 120;
    if (n == 0)
        return;
    const QPoint client = event->position().toPoint();
    ZoomBy(n > 0 ? ZoomStep * n : 1.0 / (ZoomStep * -n), &client);
    event->accept();
}

void CTileCtrl::keyPressEvent(QKeyEvent* event)
{
    if (dragging_) {
        if (event->key() == Qt::Key_Escape)
            CancelDrag();
        return;
    }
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

void CTileCtrl::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    Invalidate();
}

void CTileCtrl::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    if (dragging_ && event->reason() != Qt::PopupFocusReason)
        CancelDrag();
    Invalidate();
}
