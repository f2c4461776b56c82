#include "platform/core/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int Get() const { return fd_; }

private:
    int fd_;
};

} // namespace

RegularFileRead ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes)
{
    bytes.clear();
    // Without O_NONBLOCK opening a pipe waits for a writer; the type is then
    // checked on what was opened, so nothing can be swapped in between.
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.Get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return RegularFileRead::Missing;
        return errno == ENXIO ? RegularFileRead::NotRegular : RegularFileRead::Failed;
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0)
        return RegularFileRead::Failed;
    if (!S_ISREG(info.st_mode))
        return RegularFileRead::NotRegular;
    if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > maxBytes)
        return RegularFileRead::TooLarge;

    // The file may grow while it is read: never more than the limit.
    std::string content(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t used = 0;
    for (;;) {
        if (used == content.size()) {
            if (used > maxBytes)
                return RegularFileRead::TooLarge;
            // Room for one byte past the limit shows that the limit was passed.
            const std::size_t room = maxBytes - used < 65536 ? maxBytes - used + 1 : 65536;
            content.resize(used + room);
        }
        const ssize_t got = ::read(fd.Get(), content.data() + used, content.size() - used);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return RegularFileRead::Failed;
        }
        if (got == 0)
            break;
        used += static_cast<std::size_t>(got);
    }
    if (used > maxBytes)
        return RegularFileRead::TooLarge;
    content.resize(used);
    bytes = std::move(content);
    return RegularFileRead::Ok;
}
