/*
 * Holds a mosaic as a list of positioned pictures and serves it two ways: scaled to the screen
 * through DrawPicture, and at full size into an image through RenderRect, which ignores zoom and
 * scroll. SetMosaic starts an empty mosaic, AddTile fills it, and the base class handles zooming
 * and panning through the size and limits kept here. Where tiles overlap, the one added later
 * covers the earlier in both outputs.
 */
#include "dialogs/raster/TileCtrl.h"

#include <QPainter>

#include <cstdint>

namespace {

const QColor MosaicFill(235, 235, 235);

// v x zoom, as the screen places the mosaic.
int Scaled(int v, int zoom1000)
{
    // The product is formed in 64 bits, since 3000000 * 1300 no longer fits an int. The fraction
    // is cut off: 256 at zoom 1.3 gives 332.
    return static_cast<int>(static_cast<long long>(v) * zoom1000 / 1000);
}

} // namespace

CTileCtrl::CTileCtrl(QWidget* parent)
    : CRasterPictureCtrl(QStringLiteral("Tile preview"), QColor(210, 210, 210), KeysWhileDragging::EscOnly, parent)
{
    // The base constructor cannot do this, as HasPicture is still pure virtual there.
    UpdateScrollBars();
}

CTileCtrl::~CTileCtrl() = default;

bool CTileCtrl::SetMosaic(int width, int height, double minZoom, double maxZoom)
{
    if (width < 1 || height < 1)
        return false;
    // The drag ends first, because CancelDrag restores the earlier mode, which ResetView then
    // clears. The new size is set before ResetView, which computes the bar ranges from it.
    CancelDrag();
    tiles_.clear();
    width_ = width;
    height_ = height;
    minZoom_ = minZoom;
    maxZoom_ = maxZoom;
    ResetView();
    return true;
}

void CTileCtrl::Clear()
{
    CancelDrag();
    tiles_.clear();
    width_ = 0;
    height_ = 0;
    ResetView();
}

bool CTileCtrl::AddTile(const QImage& picture, int x, int y)
{
    // RenderRect reads the rows as 32-bit QRgb words and relies on this conversion.
    tiles_.push_back({x, y, picture.convertToFormat(QImage::Format_RGB32)});
    Invalidate();
    return true;
}

bool CTileCtrl::ClientToImage(QPoint& point) const
{
    return ClientToPicture(point, point);
}

bool CTileCtrl::ImageToClient(QPoint& point) const
{
    return PictureToClient(point, point);
}

void CTileCtrl::UpdateCursor()
{
    viewport()->setCursor(GetMode() == ModePan && hasFocus() ? Qt::SizeAllCursor : Qt::ArrowCursor);
}

void CTileCtrl::Hover(const QPoint& client)
{
    QPoint at = client;
    if (!ClientToImage(at))
        SetMode(ModeNone);
}

QRect CTileCtrl::ZoomedRect(int x, int y, int width, int height) const
{
    const int z1000 = static_cast<int>(GetZoom() * 1000);
    const QPoint scroll = GetScrollPosition();
    const int left = Scaled(x, z1000) - scroll.x();
    const int top = Scaled(y, z1000) - scroll.y();
    // Edges are scaled, not widths, so neighbouring tiles share an edge without gap or overlap: at
    // zoom 1.3, tiles at 0 and 256 cover 0 to 332 and 332 to 665.
    const int right = Scaled(x + width, z1000) - scroll.x();
    const int bottom = Scaled(y + height, z1000) - scroll.y();
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

void CTileCtrl::DrawPicture(QPainter& painter, const QRect& client)
{
    const QRect mosaic = ZoomedRect(0, 0, width_, height_);
    painter.save();
    painter.setClipRect(mosaic);
    painter.fillRect(mosaic, MosaicFill);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, GetZoom() < 1.0);
    for (const Tile& tile : tiles_) {
        const QRect target = ZoomedRect(tile.x, tile.y, tile.picture.width(), tile.picture.height());
        if (target.intersects(client))
            painter.drawImage(target, tile.picture);
    }
    painter.restore();
}

int CTileCtrl::RenderRect(QImage& out, const QRect* rect, MapProgressCallback callback, void* context) const
{
    const QRect area = rect ? *rect : QRect(0, 0, out.width(), out.height());
    if (out.format() != QImage::Format_BGR888 || out.size() != area.size()) {
        // The old buffer is let go before the new one is allocated; area already holds the size
        // taken from it.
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
            // A tile at x 256 and an area starting at 300 give sourceX 44 and targetX 0.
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
