#pragma once

#include "dialogs/raster/RasterPictureCtrl.h"

#include <QPoint>
#include <QRect>

#include <cfloat>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QPainter;

// One numbered point on the picture of a calibration control.
struct ReferencePoint {
    std::wstring label;        // shown for valid points: the formatted coordinates
    int x = 0;                 // picture pixel
    int y = 0;
    double latitude = DBL_EPSILON;   // DBL_EPSILON: no coordinates
    double longitude = DBL_EPSILON;
    bool valid = false;        // coordinates confirmed: drawn red, else blue
    std::int64_t sequence = 0; // n and n + 1 in a row are joined by a line; 0 none

    bool HasCoordinates() const { return latitude != DBL_EPSILON && longitude != DBL_EPSILON; }
};

// Shows a picture that can be zoomed and scrolled, with numbered reference
// points laid over it: a click adds a point, a drag moves one, a drag off the
// picture deletes it; the keys still scroll and zoom during a drag. Each
// change is reported by a signal; what a point means is the owner's business.
class CCalibrationCtrl : public CRasterPictureCtrl {
    Q_OBJECT
public:
    // The picture shown.
    class Image {
    public:
        virtual ~Image() = default;
        virtual int GetHeight() const = 0;
        virtual int GetWidth() const = 0;
        // Zoom limits of the control; 1.0 is one picture pixel a screen pixel.
        virtual double GetMaxZoom() const = 0;
        virtual double GetMinZoom() const = 0;
        // Draws the picture at zoom, its top-left corner at minus the scroll
        // position (zoomed pixels), into rect of the painter's device.
        virtual bool Draw(QPainter& painter, const QRect& rect, const QPoint& scroll, double zoom) = 0;
    };

    // Over the picture a press adds a point, over a point it moves the point.
    enum PointMode { ModeAdd = ModeFirstOwn, ModeMove };
    // Notification codes, as the signals carry them.
    static constexpr int NotifyPointMoved = -105;
    static constexpr int NotifyPointRemoved = -106;
    static constexpr int NotifyPointAdded = -107;
    static constexpr int NotifyPointDoubleClicked = -108;
    // Client pixels within which a press hits a point.
    static constexpr int HitRadius = 10;

    explicit CCalibrationCtrl(QWidget* parent = nullptr);
    ~CCalibrationCtrl() override;

    // Shows the picture (not owned) at zoom 1 from its top-left, without points.
    virtual void SetImage(Image* image);
    virtual Image* GetImage() const { return image_; }
    // Index of the new point; -1 without a picture or off it.
    virtual int AddPoint(const ReferencePoint& point);
    virtual int AddPointAt(int x, int y);
    virtual bool RemovePoint(int index);
    virtual bool SetPoint(const ReferencePoint& point, int index);
    virtual ReferencePoint* GetPointPtr(int index);
    virtual bool GetPointCoords(int index, double* latitude, double* longitude, int* x, int* y) const;
    virtual bool GetPoint(ReferencePoint& point, int index) const;
    virtual bool IsPointValid(int index) const;
    virtual int GetPointCount() const { return static_cast<int>(points_.size()); }
    virtual int GetValidPointCount() const { return validCount_; }
    virtual void RemoveAllPoints();
    virtual void RemoveInvalidPoints();
    virtual void ClearSequenceNumbers();
    // Picture pixel under a client point; false off the picture.
    virtual bool ClientToImage(const QPoint& client, int* x, int* y) const;
    // Client point of a picture pixel; false for a pixel off the picture.
    virtual bool ImageToClient(int x, int y, QPoint* client) const;
    virtual bool IsOverImage(const QPoint& client) const;
    // The point within the hit radius nearest to the client point (the
    // earlier of equals); -1 none.
    virtual int HitTestPoint(const QPoint& client) const;
    virtual int IndexOfPoint(const ReferencePoint* point) const;

signals:
    void pointMoved(int index);
    void pointRemoved(int index);
    void pointAdded(int index);
    void pointDoubleClicked(int index);

protected:
    bool HasPicture() const override { return image_ != nullptr; }
    QSize GetPictureSize() const override;
    double GetMinZoom() const override;
    double GetMaxZoom() const override;
    void DrawPicture(QPainter& painter, const QRect& client) override;
    void UpdateCursor() override;
    bool BeginButtonDrag(Qt::MouseButton button, const QPoint& client) override;
    void Hover(const QPoint& client) override;

    void mouseDoubleClickEvent(QMouseEvent* event) override;

    virtual void NotifyParent(int code, int index);
    void BeginDrag(const QPoint& client, int mode) override;
    void Drag(const QPoint& client) override;
    void EndDrag(const QPoint& client) override;
    void CancelDrag() override;
    virtual void DrawPoint(QPainter& painter, const ReferencePoint& point, int number);

private:
    void CountValid();

    Image* image_ = nullptr;
    std::vector<std::unique_ptr<ReferencePoint>> points_;
    int validCount_ = 0;
    bool pressActive_ = false;   // the press point still counts (moves of 3 pixels or less)
    QPoint press_;
    ReferencePoint* moving_ = nullptr;
    std::unique_ptr<ReferencePoint> working_;
};
