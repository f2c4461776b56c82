#include "platform/memory/ReusedBlocks.h"

#include "platform/memory/AnonymousPages.h"
#include "platform/memory/BlockArena.h" // KV_ARENA_ASAN
#include "platform/memory/HugePageAllocator.h"

#include <mutex>
#include <sys/mman.h>

#ifdef KV_ARENA_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using ReusedBlocks::MaxKeptBytes;
using ReusedBlocks::MinBytes;

// The mapped size of a block: the next power of two.
std::size_t MappedBytes(std::size_t bytes)
{
    if (bytes > (SIZE_MAX >> 1))
        throw std::bad_alloc();
    std::size_t size = MinBytes;
    while (size < bytes)
        size <<= 1;
    return size;
}

struct KeptBlock {
    void* block;
    std::size_t size;
};

// Plain data, so that arrays freed while the program ends still find it.
constexpr std::size_t MaxKeptBlocks = 64;
std::mutex keptLock;
KeptBlock kept[MaxKeptBlocks];
std::size_t keptCount = 0;
std::size_t keptBytes = 0;

void* TakeKept(std::size_t size) noexcept
{
    std::lock_guard lock(keptLock);
    for (std::size_t i = keptCount; i-- > 0;) {
        if (kept[i].size == size) {
            void* block = kept[i].block;
            kept[i] = kept[--keptCount];
            keptBytes -= size;
            return block;
        }
    }
    return nullptr;
}

bool Keep(void* block, std::size_t size) noexcept
{
    std::lock_guard lock(keptLock);
    if (keptCount >= MaxKeptBlocks || keptBytes + size > MaxKeptBytes)
        return false;
    kept[keptCount++] = {block, size};
    keptBytes += size;
    return true;
}

} // namespace

namespace ReusedBlocks {

void* Allocate(std::size_t bytes)
{
    const std::size_t size = MappedBytes(bytes);
    void* block = TakeKept(size);
    if (block == nullptr && size >= HugePageAllocator<std::uint8_t>::MinimumBytes) {
        // On whole huge pages: the array of a long list is filled in a few
        // faults instead of one each 4 KB.
        block = MapHugePageAligned(size);
    }
    if (block == nullptr) {
        block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            throw std::bad_alloc();
    }
#ifdef KV_ARENA_ASAN
    // The array may hold the only pointers to heap blocks; what lies past
    // the size asked for is out of bounds.
    __lsan_register_root_region(block, size);
    ASAN_UNPOISON_MEMORY_REGION(block, bytes);
    ASAN_POISON_MEMORY_REGION(static_cast<char*>(block) + bytes, size - bytes);
#endif
    return block;
}

void Release(void* block, std::size_t bytes) noexcept
{
    if (block == nullptr)
        return;
    const std::size_t size = MappedBytes(bytes);
#ifdef KV_ARENA_ASAN
    __lsan_unregister_root_region(block, size);
    ASAN_POISON_MEMORY_REGION(block, size);
#endif
    (void)::madvise(block, size, MADV_FREE);
    if (Keep(block, size))
        return;
#ifdef KV_ARENA_ASAN
    // The addresses may be mapped again for something else.
    ASAN_UNPOISON_MEMORY_REGION(block, size);
#endif
    ::munmap(block, size);
}

std::size_t GetKeptBytes() noexcept
{
    std::lock_guard lock(keptLock);
    return keptBytes;
}

void UnmapKept() noexcept
{
    std::lock_guard lock(keptLock);
    for (std::size_t i = 0; i < keptCount; ++i) {
#ifdef KV_ARENA_ASAN
        ASAN_UNPOISON_MEMORY_REGION(kept[i].block, kept[i].size);
#endif
        ::munmap(kept[i].block, kept[i].size);
    }
    keptCount = 0;
    keptBytes = 0;
}

} // namespace ReusedBlocks
