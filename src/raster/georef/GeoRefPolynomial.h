#pragma once

#include "raster/georef/IGeoRef.h"

#include <vector>

// A least-squares polynomial of order 1 to 3 in both directions, for
// calibrated pictures. Order 1 has 3 coefficients (affine) from fewer than 4
// points and 4 (with the bilinear term) otherwise; order 2 has 6, order 3 has
// 10. Terms in order: 1, u, v, uv, u², v², u²v, uv², u³, v³ with (u, v) the
// pixel (x, y) or the position (longitude, latitude).
class GeoRefPolynomial : public IGeoRef {
public:
    GeoRefPolynomial(const GeoRefPoint* points, unsigned count, unsigned order, int* error);

    bool IsValid() const override { return valid_; }
    int GetType() const override { return type_; }
    bool PixelToGeo(int x, int y, double* latitude, double* longitude) const override;
    // Truncates toward zero.
    bool GeoToPixel(double latitude, double longitude, int* x, int* y) const override;
    bool FillSheetHeader(Top50HeaderRecord* header) const override;
    unsigned GetRefPointCount() const override { return valid_ ? static_cast<unsigned>(points_.size()) : 0; }
    bool GetRefPoint(unsigned i, double* latitude, double* longitude, int* x, int* y) const override;
    const GeoRefPoint* GetRefPoints() const override { return points_.data(); }
    double GetScale() const override;

    int GetCoefficientCount() const { return k_; }

private:
    // Least squares of b over the k terms of (u, v); false when the points
    // do not fix the coefficients.
    bool Solve(const std::vector<double>& u, const std::vector<double>& v, const std::vector<double>& b,
               const std::vector<double>& b2, double* c, double* c2) const;

    bool valid_ = false;
    int k_ = 0;
    double sets_[4][10] = {};  // pixel → latitude, → longitude; position → x, → y
    std::vector<GeoRefPoint> points_;
    unsigned order_ = 0;
    int type_ = 0;
};
