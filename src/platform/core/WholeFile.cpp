#include "platform/core/WholeFile.h"

#include "platform/core/RegularFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr std::size_t HugePage = std::size_t(2) << 20;

} // namespace

CWholeFile::~CWholeFile()
{
    Clear();
}

void CWholeFile::Clear()
{
    std::free(data_);
    data_ = nullptr;
    size_ = 0;
}

bool CWholeFile::Read(const std::string& path, std::uint64_t maxSize)
{
    Clear();
    lastErrno_ = 0;
    std::uint64_t size = 0;
    const int fd = OpenRegularFile(path, maxSize, size, lastErrno_);
    if (fd < 0)
        return false;
    const bool ok = ReadFrom(fd, size);
    ::close(fd);
    if (!ok)
        Clear();
    return ok;
}

bool CWholeFile::ReadFrom(int fd, std::uint64_t size)
{
    if (size == 0 || size > SIZE_MAX - HugePage) {
        lastErrno_ = size == 0 ? EINVAL : EFBIG;
        return false;
    }
    const auto capacity = static_cast<std::size_t>(size);
    if (capacity >= 2 * HugePage) {
        // Whole huge pages, so that the hint covers all of the buffer.
        const std::size_t rounded = (capacity + HugePage - 1) / HugePage * HugePage;
        data_ = static_cast<char*>(std::aligned_alloc(HugePage, rounded));
        if (data_)
            (void)::madvise(data_, rounded, MADV_HUGEPAGE);  // a hint; small pages work as well
    } else {
        data_ = static_cast<char*>(std::malloc(capacity));
    }
    if (!data_) {
        lastErrno_ = ENOMEM;
        return false;
    }
    // A file that shrinks meanwhile gives what it still has; one that
    // grows gives its first capacity bytes.
    while (size_ < capacity) {
        const ssize_t got = ::read(fd, data_ + size_, capacity - size_);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            lastErrno_ = errno;
            return false;
        }
        if (got == 0)
            break;
        size_ += static_cast<std::size_t>(got);
    }
    if (size_ == 0) {
        lastErrno_ = EINVAL;
        return false;
    }
    return true;
}
