#pragma once

#include <cstddef>

// Memory for many small objects that are made together and live about as
// long as each other (the points of a track). Each thread hands out blocks
// one after the other from its own 2 MiB chunk, so objects made in sequence
// lie in sequence in memory, with no per-block header and no lock. A block
// keeps its address until it is released; it may be released from any
// thread. A chunk goes back to the system when every block of it has been
// released and its thread has moved on to a newer chunk (or ended); the
// space of a released block is not handed out again before that.
namespace BlockArena {

// The largest block handed out; blocks are aligned to 16 bytes at most.
inline constexpr std::size_t MaxBlock = 1024;

// A block of size bytes (1 to MaxBlock) aligned to align (a power of two, at
// most 16). Throws std::bad_alloc when the system has no memory left.
void* Allocate(std::size_t size, std::size_t align);

// Releases a block that Allocate gave, with the size it was asked for; null
// does nothing.
void Release(void* block, std::size_t size) noexcept;

// Chunks currently held from the system, by every thread (for tests).
std::size_t GetChunkCount() noexcept;

} // namespace BlockArena
