/*
 * Renders the part of the map view inside a dragged box into an off-screen image, using the view's
 * own drawing code, and copies the result to the clipboard unless the image is null.
 */
#include "ui/frame/SnapshotBoxTool.h"

#include "app/qt/QtClipboard.h"
#include "mapview/core/IMapServer.h"
#include "platform/qt/QtBridge.h"

#include <QPainter>

#include <cstdint>

QImage CSnapshotBoxTool::Snapshot(CMapView& view, const Rect& rect)
{
    const Rect clipped = rect.Intersected(view.GetMapServer()->GetClientRect());
    if (clipped.IsEmpty())
        return {};
    QImage image(clipped.Width(), clipped.Height(), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.fill(Qt::white);
    const std::int32_t limit = view.GetItemDrawTimeLimit();
    view.SetItemDrawTimeLimit(0);
    {
        QPainter painter(&image);
        // The shift brings the box to the image's origin: a box starting at x 100 is drawn from x
        // 0.
        painter.translate(-clipped.left, -clipped.top);
        painter.setClipRect(ToQRect(clipped));
        view.OnDraw(&painter);
    }
    view.SetItemDrawTimeLimit(limit);
    return image;
}

void CSnapshotBoxTool::Finish(CMapView& view, const Point& point)
{
    SetEnd(point);
    const QImage image = Snapshot(view, Normalised(Start(), End()));
    if (!image.isNull())
        CopyBitmapToClipboard(image);
}
