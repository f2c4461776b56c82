/*
 * Stands in for a paint surface so that a test can draw with a QPainter and then inspect the
 * shapes. The device hands its own engine to the painter, and the engine's callbacks append
 * integer coordinates to public lists or raise a counter. Nothing clears these between paints, so
 * a device used twice holds both drawings.
 */
#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPoint>

#include <vector>

// A paint device that records the polylines drawn on it instead of drawing.
class RecordingEngine : public QPaintEngine {
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    // The points are copied because the pointer belongs to the caller. Closed shapes are counted
    // as well as kept.
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override
    {
        if (mode == PolylineMode) {
            polylines.emplace_back(points, points + count);
        } else {
            ++otherShapes;
            polygons.emplace_back(points, points + count);
        }
    }
    void drawPoints(const QPoint* points, int count) override { dots.insert(dots.end(), points, points + count); }
    // Floating-point shapes are only counted, polylines among them, whatever the mode.
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { ++otherShapes; }
    Type type() const override { return QPaintEngine::User; }

    std::vector<std::vector<QPoint>> polylines;
    int otherShapes = 0;
    std::vector<std::vector<QPoint>> polygons; // the other shapes given as integer polygons
    std::vector<QPoint> dots;                  // single points
};

class RecordingDevice : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &engine; }
    // Mutable because the const paintEngine() must return a non-const pointer.
    mutable RecordingEngine engine;

protected:
    // The sizes agree with each other: 1000 pixels at 96 dpi are 264.6 mm, rounded to 265, and 500
    // are 132.3 mm, rounded to 132.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return 1000;
        case PdmHeight:
            return 500;
        case PdmWidthMM:
            return 265;
        case PdmHeightMM:
            return 132;
        case PdmNumColors:
            return 0;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt expects this ratio as a fixed-point integer, multiplied by its own scale factor,
            // so a ratio of 1 is the factor itself.
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return 0;
        }
    }
};
