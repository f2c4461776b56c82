#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <sys/mman.h>

// An allocator for large working arrays read in random order (heaps, linked
// nodes). Blocks of 4 MB or more are aligned to 2 MB, rounded up to whole
// 2 MB and marked for huge pages, so that random reads across them need few
// address-translation entries; smaller blocks come from the usual allocator.
// Where the system gives no huge pages the block works as any other.
template <typename T>
struct HugePageAllocator {
    using value_type = T;

    static constexpr std::size_t HugePageBytes = std::size_t{2} << 20;
    static constexpr std::size_t MinimumBytes = std::size_t{4} << 20;

    HugePageAllocator() = default;
    template <typename U>
    HugePageAllocator(const HugePageAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        if (n > SIZE_MAX / sizeof(T) - HugePageBytes)
            throw std::bad_array_new_length();
        const std::size_t bytes = n * sizeof(T);
        if (bytes < MinimumBytes)
            return std::allocator<T>().allocate(n);
        const std::size_t size = (bytes + HugePageBytes - 1) / HugePageBytes * HugePageBytes;
        void* block = std::aligned_alloc(HugePageBytes, size);
        if (block == nullptr)
            throw std::bad_alloc();
        (void)::madvise(block, size, MADV_HUGEPAGE); // a hint: refused, the block still works
        return static_cast<T*>(block);
    }

    void deallocate(T* block, std::size_t n) noexcept
    {
        if (n * sizeof(T) < MinimumBytes)
            std::allocator<T>().deallocate(block, n);
        else
            std::free(block);
    }

    template <typename U>
    bool operator==(const HugePageAllocator<U>&) const noexcept
    {
        return true;
    }
};
