/*
 * Converts between zoom levels and scale denominators through one table, descending from level 0.
 */
#include "raster/download/ZoomScale.h"

#include <cmath>

namespace {

constexpr double ZoomScales[ZoomScaleCount] = {
    400000000, 200000000, 100000000, 50000000, 25000000, 12500000, 6400000, 3200000, 1600000, 800000,
    400000,    200000,    100000,    50000,    25000,    12500,    6400,    3200,    1600,
};

} // namespace

double ZoomLevelToScale(int zoom)
{
    if (zoom < 0)
        return ZoomScales[0];
    if (zoom < ZoomScaleCount)
        return ZoomScales[zoom];
    // Level 20 gives 1,600 halved twice, 400.
    return std::ldexp(ZoomScales[ZoomScaleCount - 1], -(zoom - (ZoomScaleCount - 1)));
}

int ScaleToZoomLevel(double scale)
{
    int level = 0;
    for (int z = ZoomScaleCount - 1; z >= 1; --z) {
        if (ZoomScales[z] >= scale) {
            level = z;
            break;
        }
    }
    // 120,000 stops at level 11 (200,000, off by 0.4) and moves on to 12 (100,000, off by 0.2).
    if (level < ZoomScaleCount - 1
        && std::fabs(1 - scale / ZoomScales[level]) > std::fabs(1 - scale / ZoomScales[level + 1]))
        ++level;
    return level;
}
