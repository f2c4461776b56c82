#include "platform/core/MemMapFile.h"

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
    if (length == 0 || offset > size || length > size - offset)
        return fail(EINVAL);
    const long page = ::sysconf(_SC_PAGESIZE);
    const std::uint64_t granularity = page > 0 ? static_cast<std::uint64_t>(page) : 4096;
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
    if (access == Access::Random)
        ::madvise(view_, static_cast<std::size_t>(mapped), MADV_RANDOM);
    mapped_ = static_cast<std::size_t>(mapped);
    skip_ = static_cast<std::size_t>(offset - start);
    offset_ = offset;
    size_ = static_cast<std::size_t>(length);
    fileSize_ = size;
    return true;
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
    return ReadFileExactlyAt(fd_, offset_ + pos, out, length);
}

void CMemMapFile::Close()
{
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
