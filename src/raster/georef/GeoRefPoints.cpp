/*
 * Checks, hands out and stores the calibration points, and narrows fitted coordinates to int
 * pixels, for both geo-references; it keeps no state of its own.
 */
#include "raster/georef/GeoRefPoints.h"

#include "raster/format/Top50HeaderRecord.h"

#include <cmath>
#include <limits>

namespace georef {

bool PointsInRange(const GeoRefPoint* points, unsigned count)
{
    for (unsigned i = 0; i < count; ++i) {
        const GeoRefPoint& p = points[i];
        // The negated test also refuses NaN, which fails every comparison. A count of 0 passes, so
        // the constructors refuse it beforehand.
        if (!(p.latitude >= -90 && p.latitude <= 90 && p.longitude >= -180 && p.longitude <= 180))
            return false;
    }
    return true;
}

bool GetPoint(const std::vector<GeoRefPoint>& points, bool valid, unsigned i, double* latitude, double* longitude,
              int* x, int* y)
{
    if (!valid || i >= points.size())
        return false;
    const GeoRefPoint& p = points[i];
    if (latitude)
        *latitude = p.latitude;
    if (longitude)
        *longitude = p.longitude;
    if (x)
        *x = p.x;
    if (y)
        *y = p.y;
    return true;
}

void FillPoints(const std::vector<GeoRefPoint>& points, Top50HeaderRecord& header)
{
    // Points after the 32nd are dropped silently, and refPointCount tells how many entries are
    // filled.
    const std::size_t count = points.size() < 32 ? points.size() : 32;
    header.refPointCount = static_cast<std::uint32_t>(count);
    for (std::size_t i = 0; i < count; ++i)
        header.refPoints[i] = {points[i].x, points[i].y, Top50CoordLatLon, Top50DatumWgs84, points[i].latitude,
                               points[i].longitude};
    header.geoReferenced = 1;
    header.datum = Top50DatumWgs84;
}

bool ToPixel(double value, int& pixel)
{
    // The range is tested before the cast because converting NaN or 3e9 to int is undefined.
    if (!(value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()))
        return false;
    pixel = static_cast<int>(value);
    return true;
}

} // namespace georef
