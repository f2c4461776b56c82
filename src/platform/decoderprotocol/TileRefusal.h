#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Why a web-map tile's body was not decoded. The picture decoder's tile
// worker (platform/decoder) notes the first six; the program that runs it
// (TileWorker) the rest, which are about the worker itself.
enum class TileProblem {
    None,
    NotAPicture,    // of none of the formats tile servers send
    TooLarge,       // it claims more pixels than a tile may have
    TooMuchMemory,  // its decoder would need more memory than a tile may take
    Cut,            // its data ends before its last row
    TooMuchWork,    // it takes more work than a tile may (its passes counted, or the worker's processor time)
    Damaged,        // its decoder cannot decode it
    DecoderStopped, // the worker ended on it, or was ended for what it did (a WorkerAct)
    NoDecoder,      // the worker could not be started
    WrongDecoder,   // the decoder found is of another build
    DecoderNotRun,  // the decoder was started, but the system could not run it
};

// What a worker did that cost the tile (DecoderStopped).
enum class WorkerAct {
    Ended,            // it ended of itself: by the signal, where one ended it
    Nonsense,         // it answered what no sound worker answers
    MoreThanAnAnswer, // it said more than an answer
    Closed,           // it closed its end before it answered, and did not end
    Idle,             // it answered nothing, nor ended, within the time it had for it
    Cancelled,        // the caller ended the tile (the worker with it)
};

// A refusal with the figures its words name.
struct TileRefusal {
    TileProblem problem = TileProblem::None;
    std::uint32_t width = 0; // the sides claimed, where they are known
    std::uint32_t height = 0;
    WorkerAct act = WorkerAct::Ended; // DecoderStopped: what the worker did
    int signal = 0;           // DecoderStopped, Ended: the signal that ended the worker; 0 when none did
    int seconds = 0;          // DecoderStopped, Idle: the time it had, in whole seconds
    int error = 0;            // NoDecoder: the errno of the call that failed
    int exitStatus = 0;       // DecoderNotRun: the exit status the system gave it
    std::string program;      // NoDecoder, WrongDecoder, DecoderNotRun: the decoder started, or looked for
    std::string decoderBuild; // WrongDecoder: the build the decoder named
    std::string complaint;    // DecoderNotRun: what the system said of it (the loader's line), or empty
};
