#include "platform/memory/BlockArena.h"

#include "platform/memory/AnonymousPages.h"
#include "platform/memory/HugePageAllocator.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <sys/mman.h>

#ifdef KV_ARENA_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using BlockArena::ChunkSize;

// A chunk's count of blocks not yet released, plus Bias while its thread
// still hands out blocks from it. Blocks are only counted when their thread
// leaves the chunk (it then subtracts Bias less the blocks it handed out),
// so handing out costs no atomic operation; whoever brings the count to
// zero, the last release or the thread leaving, frees the chunk.
constexpr std::int64_t Bias = std::int64_t(1) << 62;

struct ChunkHeader {
    std::atomic<std::int64_t> live{Bias};
};
constexpr std::size_t HeaderSize = 64;
static_assert(sizeof(ChunkHeader) <= HeaderSize);
static_assert(ChunkSize % HugePageAllocator<std::uint8_t>::HugePageBytes == 0);

// The least alignment of a block: the sanitizer marks memory in 8-byte units.
constexpr std::size_t MinAlign = 8;

std::atomic<std::size_t> chunkCount{0};

// Freed chunks kept for reuse, so that a large list freed and made again (a
// copy of a long track, an undo) is not zeroed page by page by the system
// each time. The system may take their pages back meanwhile (MADV_FREE);
// a page it took comes back zeroed when touched.
constexpr std::size_t MaxSpareChunks = 64;
std::mutex spareLock;
void* spareChunks[MaxSpareChunks];
std::size_t spareCount = 0;

void* TakeSpare() noexcept
{
    std::lock_guard lock(spareLock);
    return spareCount > 0 ? spareChunks[--spareCount] : nullptr;
}

bool KeepSpare(void* chunk) noexcept
{
    std::lock_guard lock(spareLock);
    if (spareCount >= MaxSpareChunks)
        return false;
    spareChunks[spareCount++] = chunk;
    return true;
}

ChunkHeader* HeaderOf(const void* block)
{
    return reinterpret_cast<ChunkHeader*>(reinterpret_cast<std::uintptr_t>(block) & ~(ChunkSize - 1));
}

// A fresh chunk aligned to its size: twice the size is mapped and the parts
// before and after the aligned chunk are given back.
ChunkHeader* MapChunk()
{
    if (void* spare = TakeSpare()) {
#ifdef KV_ARENA_ASAN
        __lsan_register_root_region(spare, ChunkSize);
#endif
        chunkCount.fetch_add(1, std::memory_order_relaxed);
        return new (spare) ChunkHeader;
    }
    void* chunk = MapHugePageAligned(ChunkSize);
    if (chunk == nullptr)
        throw std::bad_alloc();
#ifdef KV_ARENA_ASAN
    // Blocks may own heap memory: the leak checker must see their pointers.
    __lsan_register_root_region(chunk, ChunkSize);
    ASAN_POISON_MEMORY_REGION(static_cast<char*>(chunk) + HeaderSize, ChunkSize - HeaderSize);
#endif
    chunkCount.fetch_add(1, std::memory_order_relaxed);
    return new (chunk) ChunkHeader;
}

void FreeChunk(ChunkHeader* chunk) noexcept
{
    chunk->~ChunkHeader();
    chunkCount.fetch_sub(1, std::memory_order_relaxed);
    // Its blocks are all released (and marked so for the sanitizer) already;
    // the header is made anew on reuse.
    (void)::madvise(chunk, ChunkSize, MADV_FREE);
#ifdef KV_ARENA_ASAN
    __lsan_unregister_root_region(chunk, ChunkSize);
#endif
    if (KeepSpare(chunk))
        return;
#ifdef KV_ARENA_ASAN
    // The addresses may be mapped again for something else.
    ASAN_UNPOISON_MEMORY_REGION(chunk, ChunkSize);
#endif
    ::munmap(chunk, ChunkSize);
}

// Subtracts n from the chunk's count and frees it when that was the rest.
void Drop(ChunkHeader* chunk, std::int64_t n) noexcept
{
    if (chunk->live.fetch_sub(n, std::memory_order_acq_rel) == n)
        FreeChunk(chunk);
}

// The chunk a thread hands out blocks from.
struct ThreadChunk {
    ChunkHeader* chunk = nullptr;
    char* next = nullptr;
    char* end = nullptr;
    std::int64_t handed = 0;

    ThreadChunk() = default;
    ThreadChunk(const ThreadChunk&) = delete;
    ThreadChunk& operator=(const ThreadChunk&) = delete;
    ~ThreadChunk() { Leave(); }

    void Leave() noexcept
    {
        if (!chunk)
            return;
        ChunkHeader* left = chunk;
        const std::int64_t drop = Bias - handed;
        chunk = nullptr;
        next = end = nullptr;
        handed = 0;
        Drop(left, drop);
    }

    void Enter()
    {
        ChunkHeader* fresh = MapChunk();
        Leave();
        chunk = fresh;
        next = reinterpret_cast<char*>(fresh) + HeaderSize;
        end = reinterpret_cast<char*>(fresh) + ChunkSize;
    }
};

thread_local ThreadChunk current;

char* AlignUp(char* p, std::size_t align)
{
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    return reinterpret_cast<char*>((address + align - 1) & ~(align - 1));
}

} // namespace

namespace BlockArena {

void* Allocate(std::size_t size, std::size_t align)
{
    if (size > MaxBlock || align > 16 || (align & (align - 1)) != 0)
        throw std::bad_alloc();
    if (size == 0)
        size = 1;
    if (align < MinAlign)
        align = MinAlign;
    ThreadChunk& thread = current;
    char* block = thread.chunk ? AlignUp(thread.next, align) : nullptr;
    if (!block || static_cast<std::size_t>(thread.end - block) < size) {
        thread.Enter();
        block = AlignUp(thread.next, align);
    }
    thread.next = block + size;
    ++thread.handed;
#ifdef KV_ARENA_ASAN
    ASAN_UNPOISON_MEMORY_REGION(block, size);
#endif
    return block;
}

void Release(void* block, std::size_t size) noexcept
{
    if (!block)
        return;
    detail::MarkReleased(block, size);
    Drop(HeaderOf(block), 1);
}

void detail::MarkReleased(void* block, std::size_t size) noexcept
{
#ifdef KV_ARENA_ASAN
    if (__asan_address_is_poisoned(block)) {
        std::fputs("BlockArena: a block was released twice or was never handed out\n", stderr);
        std::abort();
    }
    ASAN_POISON_MEMORY_REGION(block, size == 0 ? 1 : size);
#else
    (void)block;
    (void)size;
#endif
}

void detail::DropBlocks(std::uintptr_t chunk, std::int64_t n) noexcept
{
    Drop(reinterpret_cast<ChunkHeader*>(chunk), n);
}

std::size_t GetChunkCount() noexcept
{
    return chunkCount.load(std::memory_order_relaxed);
}

} // namespace BlockArena
