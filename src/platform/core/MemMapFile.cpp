#include "platform/core/MemMapFile.h"

#include <cerrno>
#include <cstdint>
#include <sys/mman.h>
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
    size_ = static_cast<std::size_t>(size);
    const int populate = access == Access::WholeFile ? MAP_POPULATE : 0;
    void* view = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | populate, fd_, 0);
    if (view == MAP_FAILED)
        return fail(errno);
    view_ = view;
    return true;
}

void CMemMapFile::Close()
{
    if (view_) {
        ::munmap(view_, size_);
        view_ = nullptr;
    }
    size_ = 0;
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}
