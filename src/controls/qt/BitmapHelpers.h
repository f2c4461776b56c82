#pragma once

#include "platform/core/Colour.h"
#include "platform/core/Geometry.h"

#include <QImage>
#include <QPainter>
#include <QString>

#include <memory>

class QBrush;
class QPaintDevice;

// Loads a picture (a resource path such as ":/png/257.png", or a file), with
// an optional format hint such as "PNG". A 32-bit picture with an alpha
// channel comes back as Format_ARGB32_Premultiplied, every colour channel c of
// a pixel with alpha A below 255 replaced by (c x A + 127) / 255, ready for
// alpha blending; other pictures come back as they were read. False, with the
// image left null, when nothing can be read.
bool LoadCImageFromResource(QImage& image, const QString& path, const char* type = nullptr);

// An off-screen picture of a given size, filled with a colour when made, and a
// painter drawing into it. Whoever needs the picture afterwards takes it with
// DetachBitmap; otherwise it goes with this object.
class CBitmapDC {
public:
    // A picture of width x height pixels in the screen's format (RGB32) with
    // the reference device's resolution, or the screen's without one, filled
    // with the colour. Throws std::bad_alloc when the picture cannot be
    // allocated. A width or height below 1 gives no picture and an inactive
    // painter.
    CBitmapDC(int width, int height, const QPaintDevice* reference, COLORREF fill);
    ~CBitmapDC();
    CBitmapDC(const CBitmapDC&) = delete;
    CBitmapDC& operator=(const CBitmapDC&) = delete;

    // Draws into the picture while it is owned.
    QPainter& Painter() { return m_painter; }
    QPainter* operator->() { return &m_painter; }

    // Ends the drawing and hands the picture over; null once it has been taken.
    std::unique_ptr<QImage> DetachBitmap();

private:
    std::unique_ptr<QImage> m_bitmap;
    QPainter m_painter;
};

// The arrowhead of DrawArrowLine.
struct ArrowHead {
    double width = 0.0; // pixels between the two back corners
    double angle = 0.0; // opening angle at the tip, radians
};

// Draws a line from start to end with the painter's pen and a triangular head
// at the end, filled with the brush when one is given (it then stays the
// painter's brush), else with the painter's brush. Nothing is drawn for an
// opening angle of 0 or a head too large to place.
void DrawArrowLine(QPainter* painter, Point start, Point end, const ArrowHead& head, const QBrush* brush);
