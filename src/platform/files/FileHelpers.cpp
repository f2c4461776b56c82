/*
 * Writes whole buffers to descriptors, finds the running program's folder and makes folder paths,
 * keeping no state between calls and reporting failure as false or an empty string.
 */
#include "platform/files/FileHelpers.h"

#include <cerrno>
#include <cstdint>
#include <sys/stat.h>
#include <unistd.h>

bool WriteAllBytes(int fd, const void* data, std::size_t length)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (length > 0) {
        const ssize_t n = ::write(fd, p, length);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, as retrying a write that takes nothing could loop for ever.
        if (n <= 0)
            return false;
        p += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAllBytesAt(int fd, const void* data, std::size_t length, off_t offset)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (length > 0) {
        const ssize_t n = ::pwrite(fd, p, length, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        // pwrite leaves the descriptor's position alone, so after a short write the offset must
        // advance with the data.
        offset += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string RunningProgramFolder()
{
    std::string path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    // readlink cuts a long target silently, so a result that fills the buffer is refused.
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size())
        return std::string();
    path.resize(static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool IsDirectory(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool CreateFolderPath(const std::string& path, mode_t mode)
{
    if (path.empty())
        return false;
    // "/a/b" makes "/a", then "/a/b"; starting at 1 passes over the leading slash.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (!part.empty() && part.back() != '/' && ::mkdir(part.c_str(), mode) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    // mkdir gives EEXIST for a plain file too, so this check decides.
    return IsDirectory(path);
}
