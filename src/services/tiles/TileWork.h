#pragma once

#include "services/tiles/TileImage.h"

#include <chrono>
#include <cstddef>
#include <cstdint>

// What one tile picture may cost its decoder, and why a decoder gave up on
// it. The pixel budget of its bytes (PictureBytes::TilePixelBudget) bounds
// the memory: the tile's own pixels and every buffer a decoder holds for the
// whole picture (a JPEG's coefficients, a PNG's rows of indices or 16-bit
// samples, a WebP's lossless pixels or alpha plane) come out of it. The work
// is bounded too: a progressive JPEG that repeats a tiny refinement scan
// walks the whole picture once a scan, so thousands of scans in a few
// kilobytes keep a decoder busy for minutes within the pixel budget.
// Decoders take the work of every row they produce and every pass they make
// over the picture, and give up once the picture has taken more than its
// share. A time limit stands behind the count, for work the count does not
// see.
class TileWork {
public:
    // Pixels touched, of each component and all passes together, and what a
    // decoder counts for its coded data where that costs more than its
    // pixels (TileJpegDecoder.cpp): 32 passes over the largest tile (2048²),
    // 128 over one of 1024². A real progressive JPEG takes about twelve
    // passes over each component (its scans, the gathering of them and the
    // rows written out). At the some 3 ns a pixel the costliest passes take,
    // this is about half a second.
    static constexpr std::uint64_t DefaultUnits = std::uint64_t{1} << 27;
    // The scans of a JPEG: encoders write about ten for a progressive
    // picture (six for a grey one) and never more than a few dozen; beyond
    // that a picture only repeats refinements nobody sees.
    static constexpr int DefaultMaxScans = 100;
    static constexpr std::chrono::milliseconds DefaultTime{5000};
    // The memory a pixel of the budget stands for: its own four bytes, and
    // four of the decoder's buffers of the whole picture. A decoder that
    // needs more (the coefficients of a progressive CMYK JPEG take eight
    // bytes a pixel, the rows of an interlaced 16-bit PNG eight) needs a
    // body of more bytes than a picture of one colour has.
    static constexpr std::uint64_t BytesPerPixel = 8;
    // The most a decode holds, whatever its budget: the largest tile's
    // pixels (16 MiB) and three times as much again for its decoder.
    static constexpr std::uint64_t MaxBytes = std::uint64_t{64} << 20;

    explicit TileWork(std::uint64_t pixelLimit, std::uint64_t units = DefaultUnits, int maxScans = DefaultMaxScans,
                      std::chrono::steady_clock::duration time = DefaultTime);

    // Whether a picture of these sides may be decoded: both sides from 1 to
    // PictureBytes::MaxTileSide and its pixels within the limit.
    bool Fits(std::uint64_t width, std::uint64_t height) const;
    // Makes the tile's pixels, all transparent black, once they fit and
    // their memory is held; false (the problem noted) otherwise.
    bool Allocate(TileImage& image, std::uint64_t width, std::uint64_t height);
    // Holds so many bytes of a decoder's buffer of the whole picture; false
    // (TooMuchMemory) once the decode holds more than its budget allows.
    bool Hold(std::uint64_t bytes);
    // The bytes the decode may still hold.
    std::uint64_t Available() const { return memoryLimit_ - held_; }
    // Takes the work of so many pixels; false once the picture has taken
    // more than its share or its time, and from then on.
    bool Take(std::uint64_t pixels);
    // Whether a JPEG may go on to this scan (counted from 1).
    bool AllowsScan(int scan) const { return scan <= maxScans_; }
    bool Exhausted() const { return exhausted_; }

    // Notes why the decoder gives up; the first problem noted stays.
    void Refuse(TileProblem problem);
    TileProblem Problem() const { return problem_; }

private:
    std::uint64_t pixelLimit_;
    std::uint64_t memoryLimit_;
    std::uint64_t held_ = 0;
    std::uint64_t units_;
    int maxScans_;
    std::chrono::steady_clock::time_point deadline_;
    std::uint64_t taken_ = 0;
    // The clock is read once for so many pixels taken, not on every row.
    std::uint64_t untimed_ = 0;
    bool exhausted_ = false;
    TileProblem problem_ = TileProblem::None;
};
