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
    DecoderStopped, // the worker ended, or answered nonsense, on it
    NoDecoder,      // the worker could not be started
    WrongDecoder,   // the decoder found is of another build
};

// A refusal with the figures its words name.
struct TileRefusal {
    TileProblem problem = TileProblem::None;
    std::uint32_t width = 0; // the sides claimed, where they are known
    std::uint32_t height = 0;
    int signal = 0;           // DecoderStopped: the signal that ended the worker; 0 when none did
    int error = 0;            // NoDecoder: the errno of the call that failed
    std::string program;      // NoDecoder, WrongDecoder: the decoder started, or looked for
    std::string decoderBuild; // WrongDecoder: the build the decoder named
};
