/*
 * Stands between the test program and the system's write, fcntl and fdatasync, so that a test can
 * make them fail on demand. The constructor stores the object in one static pointer and the
 * destructor clears it. Each wrapper reads that pointer and passes the call on when it is null or
 * the descriptor is no regular file. Otherwise the object's public fields decide the outcome, and
 * write and fcntl record there what happened. Neither the pointer nor the counters are locked.
 */
#include "FileCallFaults.h"

#include <cerrno>
#include <cstdarg>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

kvtest::FileCallFaults* active = nullptr;

bool IsRegularFile(int fd)
{
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

// The system's calls, under the names the linker gives them with --wrap.
extern "C" {
ssize_t __real_write(int fd, const void* data, size_t count);
int __real_fcntl(int fd, int command, ...);
int __real_fdatasync(int fd);

ssize_t __wrap_write(int fd, const void* data, size_t count)
{
    kvtest::FileCallFaults* faults = active;
    if (faults == nullptr || !IsRegularFile(fd))
        return __real_write(fd, data, count);
    const int flags = __real_fcntl(fd, F_GETFL);
    const bool direct = flags >= 0 && (flags & O_DIRECT) != 0;
    if (direct && faults->direct == kvtest::FileCallFaults::Direct::WritesRefused) {
        ++faults->directRefusals;
        errno = EINVAL;
        return -1;
    }
    if (faults->spaceLeft >= 0) {
        std::size_t room = static_cast<std::size_t>(faults->spaceLeft);
        // With 10000 bytes left a direct write gets at most 8192, and the next one fails although
        // 1808 remain, which a buffered write could still take.
        if (direct)
            room -= room % 4096;
        if (room == 0 && count > 0) {
            errno = ENOSPC;
            return -1;
        }
        if (count > room)
            count = room;
    }
    const ssize_t written = __real_write(fd, data, count);
    if (written > 0) {
        // Only what the system really took is deducted; as count was capped at room, spaceLeft
        // stops at 0 and cannot turn negative, which would mean unlimited.
        if (faults->spaceLeft >= 0)
            faults->spaceLeft -= written;
        if (direct)
            faults->directBytes += static_cast<std::size_t>(written);
    }
    return written;
}

int __wrap_fcntl(int fd, int command, ...)
{
    // Every command this program uses takes an int or a pointer, or nothing.
    va_list list;
    va_start(list, command);
    void* argument = va_arg(list, void*);
    va_end(list);
    kvtest::FileCallFaults* faults = active;
    if (faults == nullptr || command != F_SETFL || !IsRegularFile(fd))
        return __real_fcntl(fd, command, argument);
    const long flags = reinterpret_cast<long>(argument);
    const int current = __real_fcntl(fd, F_GETFL);
    // Only a change from clear to set counts; clearing the flag or setting it again passes through
    // uncounted.
    if ((flags & O_DIRECT) == 0 || current < 0 || (current & O_DIRECT) != 0)
        return __real_fcntl(fd, command, argument);
    // O_DIRECT is set: refused here, or by the file system itself.
    if (faults->direct == kvtest::FileCallFaults::Direct::FlagRefused) {
        ++faults->directRefusals;
        errno = EINVAL;
        return -1;
    }
    const int result = __real_fcntl(fd, command, argument);
    ++(result == 0 ? faults->directSet : faults->directRefusals);
    return result;
}

int __wrap_fdatasync(int fd)
{
    kvtest::FileCallFaults* faults = active;
    if (faults != nullptr && faults->syncErrno != 0 && IsRegularFile(fd)) {
        errno = faults->syncErrno;
        return -1;
    }
    return __real_fdatasync(fd);
}
}

namespace kvtest {

FileCallFaults::FileCallFaults()
{
    active = this;
}

FileCallFaults::~FileCallFaults()
{
    active = nullptr;
}

} // namespace kvtest
