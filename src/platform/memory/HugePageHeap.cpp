#include "platform/memory/HugePageHeap.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KV_SANITIZED_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define KV_SANITIZED_HEAP 1
#endif
#endif

namespace HugePageHeap {

bool Prepare() noexcept
{
#if defined(__GLIBC__) && !defined(KV_SANITIZED_HEAP)
    constexpr std::size_t Huge = std::size_t{2} << 20;
    // Blocks below this come from the heap (the allocator's largest setting).
    constexpr std::size_t MappedFrom = std::size_t{32} << 20;
    // Free room at the heap's top that is kept rather than given back.
    constexpr std::size_t KeptRoom = std::size_t{64} << 20;
    // The room laid on huge pages at the start.
    constexpr std::size_t Room = std::size_t{60} << 20;
    // Fixed thresholds: left to itself the allocator maps each block from
    // 128 KB on anew, until the first such block is given back.
    if (::mallopt(M_MMAP_THRESHOLD, static_cast<int>(MappedFrom)) == 0 ||
        ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(KeptRoom)) == 0)
        return false;
    // The heap grows by the room, in two blocks below the threshold; given
    // back, they join its free top, which is kept.
    void* first = std::malloc(Room / 2);
    void* second = std::malloc(Room / 2);
    const auto start = reinterpret_cast<std::uintptr_t>(first);
    const bool both = first != nullptr && second != nullptr;
    std::free(second);
    std::free(first);
    if (!both)
        return false;
    const auto end = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    // Only the heap's own top: what lies between the block and the break,
    // no more than the room and a little.
    if (end == static_cast<std::uintptr_t>(-1) || end <= start || end - start > Room + 2 * Huge)
        return false;
    const std::uintptr_t from = (start + Huge - 1) / Huge * Huge;
    const std::uintptr_t to = end / Huge * Huge;
    return to > from && ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) == 0;
#else
    return false;
#endif
}

std::size_t WarmTop(std::size_t bytes) noexcept
{
#if defined(__GLIBC__) && !defined(KV_SANITIZED_HEAP) && defined(MADV_POPULATE_WRITE)
    if (bytes == 0 || ::gettid() == ::getpid())
        return 0;
    // The free top is the heap's last block: it ends at the break. Taken
    // from another thread, both can move meanwhile; faulting in never
    // changes what memory holds, so a range a little off costs at most some
    // pages of a block in use, and a range no longer mapped is refused.
    const struct mallinfo2 info = ::mallinfo2();
    const auto end = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    const std::size_t top = info.keepcost;
    if (end == static_cast<std::uintptr_t>(-1) || top == 0 || top > end)
        return 0;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t from = (end - top + page - 1) / page * page;
    const std::uintptr_t to = from + std::min<std::uintptr_t>(bytes, end - from) / page * page;
    if (to <= from || ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) != 0)
        return 0;
    return to - from;
#else
    (void)bytes;
    return 0;
#endif
}

} // namespace HugePageHeap
