#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define KV_ARENA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_ARENA_ASAN 1
#endif
#endif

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

// The size of a chunk, aligned to its size: one huge page, so that a
// thread's first touch of a chunk faults in one page instead of 512 where
// the system backs it with a huge page.
inline constexpr std::size_t ChunkSize = std::size_t(2) << 20;

namespace detail {
// What Release does first: the sanitizer build checks the block was not
// released yet and marks it released.
void MarkReleased(void* block, std::size_t size) noexcept;
// Counts n blocks of the chunk at that address as released.
void DropBlocks(std::uintptr_t chunk, std::int64_t n) noexcept;
} // namespace detail

// Releases many blocks of one size, as Release would one by one, but counts
// the blocks given one after the other that lie in the same chunk together:
// the points of a list freed together cost one update of their chunk's
// shared count instead of one each. A chunk whose blocks are all released
// goes back once the batch moves to another chunk or ends.
class ReleaseBatch {
public:
    explicit ReleaseBatch(std::size_t size) noexcept : m_size(size) {}
    ReleaseBatch(const ReleaseBatch&) = delete;
    ReleaseBatch& operator=(const ReleaseBatch&) = delete;
    ~ReleaseBatch() { Flush(); }

    // Releases a block that Allocate gave with this batch's size; null does nothing.
    void Add(void* block) noexcept
    {
        if (!block)
            return;
#ifdef KV_ARENA_ASAN
        detail::MarkReleased(block, m_size);
#else
        static_cast<void>(m_size); // only the poisoning build needs the size
#endif
        const std::uintptr_t chunk = reinterpret_cast<std::uintptr_t>(block) & ~(ChunkSize - 1);
        if (chunk != m_chunk) {
            Flush();
            m_chunk = chunk;
        }
        ++m_count;
    }

    // Counts what was added so far.
    void Flush() noexcept
    {
        if (m_count != 0)
            detail::DropBlocks(m_chunk, m_count);
        m_count = 0;
    }

private:
    std::size_t m_size;
    std::uintptr_t m_chunk = 0;
    std::int64_t m_count = 0;
};

} // namespace BlockArena
