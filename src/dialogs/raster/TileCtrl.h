#pragma once

#include "dialogs/raster/TiledImage.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>

#include <vector>

class QPainter;

// The preview of a web-map download: a mosaic of tile pictures, each at its
// pixel position in one large picture, zoomed with the wheel and the +/-
// keys, panned with the middle button and the arrow keys. The mosaic is also
// given back as one picture, any rectangle at a time (ITiledImage).
class CTileCtrl : public QAbstractScrollArea, public ITiledImage {
    Q_OBJECT
public:
    enum Mode { ModeNone = 0, ModePan = 1 };
    static constexpr double ZoomStep = 1.3;
    static constexpr int ArrowStep = 50;

    explicit CTileCtrl(QWidget* parent = nullptr);
    ~CTileCtrl() override;

    virtual void Invalidate();
    // A new, empty mosaic of width x height pixels at zoom 1, scrolled to its
    // top-left; false (and the old mosaic kept) unless both are at least 1.
    virtual bool SetMosaic(int width, int height, double minZoom, double maxZoom);
    // Places a copy of the picture with its top-left corner at (x, y).
    virtual bool AddTile(const QImage& picture, int x, int y);
    virtual void SetZoom(double zoom);
    virtual double GetZoom() const { return zoom_; }
    // Mosaic pixel under a client point; false off the mosaic.
    virtual bool ClientToImage(QPoint& point) const;
    // Client point of a mosaic pixel; false for a pixel off the mosaic.
    virtual bool ImageToClient(QPoint& point) const;
    virtual int GetMosaicWidth() const { return width_; }
    virtual int GetMosaicHeight() const { return height_; }
    virtual bool IsValid() const { return width_ > 0 && height_ > 0; }
    std::size_t GetTileCount() const { return tiles_.size(); }
    // Multiplies the zoom (factor 0: back to 1), keeping the mosaic pixel
    // under the client point, when given, in place.
    virtual void ZoomBy(double factor, const QPoint* client = nullptr);
    virtual bool ScrollBy(int dx, int dy);
    // Scroll positions are in zoomed pixels.
    virtual QPoint GetScrollPosition() const;
    virtual void SetScrollPosition(const QPoint& position);
    int GetMode() const { return mode_; }
    bool IsDragging() const { return dragging_; }

    int RenderRect(QImage& out, const QRect* rect, MapProgressCallback callback, void* context) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;

    virtual void DrawBackground(QPainter& painter, const QRect& client);
    virtual void Draw(QPainter& painter);
    virtual void UpdateScrollBars();
    virtual void UpdateCursor();
    virtual void BeginDrag(const QPoint& client, int mode);
    virtual void Drag(const QPoint& client);
    virtual void EndDrag(const QPoint& client);
    virtual void CancelDrag();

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
    double zoom_ = 1.0;
    bool dragging_ = false;
    int mode_ = ModeNone;
    int previousMode_ = ModeNone;
    QPoint last_;
    std::vector<Tile> tiles_;
    bool updatingBars_ = false;
};
