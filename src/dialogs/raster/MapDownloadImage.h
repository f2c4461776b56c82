#pragma once

#include "dialogs/raster/TiledImage.h"
#include "raster/creator/MapCreator.h"

#include <QImage>

#include <string>

// The source picture of a map made from a web-map download: either the whole
// mosaic of a tiled picture, given out only in rectangles, or one rectangle
// of it rendered into a 24-bit picture of its own.
class MapDownloadImage : public MapCreator::Image {
public:
    // The mosaic (not owned), true colour.
    MapDownloadImage(const ITiledImage& tiles, int width, int height, int scale, std::wstring title);
    // One picture (24 bits, QImage::Format_BGR888).
    MapDownloadImage(QImage picture, int scale, std::wstring title);

    int GetHeight() const override;
    int GetWidth() const override;
    std::size_t GetTitle(char* buffer, std::size_t size) const override;
    int GetBitsPerPixel() const override { return 24; }
    unsigned GetPaletteSize() const override { return 0; }
    unsigned GetPalette(std::uint8_t (*)[4], unsigned) const override { return 0; }
    const std::uint8_t* GetScanLine(int row) const override;
    int GetScale() const override { return scale_; }
    bool PrefersSubImages() const override { return true; }
    std::unique_ptr<Image> GetSubImage(int x0, int y0, int x1, int y1) const override;

private:
    const ITiledImage* tiles_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    QImage picture_;
    int scale_;
    std::wstring title_;
};
