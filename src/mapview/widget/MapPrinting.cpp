// Printing the map view: the map, the items and the scale bar over one or
// more pages.
#include "mapview/widget/MapView.h"
#include "mapview/widget/MapNotices.h"

#include "mapview/core/IMapServer.h"
#include "mapview/core/MapServerDecorators.h"
#include "mapview/draw/ScaleBar.h"
#include "platform/qt/QtBridge.h"

#include <QGuiApplication>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// The wait cursor for the rest of a scope.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// A logical rectangle in the painter's device pixels.
QRect ToDevice(const QPainter& painter, const QRect& logical)
{
    const QTransform transform = painter.combinedTransform();
    const QPointF topLeft = transform.map(QPointF(logical.left(), logical.top()));
    const QPointF bottomRight = transform.map(QPointF(logical.left() + logical.width(), logical.top() + logical.height()));
    const int left = static_cast<int>(std::lround(std::min(topLeft.x(), bottomRight.x())));
    const int top = static_cast<int>(std::lround(std::min(topLeft.y(), bottomRight.y())));
    const int right = static_cast<int>(std::lround(std::max(topLeft.x(), bottomRight.x())));
    const int bottom = static_cast<int>(std::lround(std::max(topLeft.y(), bottomRight.y())));
    return QRect(left, top, right - left, bottom - top);
}

// The smallest rectangle that holds every pixel of the premultiplied image
// that is not wholly transparent; empty when there is none.
QRect InkedRect(const QImage& image)
{
    int top = -1;
    int bottom = -1;
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int first = 0;
        while (first < image.width() && row[first] == 0)
            ++first;
        if (first == image.width())
            continue;
        int last = image.width() - 1;
        while (row[last] == 0)
            --last;
        if (top < 0)
            top = y;
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (top < 0)
        return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The layout of the view's printout on the printer's pages.
bool CalcPrintLayout(const CMapView& view, const QPaintDevice* printer, const MapPrintInfo& info,
                     MapPrintLayout* layout)
{
    if (printer == nullptr || layout == nullptr)
        return false;
    const MapPrintDevice device{printer->width(), printer->height(), printer->logicalDpiX(), printer->logicalDpiY()};
    const MapPrintPages pages = view.GetHost().GetPrintPages();
    return CalcMapPrintLayout(view.GetMapServer()->GetClientRect(), info.drawRect, device, view.logicalDpiX(),
                              view.logicalDpiY(), pages.across, pages.down, pages.preserveAspect, layout);
}

} // namespace

void CMapView::OnBeginPrinting(const QPaintDevice* printer, MapPrintInfo* info)
{
    MapPrintLayout layout;
    if (printer == nullptr || info == nullptr || !CalcPrintLayout(*this, printer, *info, &layout))
        return;
    info->minPage = 1;
    info->maxPage = layout.pagesAcross * layout.pagesDown;
    info->currentPage = 1;
}

void CMapView::OnPrint(QPainter* painter, MapPrintInfo* info)
{
    if (painter == nullptr || info == nullptr || painter->device() == nullptr)
        return;
    const WaitCursor wait;
    const Rect saved = m_server->GetClientRect();
    MapPrintLayout layout;
    if (saved.IsEmpty() || !CalcPrintLayout(*this, painter->device(), *info, &layout))
        return;
    const int nx = layout.pagesAcross;
    const int k = info->currentPage - 1;
    if (k < 0 || k >= nx * layout.pagesDown)
        return;
    const int row = k / nx;
    const int column = k % nx;
    const QRect page = ToQRect(layout.page);
    const int tw = layout.pageWindow.cx;
    const int th = layout.pageWindow.cy;

    painter->save();
    // Map pass: one page shows tw × th view pixels. The clip keeps the page
    // to its part of the map (the last pages across and down end with it).
    painter->setViewport(page);
    painter->setWindow(column * tw, row * th, tw, th);
    const QRect mapArea(0, 0, layout.mapExtent.cx, layout.mapExtent.cy);
    const QRect mapPart = mapArea & QRect(column * tw, row * th, tw, th);
    painter->setClipRect(mapPart, Qt::IntersectClip);
    m_paintingSuspended = true;
    const bool wasPrinting = IsPrinting(nullptr);
    SetPrinting(true);
    m_server->SetClientRect(Rect{0, 0, layout.mapExtent.cx, layout.mapExtent.cy});
    try {
        m_host->DrawMap(painter, *m_server, nullptr);
    } catch (const std::bad_alloc&) {
        DrawOutOfMemoryNotice(painter, m_server->GetClientRect());
    }
    const QRect frame = ToDevice(*painter, mapPart);

    // Item pass: screen pixels at the page's physical size, so that items
    // have on paper the size they have on the screen.
    const int psw = layout.pageScreen.cx;
    const int psh = layout.pageScreen.cy;
    painter->setWindow(column * psw, row * psh, psw, psh);
    const QRect itemArea(0, 0, layout.itemExtent.cx, layout.itemExtent.cy);
    painter->setClipRect(itemArea & QRect(column * psw, row * psh, psw, psh), Qt::IntersectClip);
    PrintMapServer printServer(Rect{0, 0, layout.itemExtent.cx, layout.itemExtent.cy}, m_server);
    // Drawn into a picture at the screen's resolution (or a few times it)
    // and laid onto the page: texts too keep their screen size, where a font
    // in points drawn straight onto the printer would be sized for its
    // resolution and then stretched by the page transform once more.
    const int printerDpi = painter->device()->logicalDpiX();
    const int factor = std::clamp(printerDpi / std::max(logicalDpiX(), 1), 1, 3);
    QImage items(psw * factor, psh * factor, QImage::Format_ARGB32_Premultiplied);
    if (!items.isNull()) {
        items.fill(Qt::transparent);
        {
            QPainter recorder(&items);
            recorder.setRenderHints(painter->renderHints());
            recorder.setFont(painter->font());
            recorder.scale(factor, factor);
            recorder.translate(-column * psw, -row * psh);
            recorder.setClipRect(itemArea);
            DrawItems(&recorder, nullptr, nullptr, &printServer, nullptr);
            if (m_scaleBar != nullptr)
                m_scaleBar->Draw(&recorder, &printServer);
        }
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        // Only the part with ink goes to the printer: a PDF printer writes
        // and compresses every pixel it is given, and the items mostly leave
        // the page transparent.
        const QRect inked = InkedRect(items);
        if (!inked.isEmpty()) {
            const QRectF target(column * psw + double(inked.x()) / factor, row * psh + double(inked.y()) / factor,
                                double(inked.width()) / factor, double(inked.height()) / factor);
            painter->drawImage(target, items, QRectF(inked));
        }
    }

    m_server->SetClientRect(saved);
    SetPrinting(wasPrinting);
    m_paintingSuspended = false;
    painter->restore();

    // The frame just outside the page's part of the map.
    if (!frame.isEmpty()) {
        painter->save();
        painter->setViewTransformEnabled(false);
        painter->setWorldMatrixEnabled(false);
        painter->setClipping(false);
        painter->setRenderHint(QPainter::Antialiasing, false);
        QPen pen(Qt::black, 1);
        pen.setCosmetic(true);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRect(QPoint(frame.left() - 1, frame.top() - 1), QPoint(frame.right(), frame.bottom())));
        painter->restore();
    }
}
