#pragma once

// Tiles decoded in the test's own process, as the picture decoder's tile
// worker decodes them (DecodeTile into a canvas of its own), for the tests
// and fuzz targets of the tile decoders.

#include "platform/decoderprotocol/TileRefusal.h"
#include "platform/memory/ProcessStatus.h"
#include "platform/decoder/TileCanvas.h"
#include "platform/decoder/TileDecode.h"
#include "platform/decoder/TileWork.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// A decoded tile: 32-bit pixels 0xAARRGGBB, rows from the top.
struct DecodedTile {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // width × height

    bool IsEmpty() const { return pixels.empty(); }
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The body decoded within the work; false (the image empty, the cause in
// refusal when it is given) when it is refused. The body is copied first:
// the decode drops its metadata in place.
inline bool DecodeTileImage(const std::uint8_t* data, std::size_t size, TileWork& work, DecodedTile& image,
                            TileRefusal* refusal = nullptr)
{
    std::vector<std::uint8_t> body(data, data + size);
    TileCanvas canvas;
    TileRefusal why;
    const bool decoded = DecodeTile(body.data(), body.size(), work, canvas, why);
    image = DecodedTile();
    if (decoded) {
        image.width = canvas.width;
        image.height = canvas.height;
        image.pixels.assign(canvas.pixels, canvas.pixels + std::size_t{static_cast<std::size_t>(canvas.width)} *
                                                               static_cast<std::size_t>(canvas.height));
    }
    if (refusal != nullptr)
        *refusal = why;
    return decoded;
}

// The same within the work a tile may take.
inline bool DecodeTileImage(const std::uint8_t* data, std::size_t size, DecodedTile& image,
                            TileRefusal* refusal = nullptr)
{
    TileWork work;
    return DecodeTileImage(data, size, work, image, refusal);
}

// What decoding a tile body in this process (DecodeTileImage) cost, measured
// in a child process of its own so that nothing else the caller did counts.
struct DecodeCost {
    bool measured = false; // false when the child could not be run
    bool decoded = false;
    int width = 0;
    int height = 0;
    TileProblem problem = TileProblem::None;
    // The growth of the child's largest resident size, and the processor
    // time of the decode: in the program's code and the libraries', and in
    // the system's (for the most part faulting in the pages of new memory).
    std::uint64_t grownBytes = 0;
    double userSeconds = 0;
    double systemSeconds = 0;
};

namespace decodedtile {

// The processor time of the calling thread so far.
inline void ThreadSeconds(double& user, double& system)
{
    struct rusage usage {};
    ::getrusage(RUSAGE_THREAD, &usage);
    user = static_cast<double>(usage.ru_utime.tv_sec) + static_cast<double>(usage.ru_utime.tv_usec) / 1e6;
    system = static_cast<double>(usage.ru_stime.tv_sec) + static_cast<double>(usage.ru_stime.tv_usec) / 1e6;
}

} // namespace decodedtile

inline DecodeCost MeasureDecode(const std::string& body)
{
    DecodeCost cost;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return cost;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        // Memory the parent freed is given back, so that the decode's
        // allocations are counted as they come; the peak starts afresh at
        // what the child holds now (it inherits the parent's): writing 5 to
        // clear_refs resets it.
        ::malloc_trim(0);
        const bool reset = ResetResidentPeak(0);
        const std::uint64_t before = ProcessStatusBytes(0, "VmRSS");
        double user = 0;
        double system = 0;
        decodedtile::ThreadSeconds(user, system);
        DecodedTile image;
        TileRefusal refusal;
        DecodeCost measured;
        measured.decoded =
            DecodeTileImage(reinterpret_cast<const std::uint8_t*>(body.data()), body.size(), image, &refusal);
        decodedtile::ThreadSeconds(measured.userSeconds, measured.systemSeconds);
        measured.userSeconds -= user;
        measured.systemSeconds -= system;
        measured.width = image.width;
        measured.height = image.height;
        measured.problem = refusal.problem;
        const std::uint64_t peak = ProcessStatusBytes(0, "VmHWM");
        measured.grownBytes = peak > before ? peak - before : 0;
        measured.measured = reset && before > 0;
        (void)!::write(pipeFds[1], &measured, sizeof measured);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    if (child > 0 && ::read(pipeFds[0], &cost, sizeof cost) != static_cast<ssize_t>(sizeof cost))
        cost = DecodeCost();
    ::close(pipeFds[0]);
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    return cost;
}
