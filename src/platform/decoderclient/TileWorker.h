#pragma once

#include "platform/decoderclient/DecoderEnd.h"
#include "platform/decoderclient/DecoderProcess.h"
#include "platform/decoderprotocol/TileProtocol.h"
#include "platform/decoderprotocol/TileRefusal.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Web-map tiles decoded by the picture decoder's tile worker (see
// TileProtocol.h), a process that lives on from tile to tile: no byte of a
// tile server's reply reaches an image library in this process, and what a
// library does inside one call on a hostile tile is bounded by the kernel,
// in the worker's processor time and address space, not by a count of what
// it does. The worker is started on the first tile and serves the tiles
// after it; a tile that breaks a bound, or ends the worker, is refused with
// its cause, and the next goes to a fresh worker. What the worker answers is
// checked before it is used: it has read hostile bytes. The shared memory
// file the body goes in and the rows come out through is made and sealed
// here against shrinking and growing, and its size checked, before the
// worker sees it or it is mapped: what a worker writes there can change
// pixels, never the mapping under this process.
class TileWorker {
public:
    // timeAllowance is the processor time a tile may take in the worker:
    // decoder::TileTimeAllowance, but where a test decodes tiles whose time
    // is not what it tests. (A virtual machine that does not account the
    // time its host holds a processor back charges that time to the process
    // that ran on it: the worker's clock can jump by seconds on a busy host.)
    explicit TileWorker(std::chrono::milliseconds timeAllowance = decoder::TileTimeAllowance);
    ~TileWorker();
    // The time a worker has to say who it is, and to answer a tile while it
    // does nothing the program can see: decoder::TileStartAllowance and
    // decoder::TileIdleAllowance, but where a test plays a worker that
    // never does.
    void SetWaits(std::chrono::milliseconds start, std::chrono::milliseconds idle)
    {
        startWait_ = start;
        idleWait_ = idle;
    }
    TileWorker(const TileWorker&) = delete;
    TileWorker& operator=(const TileWorker&) = delete;

    // Decodes a tile body into pixels 0xAARRGGBB, rows from the top, width ×
    // height of them; false (pixels left empty) with the cause in refusal.
    // stop, when given, is asked while a worker starts and while it
    // decodes: true ends the worker and the tile fails.
    bool Decode(const std::uint8_t* data, std::size_t size, std::uint32_t& width, std::uint32_t& height,
                std::vector<std::uint32_t>& pixels, TileRefusal& refusal, const std::function<bool()>& stop = {});

    // The worker's process ID; -1 while none runs (before the first tile,
    // and after a tile that cost the worker).
    int Process() const;

    // What the last tile cost the worker, where it was measured: its
    // processor time, and the growth of its largest resident size (its peak
    // started afresh for the tile, read before the worker was ended).
    // Measuring costs reads of the worker's figures in /proc on every tile:
    // for measurements only.
    struct Cost {
        bool measured = false;
        std::chrono::nanoseconds processorTime{0};
        std::uint64_t grownBytes = 0;
    };
    void MeasureCosts(bool measure) { measure_ = measure; }
    const Cost& LastCost() const { return cost_; }

private:
    struct Session;
    // Starts a worker: false (the cause in refusal) when none could be had.
    bool Start(TileRefusal& refusal, const std::function<bool()>& stop);
    // Ends the worker, and tells how it ended (as the program ends it, by
    // default). A tile being measured takes the worker's figures first.
    DecoderEnd Stop(DecoderEnd::Seen seen = {.givenUp = true, .said = true});
    // Ends the worker for what it did, and refuses the tile with that
    // (DecoderStopped); false. The signal that ended it is named only
    // where it ended of itself, never the one ending it sends.
    bool GiveUp(TileRefusal& refusal, WorkerAct act, std::chrono::milliseconds waited = {});
    // Takes what the tile cost the worker so far, when it is measured.
    void TakeCost();

    std::unique_ptr<Session> session_;
    std::chrono::milliseconds timeAllowance_;
    std::chrono::milliseconds startWait_ = decoder::TileStartAllowance;
    std::chrono::milliseconds idleWait_ = decoder::TileIdleAllowance;
    std::uint32_t serial_ = 0;
    bool measure_ = false;
    bool measuring_ = false; // a tile is being measured
    Cost cost_;
};
