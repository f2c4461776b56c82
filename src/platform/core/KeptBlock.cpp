/*
 * Hands out parts of one block by bumping an offset; a returned part is only counted, and the
 * space is reused once the last is back.
 */
#include "platform/core/KeptBlock.h"

void* KeptBlock::Take(std::size_t bytes) noexcept
{
    constexpr std::size_t Align = 64;
    if (bytes == 0 || bytes > bytes_ || refused_)
        return nullptr;
    // 100 bytes take 128, so used_ stays a multiple of 64.
    const std::size_t size = (bytes + Align - 1) / Align * Align;
    if (pages_.Empty()) {
        pages_ = AnonymousPages(bytes_);
        if (pages_.Empty()) {
            refused_ = true;
            return nullptr;
        }
    }
    if (size > pages_.Size() - used_)
        return nullptr;
    void* part = pages_.Data() + used_;
    used_ += size;
    ++parts_;
    return part;
}

bool KeptBlock::Give(void* part) noexcept
{
    if (part == nullptr || !Contains(part))
        return false;
    if (--parts_ == 0)
        used_ = 0;
    return true;
}
