// The program's operator new: a block of 4 MB or more (the columns, copies
// and pixels of a long track) is aligned to 2 MB, rounded up to whole 2 MB
// and marked for huge pages, as HugePageAllocator does for the arrays that
// ask for it. Its first touch then faults in one page per 2 MB instead of
// 512: with a track of a million points the window thread spent about 40 %
// of its start in page faults. Smaller blocks come from malloc as before;
// every block goes back with free. Linked into the program only, and left
// out of the sanitizer builds, which bring their own operator new.
//
// A large block is also handed to PrefaultQueue, whose thread faults it in
// while its owner begins to fill it: on a virtual machine a fresh huge page
// costs milliseconds to clear, and the long track's blocks are made on the
// window thread.

#include "platform/memory/HugePageAllocator.h"
#include "platform/memory/PrefaultQueue.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KV_OWN_NEW 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define KV_OWN_NEW 0
#endif
#endif
#ifndef KV_OWN_NEW
#define KV_OWN_NEW 1
#endif

#if KV_OWN_NEW

namespace {

void* AllocateBlock(std::size_t size) noexcept
{
    constexpr std::size_t Huge = HugePageAllocator<std::uint8_t>::HugePageBytes;
    if (size < HugePageAllocator<std::uint8_t>::MinimumBytes || size > SIZE_MAX - Huge)
        return std::malloc(size == 0 ? 1 : size);
    const std::size_t rounded = (size + Huge - 1) / Huge * Huge;
    void* block = std::aligned_alloc(Huge, rounded);
    if (block != nullptr) {
        (void)::madvise(block, rounded, MADV_HUGEPAGE); // a hint: refused, the block still works
        PrefaultQueue::Queue(block, rounded);
    }
    return block;
}

void* AllocateOrThrow(std::size_t size)
{
    for (;;) {
        if (void* block = AllocateBlock(size))
            return block;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}

void FreeBlock(void* block) noexcept
{
    PrefaultQueue::Forget(block);
    std::free(block);
}

} // namespace

void* operator new(std::size_t size)
{
    return AllocateOrThrow(size);
}

void* operator new[](std::size_t size)
{
    return AllocateOrThrow(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return AllocateOrThrow(size);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return AllocateOrThrow(size);
    } catch (...) {
        return nullptr;
    }
}

void operator delete(void* block) noexcept
{
    FreeBlock(block);
}

void operator delete[](void* block) noexcept
{
    FreeBlock(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    FreeBlock(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    FreeBlock(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    FreeBlock(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    FreeBlock(block);
}

#endif
