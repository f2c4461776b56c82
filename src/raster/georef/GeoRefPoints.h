#pragma once

#include "raster/georef/IGeoRef.h"

#include <vector>

struct Top50HeaderRecord;

// What both geo-references share: the calibration points and the reference
// points they write into a sheet header.
namespace georef {

// Whether every point lies in latitude -90..90 and longitude -180..180.
bool PointsInRange(const GeoRefPoint* points, unsigned count);

bool GetPoint(const std::vector<GeoRefPoint>& points, bool valid, unsigned i, double* latitude, double* longitude,
              int* x, int* y);

// At most 32 reference points (geographic, WGS 84), the geo-referenced flag
// and the datum.
void FillPoints(const std::vector<GeoRefPoint>& points, Top50HeaderRecord& header);

// A pixel coordinate from a double, false when it is no int.
bool ToPixel(double value, int& pixel);

} // namespace georef
