/*
 * Owns a private block of zeroed, writable memory mapped from the system, which moves from object
 * to object and is unmapped once.
 */
#include "platform/core/AnonymousPages.h"

#include <sys/mman.h>
#include <utility>

AnonymousPages::AnonymousPages(std::size_t bytes)
{
    if (bytes == 0)
        return;
    void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // Failure throws nothing and leaves the members as they started, as 0 bytes does.
    if (block == MAP_FAILED)
        return;
    data_ = static_cast<std::uint8_t*>(block);
    size_ = bytes;
}

AnonymousPages::~AnonymousPages() { Release(); }

AnonymousPages::AnonymousPages(AnonymousPages&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0))
{
}

AnonymousPages& AnonymousPages::operator=(AnonymousPages&& other) noexcept
{
    if (this != &other) {
        // The old block must go before its address is overwritten.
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
    data_ = nullptr;
    size_ = 0;
}
