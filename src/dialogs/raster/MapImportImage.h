#pragma once

#include "dialogs/raster/CalibrationCtrl.h"
#include "raster/creator/MapCreator.h"
#include "raster/georef/IGeoRef.h"

#include <cstddef>
#include <string>

class IGeoRef;

// A calibration point: a position and its picture pixel.
using CalibrationPoint = GeoRefPoint;

// The source of a map being calibrated: the picture the calibration control
// shows and the image the map creator writes.
class MapImportImage : public CCalibrationCtrl::Image, public MapCreator::Image {
public:
    using MapCreator::Image::GetTitle;

    int GetHeight() const override = 0;
    int GetWidth() const override = 0;

    virtual bool IsValid() const = 0;
    // Proposed name of the map to be saved.
    virtual std::wstring GetSourceFile() const = 0;
    virtual std::wstring GetTitle() const = 0;
    virtual void SetTitle(const std::wstring& title) = 0;
    virtual void SetScale(int scale) = 0;
    virtual bool CanRotate() const = 0;
    // Turns the picture clockwise by the angle in degrees.
    virtual bool Rotate(double angle) = 0;
    // Writes the calibrated map; error gets the writer's text.
    virtual bool CreateMap(const std::wstring& path, const IGeoRef* geoRef, bool headerOnly, std::wstring& error,
                           MapProgressCallback callback, void* context) = 0;
    virtual int GetRefPointCount() const = 0;
    virtual bool GetRefPoint(int index, double* latitude, double* longitude, int* x, int* y) const = 0;
    // 0..2 polynomial of degree 1..3, 3 Web Mercator.
    virtual int GetApproximation() const = 0;
    virtual bool Close() = 0;
    virtual bool Reload() = 0;
};
