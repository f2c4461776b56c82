/*
 * Bump allocation: Take moves used_ forward and counts the part, while Give only lowers the count,
 * so space comes back when the count reaches zero.
 */
#include "platform/memory/KeptBlock.h"

namespace {

constexpr std::size_t Align = 64;

} // namespace

KeptBlock::KeptBlock(std::uint8_t* end, std::size_t bytes) noexcept
    : bytes_(bytes), data_(end == nullptr ? nullptr : end - bytes), size_(end == nullptr ? 0 : bytes),
      downward_(true), refused_(end == nullptr)
{
}

void* KeptBlock::Take(std::size_t bytes) noexcept
{
    if (bytes == 0 || bytes > bytes_ || refused_)
        return nullptr;
    const std::size_t size = (bytes + Align - 1) / Align * Align;
    if (data_ == nullptr) {
        pages_ = AnonymousPages(bytes_);
        if (pages_.Empty()) {
            // Remembered, so later requests fail at once instead of trying to map again.
            refused_ = true;
            return nullptr;
        }
        data_ = pages_.Data();
        size_ = pages_.Size();
    }
    if (size > size_ - used_)
        return nullptr;
    // Downward with size_ 1024, used_ 128 and size 64, the part starts at 1024 - 128 - 64 = 832.
    void* part = downward_ ? data_ + (size_ - used_ - size) : data_ + used_;
    used_ += size;
    ++parts_;
    return part;
}

bool KeptBlock::Give(void* part) noexcept
{
    if (part == nullptr || !Contains(part))
        return false;
    // While other parts are out, used_ stays, since they may lie on either side of this one.
    if (--parts_ == 0)
        used_ = 0;
    return true;
}
