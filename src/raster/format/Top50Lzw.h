#pragma once

#include <cstddef>
#include <cstdint>

// The tile codec of sheet files: LZW codes of 9 to 12 bits over an alphabet of
// the 256 byte values and up to 255 run symbols (a byte repeated 2 to 255
// times) named by a table at the head of the stream. Bits are most
// significant first. States are large and are allocated once and reused.

struct Top50LzwDecoderState {
    std::uint16_t prefix[4096];
    std::uint16_t suffix[4096];
    std::uint16_t first[4096];     // first symbol of a code's string
    std::uint32_t length[4096];    // bytes a code stands for
    std::uint16_t nextCode;
    std::uint16_t runCount;
    std::uint8_t runValue[256];
    std::uint8_t runLength[256];
    std::uint16_t stack[4096];
};

struct Top50LzwEncoderState {
    std::uint16_t runFlags[256][256];  // [length][byte]: 0, 1 (flagged) or a run symbol
    std::uint8_t runValue[256];
    std::uint8_t runLength[256];
    std::uint16_t runCount;
    std::uint16_t nextCode;
    // The dictionary: 1 + (prefix << 9 | suffix) and its code, hashed into
    // a table kept under a quarter full; key 0 is a free slot.
    std::uint32_t hashKey[16384];
    std::uint16_t hashCode[16384];
};

// Compresses one tile into the output (zero-filled first). Returns the full
// length of the stream, which exceeds the capacity when it did not fit (only
// the capacity is written). 0 for an empty input.
std::size_t Top50LzwEncode(Top50LzwEncoderState& state, std::uint8_t* out, std::size_t capacity,
                           const std::uint8_t* in, std::size_t length);

// Decodes one tile. Writes at most capacity bytes and returns the full length
// of the decoded data. A stream that ends inside a code ends at the last whole
// code; 0 for an empty or malformed head.
std::size_t Top50LzwDecode(Top50LzwDecoderState& state, std::uint8_t* out, std::size_t capacity,
                           const std::uint8_t* in, std::size_t length);
