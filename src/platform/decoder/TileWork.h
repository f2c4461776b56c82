#pragma once

#include "platform/decoder/TileCanvas.h"
#include "platform/decoderprotocol/TileRefusal.h"

#include <cstddef>
#include <cstdint>

// What one tile picture may cost its decoder, and why a decoder gave up on
// it. Its pixels may be as many as a tile's largest sides allow, whatever
// its bytes: a tile of one colour is a few dozen bytes of any size. The
// buffers a decoder holds for the whole picture (a JPEG's coefficients, a
// PNG's rows of indices or 16-bit samples, a WebP's lossless pixels or alpha
// plane) come out of a memory of their own, apart from the pixels. The work
// is bounded too: a progressive JPEG that repeats a tiny refinement scan
// walks the whole picture once a scan, so thousands of scans in a few
// kilobytes keep a decoder busy for minutes. Decoders take the work of every
// row they produce and every pass they make over the picture, and give up
// once the picture has taken more than its share. Work the count does not
// see (inside a library's call) is bounded by the worker's processor time,
// which the program holds (TileWorker), and its memory by the worker's
// address space.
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
    // The most a decoder's buffers of the whole picture hold beside the
    // pixels: the coefficients of a progressive CMYK JPEG of the largest
    // sides (32 MiB), or the rows of an interlaced 16-bit RGBA PNG as large.
    static constexpr std::uint64_t MaxBufferBytes = std::uint64_t{40} << 20;

    explicit TileWork(std::uint64_t units = DefaultUnits, int maxScans = DefaultMaxScans,
                      std::uint64_t bufferBytes = MaxBufferBytes);

    // Whether a picture of these sides may be decoded: both sides from 1 to
    // PictureBytes::MaxTileSide.
    static bool Fits(std::uint64_t width, std::uint64_t height);
    // Makes the tile's pixels in the canvas, all transparent black unless
    // the decoder overwrites every one, once they fit; false (the problem
    // noted) otherwise.
    bool Allocate(TileCanvas& canvas, std::uint64_t width, std::uint64_t height,
                  TileCanvas::Start start = TileCanvas::Start::Cleared);
    // Holds so many bytes of a decoder's buffer of the whole picture; false
    // (TooMuchMemory) once the decode holds more than its buffers may.
    bool Hold(std::uint64_t bytes);
    // The bytes the decode may still hold.
    std::uint64_t Available() const { return bufferBytes_ - held_; }
    // Takes the work of so many pixels; false once the picture has taken
    // more than its share, and from then on.
    bool Take(std::uint64_t pixels);
    // Whether a JPEG may go on to this scan (counted from 1).
    bool AllowsScan(int scan) const { return scan <= maxScans_; }
    bool Exhausted() const { return exhausted_; }

    // Notes why the decoder gives up; the first problem noted stays.
    void Refuse(TileProblem problem);
    TileProblem Problem() const { return problem_; }

private:
    std::uint64_t bufferBytes_;
    std::uint64_t held_ = 0;
    std::uint64_t units_;
    int maxScans_;
    std::uint64_t taken_ = 0;
    bool exhausted_ = false;
    TileProblem problem_ = TileProblem::None;
};
