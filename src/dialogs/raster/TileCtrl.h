#pragma once

#include "dialogs/raster/RasterPictureCtrl.h"
#include "dialogs/raster/TiledImage.h"

#include <QImage>
#include <QPoint>

#include <vector>

class QPainter;

// The preview of a web-map download: a mosaic of tile pictures, each at its
// pixel position in one large picture, zoomed and panned as any raster
// picture; during a pan it takes no key but Esc. The mosaic is also given
// back as one picture, any rectangle at a time (ITiledImage).
class CTileCtrl : public CRasterPictureCtrl, public ITiledImage {
    Q_OBJECT
public:
    explicit CTileCtrl(QWidget* parent = nullptr);
    ~CTileCtrl() override;

    // A new, empty mosaic of width x height pixels at zoom 1, scrolled to its
    // top-left; false (and the old mosaic kept) unless both are at least 1.
    virtual bool SetMosaic(int width, int height, double minZoom, double maxZoom);
    // No mosaic: the tiles let go, the control shows its background.
    void Clear();
    // Places a copy of the picture with its top-left corner at (x, y).
    virtual bool AddTile(const QImage& picture, int x, int y);
    // Mosaic pixel under a client point; false off the mosaic.
    virtual bool ClientToImage(QPoint& point) const;
    // Client point of a mosaic pixel; false for a pixel off the mosaic.
    virtual bool ImageToClient(QPoint& point) const;
    virtual int GetMosaicWidth() const { return width_; }
    virtual int GetMosaicHeight() const { return height_; }
    virtual bool IsValid() const { return width_ > 0 && height_ > 0; }
    std::size_t GetTileCount() const { return tiles_.size(); }

    int RenderRect(QImage& out, const QRect* rect, MapProgressCallback callback, void* context) const override;

protected:
    bool HasPicture() const override { return IsValid(); }
    QSize GetPictureSize() const override { return QSize(width_, height_); }
    double GetMinZoom() const override { return minZoom_; }
    double GetMaxZoom() const override { return maxZoom_; }
    void DrawPicture(QPainter& painter, const QRect& client) override;
    void UpdateCursor() override;
    void Hover(const QPoint& client) override;

private:
    struct Tile {
        int x;
        int y;
        QImage picture; // Format_RGB32
    };

    QRect ZoomedRect(int x, int y, int width, int height) const;

    int width_ = 0;
    int height_ = 0;
    double minZoom_ = 1.0;
    double maxZoom_ = 1.0;
    std::vector<Tile> tiles_;
};
