#include "dialogs/raster/CalibrationCtrl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Pixels of movement a press may make and still be a click.
constexpr int ClickSlack = 3;
constexpr int ArrowStep = 50;
constexpr double ZoomStep = 1.3;

} // namespace

CCalibrationCtrl::CCalibrationCtrl(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setAccessibleName(QStringLiteral("Picture"));
    UpdateScrollBars();
}

CCalibrationCtrl::~CCalibrationCtrl() = default;

void CCalibrationCtrl::Invalidate()
{
    viewport()->update();
}

void CCalibrationCtrl::SetImage(Image* image)
{
    CancelDrag();
    image_ = image;
    zoom_ = 1.0;
    mode_ = ModeNone;
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    UpdateScrollBars();
    RemoveAllPoints();
    Invalidate();
}

bool CCalibrationCtrl::SetZoom(double zoom)
{
    if (!image_)
        return false;
    zoom_ = std::clamp(zoom, image_->GetMinZoom(), image_->GetMaxZoom());
    UpdateScrollBars();
    Invalidate();
    return true;
}

int CCalibrationCtrl::AddPoint(const ReferencePoint& point)
{
    if (!image_ || point.x < 0 || point.y < 0 || point.x >= image_->GetWidth() || point.y >= image_->GetHeight())
        return -1;
    points_.push_back(std::make_unique<ReferencePoint>(point));
    CountValid();
    Invalidate();
    return static_cast<int>(points_.size()) - 1;
}

int CCalibrationCtrl::AddPointAt(int x, int y)
{
    ReferencePoint point;
    point.x = x;
    point.y = y;
    return AddPoint(point);
}

bool CCalibrationCtrl::RemovePoint(int index)
{
    if (index < 0 || index >= GetPointCount())
        return false;
    if (moving_ == points_[static_cast<std::size_t>(index)].get())
        CancelDrag();
    points_.erase(points_.begin() + index);
    CountValid();
    Invalidate();
    return true;
}

bool CCalibrationCtrl::SetPoint(const ReferencePoint& point, int index)
{
    if (index < 0 || index >= GetPointCount())
        return false;
    *points_[static_cast<std::size_t>(index)] = point;
    CountValid();
    Invalidate();
    return true;
}

ReferencePoint* CCalibrationCtrl::GetPointPtr(int index)
{
    return index >= 0 && index < GetPointCount() ? points_[static_cast<std::size_t>(index)].get() : nullptr;
}

bool CCalibrationCtrl::GetPointCoords(int index, double* latitude, double* longitude, int* x, int* y) const
{
    if (index < 0 || index >= GetPointCount())
        return false;
    const ReferencePoint& p = *points_[static_cast<std::size_t>(index)];
    if (latitude)
        *latitude = p.latitude;
    if (longitude)
        *longitude = p.longitude;
    if (x)
        *x = p.x;
    if (y)
        *y = p.y;
    return true;
}

bool CCalibrationCtrl::GetPoint(ReferencePoint& point, int index) const
{
    if (index < 0 || index >= GetPointCount())
        return false;
    point = *points_[static_cast<std::size_t>(index)];
    return true;
}

bool CCalibrationCtrl::IsPointValid(int index) const
{
    return index >= 0 && index < GetPointCount() && points_[static_cast<std::size_t>(index)]->valid;
}

void CCalibrationCtrl::RemoveAllPoints()
{
    CancelDrag();
    points_.clear();
    CountValid();
    Invalidate();
}

void CCalibrationCtrl::RemoveInvalidPoints()
{
    CancelDrag();
    points_.erase(std::remove_if(points_.begin(), points_.end(), [](const auto& p) { return !p->valid; }),
                  points_.end());
    CountValid();
    Invalidate();
}

void CCalibrationCtrl::ClearSequenceNumbers()
{
    for (auto& p : points_)
        p->sequence = 0;
    Invalidate();
}

void CCalibrationCtrl::CountValid()
{
    validCount_ = static_cast<int>(std::count_if(points_.begin(), points_.end(), [](const auto& p) { return p->valid; }));
}

bool CCalibrationCtrl::ClientToImage(const QPoint& client, int* x, int* y) const
{
    if (!image_ || zoom_ <= 0)
        return false;
    const QPoint scroll = GetScrollPosition();
    const int px = static_cast<int>(std::floor((scroll.x() + client.x()) / zoom_ + 0.5));
    const int py = static_cast<int>(std::floor((scroll.y() + client.y()) / zoom_ + 0.5));
    if (px < 0 || py < 0 || px >= image_->GetWidth() || py >= image_->GetHeight())
        return false;
    if (x)
        *x = px;
    if (y)
        *y = py;
    return true;
}

