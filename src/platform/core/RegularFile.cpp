#include "platform/core/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenRegularFile(const std::string& path, std::uint64_t maxSize, std::uint64_t& size, int& error)
{
    size = 0;
    error = 0;
    // Without O_NONBLOCK the open of a named pipe waits for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    auto fail = [fd, &error](int code) {
        ::close(fd);
        error = code;
        return -1;
    };
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return fail(errno);
    if (!S_ISREG(info.st_mode))
        return fail(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > maxSize)
        return fail(EFBIG);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return fail(errno);
    size = static_cast<std::uint64_t>(info.st_size);
    return fd;
}
