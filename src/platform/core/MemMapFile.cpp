/*
 * Maps a regular file, or a byte range of one, read-only and keeps its descriptor open beside the
 * view, so the bytes can be reached through memory or by positioned reads. Both forms of Open
 * first drop what was held, and a failing step closes again before its error is stored. The view
 * is registered with MappedFileGuard, whose handle WasCut asks about later. SetReadPosition moves
 * a window along the view for a reader going front to back.
 */
#include "platform/core/MemMapFile.h"

#include "platform/core/MappedFileGuard.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

CMemMapFile::~CMemMapFile()
{
    Close();
}

bool CMemMapFile::Open(const std::string& path, Access access, std::uint64_t maxSize)
{
    Close();
    lastErrno_ = 0;
    // The error comes by value, so the system calls in Close cannot overwrite the errno it was
    // taken from.
    auto fail = [this](int error) {
        Close();
        lastErrno_ = error;
        return false;
    };

    std::uint64_t size = 0;
    int error = 0;
    fd_ = OpenRegularFile(path, maxSize, size, error);
    if (fd_ < 0)
        return fail(error);
    if (size == 0)
        return fail(EINVAL); // nothing to map
    if constexpr (sizeof(std::size_t) < sizeof(std::uint64_t)) {
        if (size > SIZE_MAX)
            return fail(EFBIG);
    }
    const int populate = access == Access::WholeFile ? MAP_POPULATE : 0;
    void* view = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE | populate, fd_, 0);
    if (view == MAP_FAILED)
        return fail(errno);
    view_ = view;
    guard_ = MappedFileGuard::Watch(view_, static_cast<std::size_t>(size));
    if (access == Access::Random)
        ::madvise(view_, static_cast<std::size_t>(size), MADV_RANDOM);
    mapped_ = size_ = static_cast<std::size_t>(size);
    fileSize_ = size;
    return true;
}

bool CMemMapFile::Open(const std::string& path, std::uint64_t offset, std::uint64_t length, Access access)
{
    Close();
    lastErrno_ = 0;
    auto fail = [this](int error) {
        Close();
        lastErrno_ = error;
        return false;
    };

    std::uint64_t size = 0;
    int error = 0;
    fd_ = OpenRegularFile(path, AnyFileSize, size, error);
    if (fd_ < 0)
        return fail(error);
    // Subtracting once offset is known to be within size cannot wrap, as offset + length could.
    if (length == 0 || offset > size || length > size - offset)
        return fail(EINVAL);
    const long page = ::sysconf(_SC_PAGESIZE);
    const std::uint64_t granularity = page > 0 ? static_cast<std::uint64_t>(page) : 4096;
    // mmap takes only offsets that are multiples of the page size. With 4096-byte pages, offset
    // 10000 and length 500 map 2308 bytes from 8192, and skip_ becomes 1808.
    const std::uint64_t start = offset - offset % granularity;
    const std::uint64_t mapped = offset - start + length;
    if (mapped > SIZE_MAX || start > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
        return fail(EFBIG);
    const int populate = access == Access::WholeFile ? MAP_POPULATE : 0;
    void* view = ::mmap(nullptr, static_cast<std::size_t>(mapped), PROT_READ, MAP_PRIVATE | populate, fd_,
        static_cast<off_t>(start));
    if (view == MAP_FAILED)
        return fail(errno);
    view_ = view;
    guard_ = MappedFileGuard::Watch(view_, static_cast<std::size_t>(mapped));
    if (access == Access::Random)
        ::madvise(view_, static_cast<std::size_t>(mapped), MADV_RANDOM);
    mapped_ = static_cast<std::size_t>(mapped);
    skip_ = static_cast<std::size_t>(offset - start);
    offset_ = offset;
    size_ = static_cast<std::size_t>(length);
    fileSize_ = size;
    return true;
}

void CMemMapFile::SetReadPosition(const char* position)
{
    // Steps of whole huge pages: few system calls, and aligned ranges.
    static constexpr std::size_t Step = std::size_t(4) << 20;
    const char* data = GetData();
    if (!data || position < data || position > data + size_)
        return;
    char* view = static_cast<char*>(view_);
    const std::size_t at = static_cast<std::size_t>(position - view);
    // Reads ahead to the end of the step after the current one: position 0 loads up to 8 MiB, and
    // nothing more is asked for until the position passes 4 MiB.
    if (at + Step > readIn_ && readIn_ < mapped_) {
        const std::size_t from = std::max(readIn_, at - at % Step);
        const std::size_t to = std::min(mapped_, (at / Step + 2) * Step);
        // Only a hint: a failure leaves the pages to be read in when touched.
        if (::madvise(view + from, to - from, MADV_POPULATE_READ) != 0)
            (void)::madvise(view + from, to - from, MADV_WILLNEED);
        readIn_ = to;
    }
    // Keeps at least one whole step behind the position: at 8 MiB the first 4 MiB are dropped.
    // Going back stays valid, as dropped pages are read from the file again.
    if (at >= letGo_ + 2 * Step) {
        const std::size_t to = (at / Step - 1) * Step;
        (void)::madvise(view + letGo_, to - letGo_, MADV_DONTNEED);
        letGo_ = to;
    }
}

const char* CMemMapFile::Lock()
{
    if (!view_) {
        lastErrno_ = EBADF;
        return nullptr;
    }
    return GetData();
}

bool CMemMapFile::Read(std::size_t pos, void* out, std::size_t length) const
{
    if (!view_ || pos > size_ || length > size_ - pos)
        return false;
    // Goes through the descriptor, not the view; pos counts from the start of the opened range.
    return ReadFileExactlyAt(fd_, offset_ + pos, out, length);
}

bool CMemMapFile::WasCut() const
{
    return MappedFileGuard::WasCut(guard_);
}

void CMemMapFile::Close()
{
    readIn_ = letGo_ = 0;
    // The watch ends before the unmapping, since the addresses may serve another mapping
    // afterwards.
    MappedFileGuard::Unwatch(guard_);
    guard_ = -1;
    if (view_) {
        ::munmap(view_, mapped_);
        view_ = nullptr;
    }
    mapped_ = skip_ = size_ = 0;
    offset_ = fileSize_ = 0;
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}
