/*
 * Turns a decoded tile into a QImage, or a null one when its pixel buffer is too short.
 */
#include "dialogs/raster/TilePicture.h"

#include "services/tiles/TileImage.h"

QImage TilePicture(const TileImage& tile)
{
    if (tile.width <= 0 || tile.height <= 0 || tile.pixels.size() < static_cast<std::size_t>(tile.width) * tile.height)
        return QImage();
    // The pixels are 0xAARRGGBB words, as QImage keeps them.
    const QImage view(reinterpret_cast<const uchar*>(tile.pixels.data()), tile.width, tile.height,
                      tile.width * 4, QImage::Format_ARGB32);
    // The view only borrows the tile's memory; converting makes a copy that outlives it.
    return view.convertToFormat(QImage::Format_RGB32);
}
