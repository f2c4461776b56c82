#pragma once

#include "raster/format/ProjContext.h"
#include "raster/georef/IGeoRef.h"

#include <vector>

// A linear fit in spherical Web Mercator, for mosaics of web-map tiles: the
// topmost and bottommost points fix the metres per pixel down, the leftmost
// and rightmost those across.
class GeoRefWebMercator : public IGeoRef {
public:
    GeoRefWebMercator(const GeoRefPoint* points, unsigned count, double centralMeridian, int* error);
    GeoRefWebMercator(GeoRefWebMercator&& other) noexcept;
    GeoRefWebMercator& operator=(GeoRefWebMercator&&) = delete;
    GeoRefWebMercator(const GeoRefWebMercator&) = delete;
    GeoRefWebMercator& operator=(const GeoRefWebMercator&) = delete;

    bool IsValid() const override { return valid_; }
    int GetType() const override { return 3; }
    bool PixelToGeo(int x, int y, double* latitude, double* longitude) const override;
    // Rounds to the nearest pixel.
    bool GeoToPixel(double latitude, double longitude, int* x, int* y) const override;
    bool FillSheetHeader(Top50HeaderRecord* header) const override;
    unsigned GetRefPointCount() const override { return valid_ ? static_cast<unsigned>(points_.size()) : 0; }
    bool GetRefPoint(unsigned i, double* latitude, double* longitude, int* x, int* y) const override;
    const GeoRefPoint* GetRefPoints() const override { return points_.data(); }
    double GetScale() const override;

    double GetMetresPerPixelAcross() const { return mx_; }
    double GetMetresPerPixelDown() const { return my_; }

private:
    int Fit(double centralMeridian);

    bool valid_ = false;
    std::vector<GeoRefPoint> points_;
    double centralMeridian_ = 0;
    double mx_ = 0;
    double my_ = 0;
    ProjPtr projection_;
    double x0_ = 0;
    double y0_ = 0;
};
