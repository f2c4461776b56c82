#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

// Memory for large arrays that are freed and made again whole (the pointer
// arrays of long point lists, when a list is copied, replaced or deleted).
// Fresh memory costs a page fault and the clearing of a page for every 4 KB
// first written, and the usual allocator gives large freed blocks back to the
// system at once (or trims them off its heap), so the next array of the same
// size pays that again. Blocks of MinBytes or more come from their own
// mappings instead, sized in powers of two, and a released block is kept for
// the next request of its size. The system may take the pages of a kept
// block back when it runs short of memory (MADV_FREE); they come back
// cleared when touched.
namespace ReusedBlocks {

inline constexpr std::size_t MinBytes = std::size_t(64) << 10;
// The most bytes kept for reuse; a released block that does not fit is unmapped.
inline constexpr std::size_t MaxKeptBytes = std::size_t(64) << 20;

// A block of at least bytes (which must be at least MinBytes), aligned to
// the page size; a block of 4 MB or more lies on whole huge pages and is
// marked for them. Throws std::bad_alloc when the system has no memory left.
void* Allocate(std::size_t bytes);

// Releases a block that Allocate gave, with the size it was asked for; null
// does nothing.
void Release(void* block, std::size_t bytes) noexcept;

// Bytes of released blocks kept for reuse (for tests).
std::size_t GetKeptBytes() noexcept;

// Gives every kept block back to the system (for tests).
void UnmapKept() noexcept;

} // namespace ReusedBlocks

// A standard allocator that takes arrays of MinBytes or more from
// ReusedBlocks and smaller ones from the usual allocator.
template <typename T>
struct ReusedBlockAllocator {
    using value_type = T;

    ReusedBlockAllocator() = default;
    template <typename U>
    ReusedBlockAllocator(const ReusedBlockAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        if (n > SIZE_MAX / sizeof(T))
            throw std::bad_array_new_length();
        if (n * sizeof(T) < ReusedBlocks::MinBytes)
            return std::allocator<T>().allocate(n);
        return static_cast<T*>(ReusedBlocks::Allocate(n * sizeof(T)));
    }

    void deallocate(T* block, std::size_t n) noexcept
    {
        if (n * sizeof(T) < ReusedBlocks::MinBytes)
            std::allocator<T>().deallocate(block, n);
        else
            ReusedBlocks::Release(block, n * sizeof(T));
    }

    template <typename U>
    bool operator==(const ReusedBlockAllocator<U>&) const noexcept
    {
        return true;
    }
};
