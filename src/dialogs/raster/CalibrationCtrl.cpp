/*
 * Shows a picture with numbered reference points over it and turns mouse input into changes of the
 * point list. Hover picks the mode from what lies under the pointer, BeginButtonDrag starts a drag
 * in that mode, Drag moves a working copy, and EndDrag writes the result to the list and signals
 * it. Until then the stored points stay as they are and DrawPicture paints the working copy
 * instead. Points are held by pointer, so removing one shifts later indices but moves no other
 * point in memory.
 */
#include "dialogs/raster/CalibrationCtrl.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Pixels of movement a press may make and still be a click.
constexpr int ClickSlack = 3;

} // namespace

CCalibrationCtrl::CCalibrationCtrl(QWidget* parent)
    : CRasterPictureCtrl(QStringLiteral("Picture"), QColor(192, 192, 192), KeysWhileDragging::All, parent)
{
    // Virtual calls made in the base constructor do not reach this class's overrides; from here
    // they do.
    UpdateScrollBars();
}

CCalibrationCtrl::~CCalibrationCtrl() = default;

void CCalibrationCtrl::SetImage(Image* image)
{
    // A running drag ends first, while its point still exists. image_ is set before ResetView
    // because the picture size and zoom limits are answered from it. The points are pixels of the
    // old picture and go with it.
    CancelDrag();
    image_ = image;
    ResetView();
    RemoveAllPoints();
    Invalidate();
}

QSize CCalibrationCtrl::GetPictureSize() const
{
    return image_ ? QSize(image_->GetWidth(), image_->GetHeight()) : QSize(0, 0);
}

double CCalibrationCtrl::GetMinZoom() const
{
    return image_ ? image_->GetMinZoom() : 1.0;
}

double CCalibrationCtrl::GetMaxZoom() const
{
    return image_ ? image_->GetMaxZoom() : 1.0;
}

int CCalibrationCtrl::AddPoint(const ReferencePoint& point)
{
    // On a picture 800 pixels wide, x = 799 is taken and x = 800 gives -1.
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
    // moving_ is a bare pointer into points_; erasing its point without ending the drag would
    // leave it dangling.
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

// The pointer stays good until this point is removed, whatever happens to the others. Setting
// valid through it does not renew the valid count; SetPoint does.
ReferencePoint* CCalibrationCtrl::GetPointPtr(int index)
{
    return index >= 0 && index < GetPointCount() ? points_[static_cast<std::size_t>(index)].get() : nullptr;
}

// Null outputs are skipped, so a caller can ask for the pixel alone. With a bad index no output is
// written.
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
    // The point being moved may be among those erased.
    CancelDrag();
    points_.erase(std::remove_if(points_.begin(), points_.end(), [](const auto& p) { return !p->valid; }),
                  points_.end());
    CountValid();
    Invalidate();
}

void CCalibrationCtrl::ClearSequenceNumbers()
{
    // 0 means no sequence, so DrawPicture joins nothing afterwards.
    for (auto& p : points_)
        p->sequence = 0;
    Invalidate();
}

// Has to run after each change to the list or to a valid flag, since GetValidPointCount only
// returns the stored number.
void CCalibrationCtrl::CountValid()
{
    validCount_ = static_cast<int>(std::count_if(points_.begin(), points_.end(), [](const auto& p) { return p->valid; }));
}

bool CCalibrationCtrl::ClientToImage(const QPoint& client, int* x, int* y) const
{
    QPoint pixel;
    if (!ClientToPicture(client, pixel))
        return false;
    if (x)
        *x = pixel.x();
    if (y)
        *y = pixel.y();
    return true;
}

