#pragma once

#include "platform/memory/AnonymousPages.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

// A block of pages kept for the working lists of one owner that are made
// once and kept from round to round (a render's label candidates and the
// lists that sort and place them). The usual allocator puts lists of a few
// hundred KB on fresh 4 KB pages, each costing a fault when first written;
// laid on the block, which lies on huge pages where the system grants them,
// the first round takes a few faults instead. The block is mapped at the
// first request that fits and hands out its bytes one after the other; its
// space is handed out again once every part of it was given back. A request
// that does not fit in what is left (or finds the system refusing the block)
// is left to the usual allocator. Not for use by several threads at once.
//
// A block may also lie on pages its owner mapped, and then hands out its
// bytes from its end down: an owner laying another block upward from that
// end keeps the first bytes of both, all a small round fills, on one huge
// page (a huge page is resident as a whole once a byte of it is touched).
class KeptBlock {
public:
    explicit KeptBlock(std::size_t bytes) noexcept : bytes_(bytes) {}
    // The bytes just below end (both multiples of 64; a block refusing every
    // request when end is null), which the owner keeps mapped while the
    // block lives.
    KeptBlock(std::uint8_t* end, std::size_t bytes) noexcept;
    KeptBlock(const KeptBlock&) = delete;
    KeptBlock& operator=(const KeptBlock&) = delete;

    // bytes of the block, aligned to 64; null when they do not fit.
    void* Take(std::size_t bytes) noexcept;
    // Gives back a part Take handed out; false, doing nothing, for memory
    // not of the block.
    bool Give(void* part) noexcept;

    // Parts handed out and not given back, and bytes handed out since the
    // block was last empty (for tests).
    std::size_t GetParts() const { return parts_; }
    std::size_t GetUsed() const { return used_; }
    bool Contains(const void* p) const
    {
        const auto* b = static_cast<const std::uint8_t*>(p);
        return data_ != nullptr && b >= data_ && b < data_ + size_;
    }

private:
    std::size_t bytes_;
    AnonymousPages pages_;
    std::uint8_t* data_ = nullptr; // the block, once mapped
    std::size_t size_ = 0;
    bool downward_ = false;
    bool refused_ = false;
    std::size_t used_ = 0;
    std::size_t parts_ = 0;
};

// A standard allocator taking its arrays from a KeptBlock where they fit and
// from the usual allocator otherwise (and always without a block).
template <typename T>
struct KeptBlockAllocator {
    using value_type = T;

    KeptBlockAllocator() = default;
    explicit KeptBlockAllocator(KeptBlock* block) noexcept : block(block) {}
    template <typename U>
    KeptBlockAllocator(const KeptBlockAllocator<U>& other) noexcept : block(other.block)
    {
    }

    T* allocate(std::size_t n)
    {
        if (n > SIZE_MAX / sizeof(T))
            throw std::bad_array_new_length();
        if (block != nullptr) {
            if (void* part = block->Take(n * sizeof(T)))
                return static_cast<T*>(part);
        }
        return std::allocator<T>().allocate(n);
    }

    void deallocate(T* p, std::size_t n) noexcept
    {
        if (block == nullptr || !block->Give(p))
            std::allocator<T>().deallocate(p, n);
    }

    template <typename U>
    bool operator==(const KeptBlockAllocator<U>& other) const noexcept
    {
        return block == other.block;
    }

    KeptBlock* block = nullptr;
};
