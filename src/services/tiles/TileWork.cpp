/*
 * Keeps the account of one picture's decode: the memory it holds, the pixels it has worked through
 * and its deadline. A request beyond what is left is refused and the reason noted, and once work
 * or time has run out, Take keeps refusing.
 */
#include "services/tiles/TileWork.h"

#include "platform/core/PictureBytes.h"

namespace {

constexpr std::uint64_t PixelsBetweenClockReads = std::uint64_t{1} << 18;

} // namespace

TileWork::TileWork(std::uint64_t pixelLimit, std::uint64_t units, int maxScans,
                   std::chrono::steady_clock::duration time)
    : pixelLimit_(pixelLimit),
      memoryLimit_(pixelLimit > MaxBytes / BytesPerPixel ? MaxBytes : pixelLimit * BytesPerPixel),
      units_(units), maxScans_(maxScans), deadline_(std::chrono::steady_clock::now() + time)
{
}

bool TileWork::Fits(std::uint64_t width, std::uint64_t height) const
{
    // The sides are tested before the product, which therefore cannot overflow.
    return width >= 1 && height >= 1 && width <= PictureBytes::MaxTileSide && height <= PictureBytes::MaxTileSide &&
           width * height <= pixelLimit_;
}

bool TileWork::Allocate(TileImage& image, std::uint64_t width, std::uint64_t height)
{
    if (!Fits(width, height)) {
        Refuse(TileProblem::TooLarge);
        return false;
    }
    if (!Hold(width * height * sizeof(std::uint32_t)))
        return false;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.assign(static_cast<std::size_t>(width * height), 0);
    return true;
}

bool TileWork::Hold(std::uint64_t bytes)
{
    // held_ never exceeds memoryLimit_, so the subtraction cannot wrap, while held_ + bytes could
    // for a huge request.
    if (bytes > memoryLimit_ - held_) {
        Refuse(TileProblem::TooMuchMemory);
        return false;
    }
    held_ += bytes;
    return true;
}

bool TileWork::Take(std::uint64_t pixels)
{
    if (exhausted_)
        return false;
    if (pixels > units_ - taken_) {
        exhausted_ = true;
        Refuse(TileProblem::TooMuchWork);
        return false;
    }
    taken_ += pixels;
    untimed_ += pixels;
    // With 2^18 pixels between reads, rows of 256 pixels reach the clock once in 1024 calls.
    if (untimed_ >= PixelsBetweenClockReads) {
        untimed_ = 0;
        if (std::chrono::steady_clock::now() > deadline_) {
            exhausted_ = true;
            Refuse(TileProblem::TooMuchWork);
        }
    }
    return !exhausted_;
}

void TileWork::Refuse(TileProblem problem)
{
    if (problem_ == TileProblem::None)
        problem_ = problem;
}
