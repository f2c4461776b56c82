#include "platform/files/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

int OpenRegularFile(const std::string& path, std::uint64_t maxSize, std::uint64_t& size, int& error)
{
    size = 0;
    error = 0;
    // Without O_NONBLOCK the open of a named pipe waits for a writer; the type
    // is then checked on what was opened, so nothing can be swapped in between.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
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

RegularFileRead RegularFileOpenResult(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return RegularFileRead::Missing;
    case EISDIR:
    case EINVAL:
    case ENXIO:
        return RegularFileRead::NotRegular;
    case EFBIG:
        return RegularFileRead::TooLarge;
    default:
        return RegularFileRead::Failed;
    }
}

RegularFileRead ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes)
{
    bytes.clear();
    std::uint64_t size = 0;
    int error = 0;
    const int fd = OpenRegularFile(path, maxBytes, size, error);
    if (fd < 0) {
        errno = error;
        return RegularFileOpenResult(error);
    }

    // The file may grow while it is read: never more than the limit. The
    // byte past the size takes the read that finds the end, so a file that
    // keeps its size is read without growing (and copying) the buffer.
    std::string content(static_cast<std::size_t>(size) + 1, '\0');
    std::size_t used = 0;
    RegularFileRead result = RegularFileRead::Ok;
    for (;;) {
        if (used == content.size()) {
            if (used > maxBytes) {
                result = RegularFileRead::TooLarge;
                break;
            }
            // Room for one byte past the limit shows that the limit was passed.
            const std::size_t room = maxBytes - used < 65536 ? maxBytes - used + 1 : 65536;
            content.resize(used + room);
        }
        const ssize_t got = ::read(fd, content.data() + used, content.size() - used);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            result = RegularFileRead::Failed;
            break;
        }
        if (got == 0)
            break;
        used += static_cast<std::size_t>(got);
    }
    const int saved = errno;
    ::close(fd);
    errno = saved;
    if (result == RegularFileRead::Ok && used > maxBytes)
        result = RegularFileRead::TooLarge;
    if (result != RegularFileRead::Ok)
        return result;
    content.resize(used);
    bytes = std::move(content);
    return RegularFileRead::Ok;
}

std::size_t ReadFileAt(int fd, std::uint64_t offset, void* out, std::size_t length)
{
    auto* bytes = static_cast<unsigned char*>(out);
    std::size_t done = 0;
    while (done < length) {
        const std::uint64_t at = offset + done;
        if (at < offset || at > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
            break;
        const ssize_t n = ::pread(fd, bytes + done, length - done, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

bool ReadFileExactlyAt(int fd, std::uint64_t offset, void* out, std::size_t length)
{
    return ReadFileAt(fd, offset, out, length) == length;
}
