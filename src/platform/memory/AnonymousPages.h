#pragma once

#include <cstddef>
#include <cstdint>

// Maps size bytes (a multiple of HugePageAllocator's HugePageBytes) of
// zeroed memory on a huge-page boundary, marked for huge pages; null when
// the system refuses. Give it back with munmap.
void* MapHugePageAligned(std::size_t size) noexcept;

// A block of whole pages of its own, zero when made, given back to the
// system when the block goes. The system backs a page only when it is first
// touched, and nothing of the block stays resident afterwards (unlike a
// block of the heap, which the allocator may keep). Blocks of 4 MB or more
// lie on whole huge pages (as HugePageAllocator's) and are marked for them:
// where the system grants them, filling the block takes a few faults
// instead of one per 4 KB page.
class AnonymousPages {
public:
    AnonymousPages() = default;
    // At least the bytes asked for; an empty block when the system refuses
    // (or bytes is 0).
    explicit AnonymousPages(std::size_t bytes);
    // At least the bytes asked for on whole huge pages, whatever their
    // size: a block filled at once in one place (a working picture) takes a
    // fault a huge page there. Empty when the system refuses.
    static AnonymousPages OnHugePages(std::size_t bytes);
    ~AnonymousPages();
    AnonymousPages(AnonymousPages&& other) noexcept;
    AnonymousPages& operator=(AnonymousPages&& other) noexcept;
    AnonymousPages(const AnonymousPages&) = delete;
    AnonymousPages& operator=(const AnonymousPages&) = delete;

    std::uint8_t* Data() const { return data_; }
    std::size_t Size() const { return size_; }
    bool Empty() const { return data_ == nullptr; }

private:
    void Release() noexcept;

    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};
