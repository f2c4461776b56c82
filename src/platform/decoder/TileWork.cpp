/*
 * Keeps one tile's budgets by counting up towards fixed limits: a request that would pass one is
 * refused before it is counted, and the reason goes into a single slot.
 */
#include "platform/decoder/TileWork.h"

#include "platform/picturebytes/PictureBytes.h"

TileWork::TileWork(std::uint64_t units, int maxScans, std::uint64_t bufferBytes)
    : bufferBytes_(bufferBytes), units_(units), maxScans_(maxScans)
{
}

bool TileWork::Fits(std::uint64_t width, std::uint64_t height)
{
    return width >= 1 && height >= 1 && width <= PictureBytes::MaxTileSide && height <= PictureBytes::MaxTileSide;
}

bool TileWork::Allocate(TileCanvas& canvas, std::uint64_t width, std::uint64_t height, TileCanvas::Start start)
{
    if (!Fits(width, height)) {
        Refuse(TileProblem::TooLarge);
        return false;
    }
    // Fits has bounded both sides, so narrowing them to 32 bits loses nothing.
    if (!canvas.Make(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), start)) {
        Refuse(TileProblem::TooMuchMemory);
        return false;
    }
    return true;
}

bool TileWork::Hold(std::uint64_t bytes)
{
    // held_ never passes bufferBytes_, so this difference cannot wrap, as held_ + bytes could for
    // a huge request.
    if (bytes > bufferBytes_ - held_) {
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
        // Latched because taken_ stays unchanged: with 10 units left, a row of 12 is refused, yet
        // a later row of 8 would still fit.
        exhausted_ = true;
        Refuse(TileProblem::TooMuchWork);
        return false;
    }
    taken_ += pixels;
    return true;
}

void TileWork::Refuse(TileProblem problem)
{
    if (problem_ == TileProblem::None)
        problem_ = problem;
}
