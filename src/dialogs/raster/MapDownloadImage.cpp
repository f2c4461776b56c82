/*
 * Presents a map picture through one interface, whether it is rendered from tiles on demand or
 * held complete in memory. The tile pointer tells the two cases apart. A tiled picture gives no
 * scan lines itself: GetSubImage renders a part of it into a picture in memory, whose lines can
 * then be read.
 */
#include "dialogs/raster/MapDownloadImage.h"

#include "geo/base/TextConvert.h"

#include <algorithm>
#include <cstring>

// Only the address of the tiles is kept, so they must outlive this object.
MapDownloadImage::MapDownloadImage(const ITiledImage& tiles, int width, int height, int scale, std::wstring title)
    : tiles_(&tiles), width_(width), height_(height), scale_(scale), title_(std::move(title))
{
}

// The size has to be read before the picture is moved away. Initialisers run in the order in which
// the class declares its members, not in the order written here.
MapDownloadImage::MapDownloadImage(QImage picture, int scale, std::wstring title)
    : width_(picture.width()), height_(picture.height()), picture_(std::move(picture)), scale_(scale),
      title_(std::move(title))
{
}

int MapDownloadImage::GetHeight() const
{
    return height_;
}

int MapDownloadImage::GetWidth() const
{
    return width_;
}

std::size_t MapDownloadImage::GetTitle(char* buffer, std::size_t size) const
{
    return CopyTitle(WideToAnsiString(title_), buffer, size);
}

const std::uint8_t* MapDownloadImage::GetScanLine(int row) const
{
    if (tiles_ || row < 0 || row >= height_)
        return nullptr;
    return picture_.constScanLine(height_ - 1 - row);
}

std::unique_ptr<MapCreator::Image> MapDownloadImage::GetSubImage(int x0, int y0, int x1, int y1) const
{
    // The right and lower bounds are exclusive, so x0 = 0 and x1 = width take the full width.
    // Empty, reversed or overhanging rectangles give null.
    if (!(0 <= x0 && x0 < x1 && x1 <= width_ && 0 <= y0 && y0 < y1 && y1 <= height_))
        return nullptr;
    const QRect rect(x0, y0, x1 - x0, y1 - y0);
    QImage part;
    if (tiles_) {
        if (tiles_->RenderRect(part, &rect, nullptr, nullptr) != ITiledImage::RenderOk)
            return nullptr;
    } else {
        part = picture_.copy(rect);
        if (part.isNull())
            return nullptr;
    }
    return std::make_unique<MapDownloadImage>(std::move(part), scale_, title_);
}
