#pragma once

#include "raster/creator/MapCreator.h"

#include <QImage>
#include <QRect>

// A large picture held as tiles, given back in rectangles.
class ITiledImage {
public:
    enum RenderResult { RenderOk = 0, RenderNoMemory = 3, RenderStopped = 5 };

    virtual ~ITiledImage() = default;
    // Renders rect (default: the out picture's size from (0, 0)) into out as
    // a 24-bit picture (QImage::Format_BGR888) of the rectangle's size; what
    // no tile covers is RGB(235, 235, 235). The callback gets (tile index,
    // tile count, context) after each tile; false stops with RenderStopped
    // and leaves the tiles done so far in the picture.
    virtual int RenderRect(QImage& out, const QRect* rect, MapProgressCallback callback, void* context) const = 0;
};
