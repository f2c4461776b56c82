/*
 * Pulls pixels beyond +-2^24 back into range along their ray and hands out plane identifiers from
 * one atomic counter, which threads can share.
 */
#include "mapview/core/MapPlane.h"

#include <atomic>

namespace {

std::atomic<std::uint64_t> s_lastPlaneId{0};

} // namespace

void MapPlaneTransform::PullIn(double* x, double* y)
{
    double pixelX = *x;
    double pixelY = *y;
    if (pixelX < PixelMin) {
        pixelY *= PixelMin / pixelX;
        pixelX = PixelMin;
    } else if (pixelX > PixelMax) {
        pixelY *= PixelMax / pixelX;
        pixelX = PixelMax;
    }
    // Shrinking x along with y here cannot push x out of range again.
    if (pixelY < PixelMin) {
        pixelX *= PixelMin / pixelY;
        pixelY = PixelMin;
    } else if (pixelY > PixelMax) {
        pixelX *= PixelMax / pixelY;
        pixelY = PixelMax;
    }
    *x = pixelX;
    *y = pixelY;
}

std::uint64_t NewMapPlaneId() { return ++s_lastPlaneId; }
