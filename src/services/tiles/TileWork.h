#pragma once

#include "platform/core/DecoderProtocol.h"

#include <chrono>
#include <cstddef>
#include <cstdint>

// What one tile picture may cost its decoder. The pixel budget of its bytes
// (PictureBytes::PixelBudget) bounds the memory; this bounds the work: a
// progressive JPEG that repeats a tiny refinement scan walks the whole
// picture once a scan, so thousands of scans in a few kilobytes keep a
// decoder busy for minutes within the pixel budget. Decoders take the work
// of every row they produce and every pass they make over the picture, and
// give up once the picture has taken more than its share. A time limit
// stands behind the count, for work the count does not see.
class TileWork {
public:
    // Pixels touched, all passes together: about 500 passes over a tile of
    // 1024², eight over the largest picture the pixel budget lets 64 KB
    // claim (8192²), which then ends in about half a second. A real
    // progressive JPEG takes about twelve passes (its scans, the gathering
    // of them and the rows written out): up to some 6,500² pixels fit.
    static constexpr std::uint64_t DefaultUnits = std::uint64_t{1} << 29;
    // The scans of a JPEG, as many as the picture decoder allows: encoders
    // write about ten for a progressive picture (six for a grey one) and
    // never more than a few dozen; beyond that a picture only repeats
    // refinements nobody sees.
    static constexpr int DefaultMaxScans = static_cast<int>(decoder::MaxScans);
    static constexpr std::chrono::milliseconds DefaultTime{5000};

    explicit TileWork(std::uint64_t pixelLimit, std::uint64_t units = DefaultUnits, int maxScans = DefaultMaxScans,
                      std::chrono::steady_clock::duration time = DefaultTime);

    // Whether a picture of these sides may be decoded: both sides from 1 to
    // PictureBytes::MaxSide and its pixels within the limit.
    bool Fits(std::uint64_t width, std::uint64_t height) const;
    // Takes the work of so many pixels; false once the picture has taken
    // more than its share or its time, and from then on.
    bool Take(std::uint64_t pixels);
    // Whether a JPEG may go on to this scan (counted from 1).
    bool AllowsScan(int scan) const { return scan <= maxScans_; }
    bool Exhausted() const { return exhausted_; }

private:
    std::uint64_t pixelLimit_;
    std::uint64_t units_;
    int maxScans_;
    std::chrono::steady_clock::time_point deadline_;
    std::uint64_t taken_ = 0;
    // The clock is read once for so many pixels taken, not on every row.
    std::uint64_t untimed_ = 0;
    bool exhausted_ = false;
};
