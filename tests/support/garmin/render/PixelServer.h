/*
 * Copies x to longitude and y to latitude and back, so a test can state expected pixels directly
 * as coordinates. Its only state is the client rectangle, which these conversions ignore;
 * BoxServer overrides both of them and scales by that rectangle instead.
 */
#pragma once

// A map server for drawing tests whose client pixel is exactly (longitude,
// latitude); positions that are not finite cannot be converted.

#include "mapview/core/IMapServer.h"

#include <cmath>
#include <string>

namespace kvtest::garmin {

// The view is fixed: calls to move, zoom or rescale return false and change nothing, and zoom and
// scale read as 1.
class PixelServer : public MapServerWithoutRaster {
public:
    explicit PixelServer(const Rect& client) : client_(client) {}

    const std::wstring& GetTypeId() const override
    {
        // Static because the caller receives a reference, which must outlive the call.
        static const std::wstring id = L"test.pixels";
        return id;
    }
    void Close() override {}
    bool GetName(std::wstring&) const override { return false; }
    bool GetInfo(MapInfo&) const override { return false; }
    bool GetToolTip(const Point&, std::wstring&) override { return false; }
    bool SetCenter(double, double) override { return false; }
    bool GetCenter(double*, double*) const override { return false; }
    bool MoveTo(double, double) override { return false; }
    void SetClientRect(const Rect& rect) override { client_ = rect; }
    const Rect& GetClientRect() const override { return client_; }
    bool ZoomToRect(const Rect&) override { return false; }
    bool SetZoomFactor(double) override { return false; }
    double GetZoomFactor() const override { return 1.0; }
    double GetMaxZoomFactor() const override { return 1.0; }
    double GetMinZoomFactor() const override { return 1.0; }
    bool SetScale(int, double) override { return false; }
    int GetScale() const override { return 1; }
    bool GetNextScale(int, bool, int*) const override { return false; }
    bool GetNextScaleAt(double, double, int, bool, int*) const override { return false; }
    bool SetViewState(const MapViewState&) override { return false; }
    bool GetViewState(MapViewState&) const override { return false; }
    bool PixelToGeo(double x, double y, double* longitude, double* latitude, bool) const override
    {
        *longitude = x;
        *latitude = y;
        return true;
    }
    // Longitude 9.5 and latitude 47.5 give the pixel (9.5, 47.5). A larger latitude gives a larger
    // y, so north is not up as it is in BoxServer.
    bool GeoToPixel(double longitude, double latitude, double* x, double* y, bool) const override
    {
        // Returns before writing, so *x and *y keep their earlier values on failure.
        if (!std::isfinite(longitude) || !std::isfinite(latitude))
            return false;
        *x = longitude;
        *y = latitude;
        return true;
    }
    void Refresh() override {}
    bool Draw(QPainter*, bool*) override { return false; }
    bool ScrollBy(int, int) override { return false; }

private:
    Rect client_;
};

} // namespace kvtest::garmin