bool CCalibrationCtrl::ImageToClient(int x, int y, QPoint* client) const
{
    QPoint at;
    if (!PictureToClient(QPoint(x, y), at))
        return false;
    if (client)
        *client = at;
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
        // The distance is cut to a whole number and must stay below HitRadius: offsets of 7 and 7
        // give 9.89, cut to 9, a hit; 6 and 8 give exactly 10, a miss.
        const int distance = static_cast<int>(std::sqrt(dx * dx + dy * dy));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

// Compares addresses, not contents, so two points on the same pixel are told apart.
int CCalibrationCtrl::IndexOfPoint(const ReferencePoint* point) const
{
    for (int i = 0; i < GetPointCount(); ++i)
        if (points_[static_cast<std::size_t>(i)].get() == point)
            return i;
    return -1;
}

void CCalibrationCtrl::UpdateCursor()
{
    switch (GetMode()) {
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
    press_ = client;
    pressActive_ = true;
    // CancelDrag does nothing unless a drag is running, so the base starts the drag before the
    // checks below may call it off.
    CRasterPictureCtrl::BeginDrag(client, mode);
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
        // The drag edits this copy, so a cancel has nothing to restore in the stored point.
        working_ = std::make_unique<ReferencePoint>(*moving_);
    }
}

void CCalibrationCtrl::Drag(const QPoint& client)
{
    if (!IsDragging())
        return;
    if (GetMode() == ModePan) {
        CRasterPictureCtrl::Drag(client);
        return;
    }
    if (GetMode() != ModeAdd && GetMode() != ModeMove)
        return;
    // After a press at (100,100), a move to (103,98) is ignored and one to (104,100) counts. Once
    // the slack is passed it no longer applies, even if the pointer comes back.
    if (pressActive_ && std::abs(client.x() - press_.x()) <= ClickSlack && std::abs(client.y() - press_.y()) <= ClickSlack)
        return;
    pressActive_ = false;
    // -1 marks the working copy as off the picture. It is replaced below only when the pointer is
    // over a picture pixel inside the client area.
    if (working_) {
        working_->x = -1;
        working_->y = -1;
    }
    // Outside the client area the view follows the pointer.
    const QRect area = viewport()->rect();
    // The scroll step grows with the distance: 20 pixels beyond an edge give 20 / 5 + 5 = 9, one
    // pixel beyond gives 5.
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
    if (!IsDragging())
        return;
    int x = 0, y = 0;
    if (GetMode() == ModeAdd) {
        // Both the last drag position and the release must lie on the picture; the new point takes
        // the pixel under the release.
        const bool over = working_ && working_->x >= 0 && ClientToImage(client, &x, &y);
        if (!over) {
            CancelDrag();
            return;
        }
        const int index = AddPointAt(x, y);
        // The drag ends before the signal goes out, so a slot finds no drag running and the point
        // already in the list.
        CancelDrag();
        Invalidate();
        if (index >= 0)
            NotifyParent(NotifyPointAdded, index);
        return;
    }
    // The working copy decides: -1 means the point was dragged off. An unchanged pixel, as after a
    // mere click, signals nothing.
    if (GetMode() == ModeMove && moving_ && working_) {
        const int index = IndexOfPoint(moving_);
        if (working_->x < 0) {
            NotifyParent(NotifyPointRemoved, index);
            RemovePoint(IndexOfPoint(moving_));
            NotifyParent(NotifyPointRemoved, index);
        } else if (working_->x != moving_->x || working_->y != moving_->y) {
            // Only the pixel is copied back; coordinates, label and sequence stay as they were.
            moving_->x = working_->x;
            moving_->y = working_->y;
            NotifyParent(NotifyPointMoved, index);
        }
    }
    CancelDrag();
}

void CCalibrationCtrl::CancelDrag()
{
    // Makes a repeated call harmless, as in SetImage, which cancels directly and again through
    // RemoveAllPoints.
    if (!IsDragging())
        return;
    moving_ = nullptr;
    working_.reset();
    pressActive_ = false;
    CRasterPictureCtrl::CancelDrag();
}

void CCalibrationCtrl::DrawPoint(QPainter& painter, const ReferencePoint& point, int number)
{
    QPoint at;
    if (!ImageToClient(point.x, point.y, &at))
        return;
    const QColor colour = point.valid ? QColor(255, 0, 0) : QColor(0, 0, 255);
    // A valid point shows its label or else its coordinates, as in "3 (47.50000,8.25000)"; the
    // others show the number alone.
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
    // The wider white stroke goes first and leaves a one-pixel border on both sides of the
    // coloured one, which sets the mark off from the picture.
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
    // With the right edge at 299, a point at 250 and a box 80 wide, 262 + 80 passes the edge and
    // the left side has more room, so the box starts at 250 - 12 - 80 = 158.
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

void CCalibrationCtrl::DrawPicture(QPainter& painter, const QRect& client)
{
    painter.setFont(QApplication::font());
    image_->Draw(painter, client, GetScrollPosition(), GetZoom());
    // Lines between points whose sequence numbers follow each other.
    painter.setPen(QPen(QColor(0, 0, 255), 3));
    bool previousVisible = false;
    std::int64_t previousSequence = 0;
    QPoint previous;
    for (const auto& owned : points_) {
        const ReferencePoint& p = owned.get() == moving_ && working_ ? *working_ : *owned;
        QPoint at;
        // A point without a client position breaks the chain; its neighbours are not joined across
        // it.
        if (!ImageToClient(p.x, p.y, &at)) {
            previousVisible = false;
            continue;
        }
        // Neighbours in list order are compared: 4 then 5 is joined, 5 then 7 is not, nor is 0
        // then 1.
        if (previousVisible && previousSequence != 0 && p.sequence == previousSequence + 1)
            painter.drawLine(previous, at);
        previous = at;
        previousVisible = true;
        previousSequence = p.sequence;
    }
    // The marks come in a second pass, so that the lines do not run over them.
    for (int i = 0; i < GetPointCount(); ++i) {
        const ReferencePoint* p = points_[static_cast<std::size_t>(i)].get();
        DrawPoint(painter, p == moving_ && working_ ? *working_ : *p, i);
    }
    // A point being added is not in the list yet; it is drawn with the index it would get.
    if (GetMode() == ModeAdd && IsDragging() && working_)
        DrawPoint(painter, *working_, GetPointCount());
}

bool CCalibrationCtrl::BeginButtonDrag(Qt::MouseButton button, const QPoint& client)
{
    if (button != Qt::LeftButton || (GetMode() != ModeAdd && GetMode() != ModeMove))
        return false;
    BeginDrag(client, GetMode());
    return true;
}

void CCalibrationCtrl::Hover(const QPoint& client)
{
    // Off the picture the mode is ModeNone, even when a point at the edge is within the hit
    // radius.
    if (IsOverImage(client))
        SetMode(HitTestPoint(client) >= 0 ? ModeMove : ModeAdd);
    else
        SetMode(ModeNone);
    if (hasFocus())
        UpdateCursor();
}

void CCalibrationCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends this event in place of the second press, so that press starts no drag of its own.
    if (GetMode() != ModeMove || IsDragging())
        return;
    const int hit = HitTestPoint(event->position().toPoint());
    if (hit >= 0) {
        NotifyParent(NotifyPointDoubleClicked, hit);
        Invalidate();
    }
}
