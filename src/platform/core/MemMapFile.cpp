#include "platform/core/MemMapFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

CMemMapFile::~CMemMapFile()
{
    Close();
}

bool CMemMapFile::Open(const std::string& path, Access access)
{
    Close();
    lastErrno_ = 0;
    auto fail = [this](int error) {
        Close();
        lastErrno_ = error;
        return false;
    };

    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        return fail(errno);
    struct stat info {};
    if (::fstat(fd_, &info) != 0)
        return fail(errno);
    if (!S_ISREG(info.st_mode))
        return fail(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    if (info.st_size <= 0)
        return fail(EINVAL); // nothing to map
    size_ = static_cast<std::size_t>(info.st_size);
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
