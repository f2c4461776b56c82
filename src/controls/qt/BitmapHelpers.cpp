/*
 * Loads pictures for alpha blending, pairs an off-screen picture with the painter drawing into it,
 * and draws a line ending in an arrowhead. The loader works on a local picture and assigns the
 * result only once it is complete. The off-screen picture must outlive the painting on it, so the
 * painter is ended before the picture is handed over.
 */
#include "controls/qt/BitmapHelpers.h"

#include "platform/qt/QtBridge.h"

#include <QBrush>
#include <QPaintDevice>
#include <QPolygon>

#include <climits>
#include <cmath>
#include <new>
#include <utility>

bool LoadCImageFromResource(QImage& image, const QString& path, const char* type)
{
    image = QImage();
    QImage loaded;
    if (!loaded.load(path, type) || loaded.isNull())
        return false;

    // Pictures of fewer bits per pixel (a palette with transparent entries
    // included) are kept as read.
    if (loaded.hasAlphaChannel() && loaded.depth() >= 32) {
        // Straight alpha is needed for the loop below: colours read as already premultiplied would
        // otherwise be multiplied twice.
        loaded = loaded.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < loaded.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(loaded.scanLine(y));
            for (int x = 0; x < loaded.width(); ++x) {
                const QRgb pixel = line[x];
                const unsigned a = qAlpha(pixel);
                if (a == 255)
                    continue;
                // Adding 127 rounds to the nearest value: c = 200 with a = 128 gives 25727 / 255 =
                // 100.
                const auto scale = [a](unsigned c) { return (c * a + 127) / 255; };
                line[x] = qRgba(static_cast<int>(scale(qRed(pixel))), static_cast<int>(scale(qGreen(pixel))),
                                static_cast<int>(scale(qBlue(pixel))), static_cast<int>(a));
            }
        }
        // Same bytes, now read as premultiplied.
        loaded.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    }
    image = loaded;
    return true;
}

CBitmapDC::CBitmapDC(int width, int height, const QPaintDevice* reference, COLORREF fill)
{
    if (width < 1 || height < 1)
        return;
    auto bitmap = std::make_unique<QImage>(width, height, QImage::Format_RGB32);
    if (bitmap->isNull())
        throw std::bad_alloc();
    if (reference) {
        // From dots per inch to dots per metre: 96 becomes 3780.
        bitmap->setDotsPerMeterX(static_cast<int>(std::lround(reference->logicalDpiX() / 0.0254)));
        bitmap->setDotsPerMeterY(static_cast<int>(std::lround(reference->logicalDpiY() / 0.0254)));
    }
    bitmap->fill(ToQColor(fill));
    m_bitmap = std::move(bitmap);
    m_painter.begin(m_bitmap.get());
}

CBitmapDC::~CBitmapDC()
{
    if (m_painter.isActive())
        m_painter.end();
}

std::unique_ptr<QImage> CBitmapDC::DetachBitmap()
{
    if (m_painter.isActive())
        m_painter.end();
    return std::move(m_bitmap);
}

namespace {

// The offset truncated toward zero; false when it is no pixel distance.
bool ToOffset(double value, int* out)
{
    if (!std::isfinite(value) || std::fabs(value) >= static_cast<double>(INT_MAX / 2))
        return false;
    *out = static_cast<int>(value);
    return true;
}

} // namespace

void DrawArrowLine(QPainter* painter, Point start, Point end, const ArrowHead& head, const QBrush* brush)
{
    if (head.angle == 0.0)
        return;
    const double direction = std::atan2(static_cast<double>(end.y - start.y), static_cast<double>(end.x - start.x));
    const double half = head.angle / 2.0;
    // The length of a slanted edge of the head: a width of 10 and an angle of 60 degrees give 5 /
    // sin(30 degrees) = 10.
    const double side = (head.width / 2.0) / std::sin(half);

    int dx1 = 0, dy1 = 0, dx2 = 0, dy2 = 0;
    // All four offsets are checked before anything is drawn, so a head that cannot be placed
    // leaves out the line too. A tiny angle, which makes the edge huge, ends here.
    if (!ToOffset(std::cos(direction - half) * side, &dx1) || !ToOffset(std::sin(direction - half) * side, &dy1) ||
        !ToOffset(std::cos(direction + half) * side, &dx2) || !ToOffset(std::sin(direction + half) * side, &dy2))
        return;

    painter->drawLine(start.x, start.y, end.x, end.y);
    if (brush)
        painter->setBrush(*brush);
    // The back corners lie behind the tip: for a line to the right, that edge of 10 puts both 8
    // pixels left of it (8.66 truncated).
    const QPolygon polygon({QPoint(end.x, end.y), QPoint(end.x - dx1, end.y - dy1), QPoint(end.x - dx2, end.y - dy2)});
    painter->drawPolygon(polygon);
}
