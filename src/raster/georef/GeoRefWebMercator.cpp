/*
 * Fits a picture to Mercator metres with one scale per axis and an origin, without rotation. The
 * constructor checks the points and calls Fit, which creates the projection and derives mx_, my_,
 * x0_ and y0_. Conversions go through these linear factors and the projection, in opposite orders
 * for the two directions. They refuse to run unless Fit succeeded.
 */
#include "raster/georef/GeoRefWebMercator.h"

#include "raster/format/Top50HeaderRecord.h"
#include "raster/georef/GeoRefPoints.h"

#include <cmath>
#include <cstdio>

GeoRefWebMercator::GeoRefWebMercator(const GeoRefPoint* points, unsigned count, double centralMeridian, int* error)
{
    const int code = [&] {
        if (!points || count == 0 || !(centralMeridian >= -180 && centralMeridian <= 180))
            return static_cast<int>(GeoRefBadArguments);
        if (!georef::PointsInRange(points, count))
            return static_cast<int>(GeoRefBadPoints);
        points_.assign(points, points + count);
        centralMeridian_ = centralMeridian;
        return Fit(centralMeridian);
    }();
    valid_ = code == GeoRefOk;
    if (error)
        *error = code;
}

// The source is marked invalid and emptied, so that its conversions refuse instead of using the
// projection it gave away.
GeoRefWebMercator::GeoRefWebMercator(GeoRefWebMercator&& other) noexcept
    : valid_(other.valid_), points_(std::move(other.points_)), centralMeridian_(other.centralMeridian_),
      mx_(other.mx_), my_(other.my_), projection_(std::move(other.projection_)), x0_(other.x0_), y0_(other.y0_)
{
    other.valid_ = false;
    other.points_.clear();
}

int GeoRefWebMercator::Fit(double centralMeridian)
{
    // The strict comparisons keep the earliest point on a tie. When all points share one y, or
    // there is only one point, top and bottom both stay 0, and the test below refuses the fit.
    std::size_t top = 0, bottom = 0, left = 0, right = 0;
    for (std::size_t i = 1; i < points_.size(); ++i) {
        const GeoRefPoint& p = points_[i];
        if (p.y < points_[top].y)
            top = i;
        if (p.y > points_[bottom].y)
            bottom = i;
        if (p.x < points_[left].x)
            left = i;
        if (p.x > points_[right].x)
            right = i;
    }
    if (top == bottom || left == right)
        return GeoRefBadPoints;

    char lon0[64];
    std::snprintf(lon0, sizeof lon0, "%.9f", centralMeridian);
    // snprintf follows the program's locale and may write 9,500000000, whereas PROJ expects a
    // decimal point.
    for (char* c = lon0; *c; ++c)
        if (*c == ',')
            *c = '.';
    projection_ = CreateProjection(std::string("+proj=merc +a=6378137 +lon_0=") + lon0);
    if (!projection_)
        return GeoRefBadArguments;

    auto project = [&](const GeoRefPoint& p, double& e, double& n) {
        return ProjectForward(projection_.get(), p.longitude, p.latitude, e, n);
    };
    double eTop, nTop, eBottom, nBottom, eLeft, nLeft, eRight, nRight;
    if (!project(points_[top], eTop, nTop) || !project(points_[bottom], eBottom, nBottom)
        || !project(points_[left], eLeft, nLeft) || !project(points_[right], eRight, nRight))
        return GeoRefBadPoints;
    // Pixels count downward while northings grow upward, so top minus bottom over bottom minus top
    // is positive for a picture with north up. A mirrored or upside-down one fails the test below.
    my_ = (nTop - nBottom) / (points_[bottom].y - points_[top].y);
    mx_ = (eRight - eLeft) / (points_[right].x - points_[left].x);
    // Two points on one latitude or meridian give 0, a later divisor.
    if (!(std::isfinite(mx_) && mx_ > 0 && std::isfinite(my_) && my_ > 0))
        return GeoRefBadPoints;
    double e, n;
    if (!project(points_[0], e, n))
        return GeoRefBadPoints;
    // The origin is the projected position of pixel (0, 0), anchored so that the first point fits
    // exactly. With e = 5000, x = 100 and 5 metres per pixel, x0_ is 4500.
    x0_ = e - points_[0].x * mx_;
    y0_ = n + points_[0].y * my_;
    return GeoRefOk;
}

bool GeoRefWebMercator::PixelToGeo(int x, int y, double* latitude, double* longitude) const
{
    if (!valid_)
        return false;
    double lon, lat;
    // The row is subtracted because y grows downward.
    if (!ProjectInverse(projection_.get(), x0_ + x * mx_, y0_ - y * my_, lon, lat))
        return false;
    if (latitude)
        *latitude = lat;
    if (longitude)
        *longitude = lon;
    return true;
}

bool GeoRefWebMercator::GeoToPixel(double latitude, double longitude, int* x, int* y) const
{
    if (!valid_)
        return false;
    double e, n;
    int px, py;
    // Adding 0.5 before floor rounds halves upward for negative pixels too: 99.5 gives 100 and
    // -0.5 gives 0.
    if (!ProjectForward(projection_.get(), longitude, latitude, e, n)
        || !georef::ToPixel(std::floor((e - x0_) / mx_ + 0.5), px) || !georef::ToPixel(std::floor((y0_ - n) / my_ + 0.5), py))
        return false;
    if (x)
        *x = px;
    if (y)
        *y = py;
    return true;
}

bool GeoRefWebMercator::FillSheetHeader(Top50HeaderRecord* header) const
{
    if (!valid_ || !header)
        return false;
    georef::FillPoints(points_, *header);
    header->projection = Top50ProjWebMercator;
    // The header holds whole degrees, so a meridian of 9.5 is stored as 10.
    header->meridian = static_cast<std::int16_t>(std::floor(centralMeridian_ + 0.5));
    header->metresPerPixelEast = std::fabs(mx_);
    header->metresPerPixelNorth = std::fabs(my_);
    // Reads the scale already in the header: at 25000 with 2.5 metres per pixel this gives 10
    // pixels per millimetre.
    header->pixelsPerMm = header->scale / my_ / 1000;
    return true;
}

bool GeoRefWebMercator::GetRefPoint(unsigned i, double* latitude, double* longitude, int* x, int* y) const
{
    return georef::GetPoint(points_, valid_, i, latitude, longitude, x, y);
}

double GeoRefWebMercator::GetScale() const
{
    // Uses projected metres, which match ground metres only at the equator; 10 per pixel give
    // about 37795.
    return valid_ ? mx_ * 96 / 0.0254 : 0;
}
