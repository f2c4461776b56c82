#pragma once

#include "platform/core/SanitizerBuild.h"
#include "platform/decoderprotocol/DecoderProtocol.h"

#include <chrono>
#include <cstdint>

// What the picture decoder's tile worker and the program that runs it
// (TileWorker) say to each other. The worker is the decoder program started
// as
//     korvalinde-decoder tiles tile 0
// like a picture's (DecoderProtocol.h: from the folder of the program, in a
// process group of its own), with a socket of requests as its standard
// input, a socket of answers as its standard output and as descriptor 3 the
// shared memory file of TileMemoryBytes, which the program made and sealed
// against shrinking and growing. It says who it is (the Hello of
// DecoderProtocol.h: its head, then the name of its build, whole) and then
// serves tiles until its standard input ends: for each TileRequest it decodes the body the program wrote at
// the start of the memory file, writes the rows at TileRowsOffset
// (0xAARRGGBB pixels, rows from the top, width × 4 bytes apart) and sends a
// TileAnswer. The program holds a clock of processor time on each tile, and
// ends the worker, with every process it started, when a tile takes more;
// the worker's memory is bounded by its address space. A worker that broke
// a bound, ended, answered nonsense, or answered nothing for
// TileIdleAllowance costs one tile: the next goes to a fresh worker.
namespace decoder {

// The largest tile body (the largest reply of a tile server) and the rows
// of the largest tile (2048² pixels of four bytes).
inline constexpr std::uint64_t TileBodyBytes = std::uint64_t{16} << 20;
inline constexpr std::uint64_t TileRowsOffset = TileBodyBytes;
inline constexpr std::uint64_t TileRowsBytes = std::uint64_t{2048} * 2048 * 4;
inline constexpr std::uint64_t TileMemoryBytes = TileRowsOffset + TileRowsBytes;

enum class TileRecordKind : std::uint32_t {
    Request = 8, // bytes: the body's bytes at the start of the memory file
    Answer = 9,  // problem (a TileProblem, 0 for rows), width, height: the rows, or the
                 // sides the picture claimed where its refusal knows them
};

struct TileRequest {
    std::uint32_t magic = Magic;
    std::uint32_t kind = static_cast<std::uint32_t>(TileRecordKind::Request);
    std::uint32_t serial = 0; // counted by the program, answered back
    std::uint32_t bytes = 0;
};

struct TileAnswer {
    std::uint32_t magic = Magic;
    std::uint32_t kind = static_cast<std::uint32_t>(TileRecordKind::Answer);
    std::uint32_t serial = 0;
    std::uint32_t problem = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The memory the worker may take beyond what it holds when it starts to
// serve (its program, its libraries and the memory file): a decoder's
// buffers of the whole picture (TileWork::MaxBufferBytes) and room for the
// libraries' own tables and rows.
inline constexpr std::uint64_t TileMemoryAllowance = std::uint64_t{48} << 20;

// The processor time a tile may take in the worker: the work of the
// costliest real tile (a progressive JPEG of 2048², some 0.1 s) many times
// over, within the half second a hostile one may cost. Code built with the
// sanitizers runs several times slower.
inline constexpr std::chrono::milliseconds TileTimeAllowance{KV_SANITIZER_OWNS_MALLOC != 0 ? 4000 : 400};

// The time a worker may take to say who it is, and to answer a tile while
// it takes no processor time (a worker that waits for nothing it will get).
inline constexpr std::chrono::milliseconds TileStartAllowance{10000};
inline constexpr std::chrono::milliseconds TileIdleAllowance{30000};

} // namespace decoder
