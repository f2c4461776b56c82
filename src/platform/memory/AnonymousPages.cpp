/*
 * Maps anonymous memory straight from the kernel and keeps it in a move-only owner. Larger blocks,
 * and those from OnHugePages whatever their size, go through MapHugePageAligned, which trims an
 * oversized mapping to a huge-page boundary; smaller ones are mapped plainly. Whichever way a
 * block was made, its address and size_ are all that Release needs to unmap it.
 */
#include "platform/memory/AnonymousPages.h"

#include "platform/memory/HugePageAllocator.h"

#include <sys/mman.h>
#include <utility>

void* MapHugePageAligned(std::size_t size) noexcept
{
    constexpr std::size_t Huge = HugePageAllocator<std::uint8_t>::HugePageBytes;
    if (size == 0 || size % Huge != 0 || size > SIZE_MAX - Huge)
        return nullptr;
    // Cut from a block one huge page longer; the ends go back.
    void* raw = ::mmap(nullptr, size + Huge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto begin = reinterpret_cast<std::uintptr_t>(raw);
    // Rounds up to the next boundary. If the mapping begins at 3 MB and size is 4 MB, it runs to 9
    // MB; 4 to 8 MB is kept and 1 MB goes back at either end.
    const std::uintptr_t aligned = (begin + Huge - 1) & ~(Huge - 1);
    if (aligned > begin)
        ::munmap(raw, aligned - begin);
    const std::uintptr_t end = aligned + size;
    if (begin + size + Huge > end)
        ::munmap(reinterpret_cast<void*>(end), begin + size + Huge - end);
    (void)::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE); // a hint; small pages work as well
    return reinterpret_cast<void*>(aligned);
}

AnonymousPages::AnonymousPages(std::size_t bytes)
{
    constexpr std::size_t Huge = HugePageAllocator<std::uint8_t>::HugePageBytes;
    // Leaves room for both additions to come: the rounding up here and the extra huge page in
    // MapHugePageAligned.
    if (bytes == 0 || bytes > SIZE_MAX - 2 * Huge)
        return;
    if (bytes < HugePageAllocator<std::uint8_t>::MinimumBytes) {
        void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            return;
        data_ = static_cast<std::uint8_t*>(block);
        size_ = bytes;
        return;
    }
    const std::size_t size = (bytes + Huge - 1) / Huge * Huge;
    data_ = static_cast<std::uint8_t*>(MapHugePageAligned(size));
    if (data_ != nullptr)
        size_ = size;
}

AnonymousPages AnonymousPages::OnHugePages(std::size_t bytes)
{
    constexpr std::size_t Huge = HugePageAllocator<std::uint8_t>::HugePageBytes;
    AnonymousPages pages;
    if (bytes == 0 || bytes > SIZE_MAX - 2 * Huge)
        return pages;
    const std::size_t size = (bytes + Huge - 1) / Huge * Huge;
    pages.data_ = static_cast<std::uint8_t*>(MapHugePageAligned(size));
    if (pages.data_ != nullptr)
        pages.size_ = size;
    return pages;
}

AnonymousPages::~AnonymousPages() { Release(); }

AnonymousPages::AnonymousPages(AnonymousPages&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0))
{
}

AnonymousPages& AnonymousPages::operator=(AnonymousPages&& other) noexcept
{
    if (this != &other) {
        // The old block must be unmapped before its address is overwritten, or it would stay
        // mapped.
        Release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void AnonymousPages::Release() noexcept
{
    if (data_ != nullptr)
        ::munmap(data_, size_);
    // Cleared, so that a second call does nothing.
    data_ = nullptr;
    size_ = 0;
}
