#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QPoint>
#include <QSize>

class QPainter;

// A picture of whole pixels shown at a zoom, scrolled by its scroll bars in
// zoomed pixels: zoomed with the wheel about the mouse and with the +/- keys,
// scrolled with the arrow keys (with Ctrl or Shift and the page keys by the
// scroll bars), panned with the middle button, a drag cancelled by Esc or the
// right button. What the picture is, how it is drawn and what the left button
// does belong to the control built on it.
class CRasterPictureCtrl : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Modes of the pointer; a control may add its own from ModeFirstOwn.
    enum Mode { ModeNone = 0, ModePan = 1, ModeFirstOwn = 2 };
    static constexpr double ZoomStep = 1.3;
    static constexpr int ArrowStep = 50;

    ~CRasterPictureCtrl() override;

    virtual void Invalidate();
    // The zoom clamped to the picture's limits; false without a picture.
    virtual bool SetZoom(double zoom);
    virtual double GetZoom() const { return zoom_; }
    // Multiplies the zoom (factor 0: back to 1), keeping the picture pixel
    // under the client point, when given, in place.
    virtual void ZoomBy(double factor, const QPoint* client = nullptr);
    virtual bool ScrollBy(int dx, int dy);
    // Scroll positions are in zoomed pixels.
    virtual QPoint GetScrollPosition() const;
    virtual void SetScrollPosition(const QPoint& position);
    int GetMode() const { return mode_; }
    bool IsDragging() const { return dragging_; }

protected:
    // Which keys a drag leaves to the control: Esc alone, or all of them.
    enum class KeysWhileDragging { EscOnly, All };

    CRasterPictureCtrl(const QString& accessibleName, const QColor& hatch, KeysWhileDragging keys, QWidget* parent);

    // The picture: whether there is one, its size in picture pixels and the
    // zoom limits (1.0 is one picture pixel a screen pixel).
    virtual bool HasPicture() const = 0;
    virtual QSize GetPictureSize() const = 0;
    virtual double GetMinZoom() const = 0;
    virtual double GetMaxZoom() const = 0;
    // Draws the picture and what lies on it over the background.
    virtual void DrawPicture(QPainter& painter, const QRect& client) = 0;
    virtual void UpdateCursor() = 0;
    // A press of a button other than the right one, with the control focused
    // and no drag going on; true when it began a drag of the control's own.
    virtual bool BeginButtonDrag(Qt::MouseButton button, const QPoint& client);
    // The mouse moved without a drag.
    virtual void Hover(const QPoint& client);

    // Zoom 1, scrolled to the top-left, no mode: for a new picture.
    void ResetView();
    // Picture pixel under a client point; false off the picture.
    bool ClientToPicture(const QPoint& client, QPoint& pixel) const;
    // Client point of a picture pixel; false for a pixel off the picture.
    bool PictureToClient(const QPoint& pixel, QPoint& client) const;
    void SetMode(int mode) { mode_ = mode; }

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
    // A drag in the mode; the middle button's pan scrolls with the pointer.
    virtual void BeginDrag(const QPoint& client, int mode);
    virtual void Drag(const QPoint& client);
    virtual void EndDrag(const QPoint& client);
    // Ends a drag without its effect, back in the mode before it.
    virtual void CancelDrag();

private:
    QColor hatch_;
    KeysWhileDragging keysWhileDragging_;
    double zoom_ = 1.0;
    int mode_ = ModeNone;
    int previousMode_ = ModeNone;
    bool dragging_ = false;
    QPoint lastPan_;
    bool updatingBars_ = false;
};
