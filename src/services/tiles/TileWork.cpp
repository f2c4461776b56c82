#include "services/tiles/TileWork.h"

#include "platform/core/PictureBytes.h"

namespace {

constexpr std::uint64_t PixelsBetweenClockReads = std::uint64_t{1} << 18;

} // namespace

TileWork::TileWork(std::uint64_t pixelLimit, std::uint64_t units, int maxScans,
                   std::chrono::steady_clock::duration time)
    : pixelLimit_(pixelLimit), units_(units), maxScans_(maxScans), deadline_(std::chrono::steady_clock::now() + time)
{
}

bool TileWork::Fits(std::uint64_t width, std::uint64_t height) const
{
    return width >= 1 && height >= 1 && width <= PictureBytes::MaxSide && height <= PictureBytes::MaxSide &&
           width * height <= pixelLimit_;
}

bool TileWork::Take(std::uint64_t pixels)
{
    if (exhausted_)
        return false;
    if (pixels > units_ - taken_) {
        exhausted_ = true;
        return false;
    }
    taken_ += pixels;
    untimed_ += pixels;
    if (untimed_ >= PixelsBetweenClockReads) {
        untimed_ = 0;
        if (std::chrono::steady_clock::now() > deadline_)
            exhausted_ = true;
    }
    return !exhausted_;
}