bool CCalibrationCtrl::ImageToClient(int x, int y, QPoint* client) const
{
    if (!image_ || x < 0 || y < 0 || x >= image_->GetWidth() || y >= image_->GetHeight())
        return false;
    const QPoint scroll = GetScrollPosition();
    if (client)
        *client = QPoint(static_cast<int>(std::floor(x * zoom_ - scroll.x() + 0.5)),
                         static_cast<int>(std::floor(y * zoom_ - scroll.y() + 0.5)));
    return true;
}

bool CCalibrationCtrl::IsOverImage(const QPoint& client) const
{
    return ClientToImage(client, nullptr, nullptr);
}

int CCalibrationCtrl::HitTestPoint(const QPoint& client) const
{
    int best = -1;
    int bestDistance = HitRadius;
    for (int i = 0; i < GetPointCount(); ++i) {
        QPoint at;
        const ReferencePoint& p = *points_[static_cast<std::size_t>(i)];
        if (!ImageToClient(p.x, p.y, &at))
            continue;
        const double dx = at.x() - client.x();
        const double dy = at.y() - client.y();
        const int distance = static_cast<int>(std::sqrt(dx * dx + dy * dy));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

int CCalibrationCtrl::IndexOfPoint(const ReferencePoint* point) const
{
    for (int i = 0; i < GetPointCount(); ++i)
        if (points_[static_cast<std::size_t>(i)].get() == point)
            return i;
    return -1;
}

int CCalibrationCtrl::Extent(int size) const
{
    return static_cast<int>(size * zoom_);
}

void CCalibrationCtrl::UpdateScrollBars()
{
    if (updatingBars_)
        return;
    updatingBars_ = true;
    const QSize client = viewport()->size();
    const int width = image_ ? Extent(image_->GetWidth()) : 0;
    const int height = image_ ? Extent(image_->GetHeight()) : 0;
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

QPoint CCalibrationCtrl::GetScrollPosition() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void CCalibrationCtrl::SetScrollPosition(const QPoint& position)
{
    horizontalScrollBar()->setValue(position.x());
    verticalScrollBar()->setValue(position.y());
    Invalidate();
}

void CCalibrationCtrl::ScrollBy(int dx, int dy)
{
    SetScrollPosition(GetScrollPosition() + QPoint(dx, dy));
    UpdateScrollBars();
}

void CCalibrationCtrl::ZoomBy(double factor, const QPoint* client)
{
    if (!image_)
        return;
    const double zoom = factor == 0 ? 1.0 : zoom_ * factor;
    if (zoom == zoom_)
        return;
    double pictureX = 0, pictureY = 0;
    const QPoint scroll = GetScrollPosition();
    if (client) {
        pictureX = (scroll.x() + client->x()) / zoom_;
        pictureY = (scroll.y() + client->y()) / zoom_;
    }
    zoom_ = std::clamp(zoom, image_->GetMinZoom(), image_->GetMaxZoom());
    UpdateScrollBars();
    if (client)
        SetScrollPosition(QPoint(static_cast<int>(pictureX * zoom_ - client->x()),
                                 static_cast<int>(pictureY * zoom_ - client->y())));
    if (dragging_)
        Drag(viewport()->mapFromGlobal(QCursor::pos()));
    UpdateScrollBars();
    Invalidate();
}

void CCalibrationCtrl::UpdateCursor()
{
    switch (mode_) {
    case ModePan: viewport()->setCursor(Qt::SizeAllCursor); break;
    case ModeAdd: viewport()->setCursor(Qt::CrossCursor); break;
    case ModeMove: viewport()->setCursor(Qt::OpenHandCursor); break;
    default: viewport()->setCursor(Qt::ArrowCursor); break;
    }
}

void CCalibrationCtrl::NotifyParent(int code, int index)
{
    switch (code) {
    case NotifyPointMoved: emit pointMoved(index); break;
    case NotifyPointRemoved: emit pointRemoved(index); break;
    case NotifyPointAdded: emit pointAdded(index); break;
    case NotifyPointDoubleClicked: emit pointDoubleClicked(index); break;
    default: break;
    }
}

void CCalibrationCtrl::BeginDrag(const QPoint& client, int mode)
{
    previousMode_ = mode_;
    mode_ = mode;
    dragging_ = true;
    press_ = client;
    pressActive_ = true;
    lastPan_ = client;
    UpdateCursor();
    if (mode == ModeAdd) {
        int x = 0, y = 0;
        if (!ClientToImage(client, &x, &y)) {
            CancelDrag();
            return;
        }
        working_ = std::make_unique<ReferencePoint>();
        working_->x = x;
        working_->y = y;
        Invalidate();
    } else if (mode == ModeMove) {
        const int hit = HitTestPoint(client);
        if (hit < 0) {
            CancelDrag();
            return;
        }
        moving_ = points_[static_cast<std::size_t>(hit)].get();
        working_ = std::make_unique<ReferencePoint>(*moving_);
    }
    viewport()->grabMouse();
}

void CCalibrationCtrl::Drag(const QPoint& client)
{
    if (!dragging_)
        return;
    if (mode_ == ModePan) {
        if (client != lastPan_) {
            const QPoint delta = lastPan_ - client;
            lastPan_ = client;
            ScrollBy(delta.x(), delta.y());
        }
        return;
    }
    if (mode_ != ModeAdd && mode_ != ModeMove)
        return;
    if (pressActive_ && std::abs(client.x() - press_.x()) <= ClickSlack && std::abs(client.y() - press_.y()) <= ClickSlack)
        return;
    pressActive_ = false;
    if (working_) {
        working_->x = -1;
        working_->y = -1;
    }
    // Outside the client area the view follows the pointer.
    const QRect area = viewport()->rect();
    int dx = 0, dy = 0;
    if (client.x() < area.left())
        dx = -((area.left() - client.x()) / 5 + 5);
    else if (client.x() > area.right())
        dx = (client.x() - area.right()) / 5 + 5;
    if (client.y() < area.top())
        dy = -((area.top() - client.y()) / 5 + 5);
    else if (client.y() > area.bottom())
        dy = (client.y() - area.bottom()) / 5 + 5;
    if (dx || dy)
        ScrollBy(dx, dy);
    int x = 0, y = 0;
    if (working_ && area.contains(client) && ClientToImage(client, &x, &y)) {
        working_->x = x;
        working_->y = y;
    }
    Invalidate();
}

void CCalibrationCtrl::EndDrag(const QPoint& client)
{
    if (!dragging_)
        return;
    int x = 0, y = 0;
    if (mode_ == ModeAdd) {
        const bool over = working_ && working_->x >= 0 && ClientToImage(client, &x, &y);
        if (!over) {
            CancelDrag();
            return;
        }
        const int index = AddPointAt(x, y);
        CancelDrag();
        Invalidate();
        if (index >= 0)
            NotifyParent(NotifyPointAdded, index);
        return;
    }
    if (mode_ == ModeMove && moving_ && working_) {
        const int index = IndexOfPoint(moving_);
        if (working_->x < 0) {
            NotifyParent(NotifyPointRemoved, index);
            RemovePoint(IndexOfPoint(moving_));
            NotifyParent(NotifyPointRemoved, index);
        } else if (working_->x != moving_->x || working_->y != moving_->y) {
            moving_->x = working_->x;
            moving_->y = working_->y;
            NotifyParent(NotifyPointMoved, index);
        }
    }
    CancelDrag();
}

void CCalibrationCtrl::CancelDrag()
{
    if (!dragging_)
        return;
    dragging_ = false;
    moving_ = nullptr;
    working_.reset();
    pressActive_ = false;
    if (QWidget::mouseGrabber() == viewport())
        viewport()->releaseMouse();
    mode_ = previousMode_;
    UpdateCursor();
    Invalidate();
}

void CCalibrationCtrl::DrawBackground(QPainter& painter, const QRect& client)
{
    painter.fillRect(client, Qt::white);
    painter.setPen(QPen(QColor(192, 192, 192), 1));
    const int right = client.right();
    for (int o = 0; o < client.width() + client.height(); o += 10) {
        painter.drawLine(0, o, o + 1, -1);
        painter.drawLine(right - o, 0, right + 1, o + 1);
    }
}

void CCalibrationCtrl::DrawPoint(QPainter& painter, const ReferencePoint& point, int number)
{
    QPoint at;
    if (!ImageToClient(point.x, point.y, &at))
        return;
    const QColor colour = point.valid ? QColor(255, 0, 0) : QColor(0, 0, 255);
    QString text;
    if (point.valid && !point.label.empty())
        text = QStringLiteral("%1 (%2)").arg(number).arg(QString::fromStdWString(point.label));
    else if (point.valid) {
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "%i (%.5lf,%.5lf)", number, point.latitude, point.longitude);
        text = QString::fromLatin1(buffer);
    } else {
        text = QString::number(number);
    }
    painter.setBrush(Qt::NoBrush);
    for (const auto& pen : {QPen(Qt::white, 4), QPen(colour, 2)}) {
        painter.setPen(pen);
        painter.drawEllipse(at, 10, 10);
        painter.drawEllipse(at, 15, 15);
        painter.drawLine(at.x() - 20, at.y(), at.x() + 20, at.y());
        painter.drawLine(at.x(), at.y() - 20, at.x(), at.y() + 20);
    }
    // The label box right of and below the point, or left and above where
    // there is no room and at least as much on the other side.
    const QRect client = viewport()->rect();
    QRect box = painter.fontMetrics().boundingRect(text).adjusted(-4, -2, 4, 2);
    box.moveTopLeft(QPoint(0, 0));
    int left = at.x() + 12;
    if (left + box.width() > client.right() && at.x() - client.left() >= client.right() - at.x())
        left = at.x() - 12 - box.width();
    int top = at.y() + 12;
    if (top + box.height() > client.bottom() && at.y() - client.top() >= client.bottom() - at.y())
        top = at.y() - 12 - box.height();
    box.moveTopLeft(QPoint(left, top));
    painter.setPen(QPen(colour, 1));
    painter.setBrush(Qt::white);
    painter.drawRect(box);
    painter.drawText(box, Qt::AlignCenter, text);
}

void CCalibrationCtrl::Draw(QPainter& painter)
{
    const QRect client = viewport()->rect();
    DrawBackground(painter, client);
    if (image_) {
        painter.setFont(QApplication::font());
        image_->Draw(painter, client, GetScrollPosition(), zoom_);
        // Lines between points whose sequence numbers follow each other.
        painter.setPen(QPen(QColor(0, 0, 255), 3));
        bool previousVisible = false;
        std::int64_t previousSequence = 0;
        QPoint previous;
        for (const auto& owned : points_) {
            const ReferencePoint& p = owned.get() == moving_ && working_ ? *working_ : *owned;
            QPoint at;
            if (!ImageToClient(p.x, p.y, &at)) {
                previousVisible = false;
                continue;
            }
            if (previousVisible && previousSequence != 0 && p.sequence == previousSequence + 1)
                painter.drawLine(previous, at);
            previous = at;
            previousVisible = true;
            previousSequence = p.sequence;
        }
        for (int i = 0; i < GetPointCount(); ++i) {
            const ReferencePoint* p = points_[static_cast<std::size_t>(i)].get();
            DrawPoint(painter, p == moving_ && working_ ? *working_ : *p, i);
        }
        if (mode_ == ModeAdd && dragging_ && working_)
            DrawPoint(painter, *working_, GetPointCount());
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = client.adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void CCalibrationCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    Draw(painter);
}

void CCalibrationCtrl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void CCalibrationCtrl::scrollContentsBy(int, int)
{
    Invalidate();
}

bool CCalibrationCtrl::viewportEvent(QEvent* event)
{
    // During a drag every key goes to the control.
    if (event->type() == QEvent::ShortcutOverride && dragging_)
        event->accept();
    return QAbstractScrollArea::viewportEvent(event);
}

void CCalibrationCtrl::mousePressEvent(QMouseEvent* event)
{
    const QPoint client = event->position().toPoint();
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
    if (event->button() == Qt::LeftButton && (mode_ == ModeAdd || mode_ == ModeMove))
        BeginDrag(client, mode_);
    else if (event->button() == Qt::MiddleButton && mode_ != ModePan)
        BeginDrag(client, ModePan);
}

void CCalibrationCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint client = event->position().toPoint();
    if (dragging_) {
        Drag(client);
        return;
    }
    if (IsOverImage(client))
        mode_ = HitTestPoint(client) >= 0 ? ModeMove : ModeAdd;
    else
        mode_ = ModeNone;
    if (hasFocus())
        UpdateCursor();
}

void CCalibrationCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragging_)
        return;
    if (event->button() == Qt::LeftButton || (event->button() == Qt::MiddleButton && mode_ == ModePan))
        EndDrag(event->position().toPoint());
}

void CCalibrationCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (mode_ != ModeMove || dragging_)
        return;
    const int hit = HitTestPoint(event->position().toPoint());
    if (hit >= 0) {
        NotifyParent(NotifyPointDoubleClicked, hit);
        Invalidate();
    }
}

void CCalibrationCtrl::wheelEvent(QWheelEvent* event)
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

void CCalibrationCtrl::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && dragging_) {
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

void CCalibrationCtrl::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    Invalidate();
}

void CCalibrationCtrl::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    if (dragging_ && event->reason() != Qt::PopupFocusReason)
        CancelDrag();
    Invalidate();
}
