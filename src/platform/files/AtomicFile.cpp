#include "platform/files/AtomicFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <streambuf>
#include <sys/stat.h>
#include <unistd.h>

// An output buffer over a file descriptor that remembers the first write error.
class AtomicFile::FdBuffer : public std::streambuf {
public:
    // The buffer is left uncleared: only the bytes put into it are written.
    explicit FdBuffer(int fd) : fd_(fd), buffer_(new char[BufferSize])
    {
        setp(buffer_.get(), buffer_.get() + BufferSize);
    }
    FdBuffer(const FdBuffer&) = delete;
    FdBuffer& operator=(const FdBuffer&) = delete;
    ~FdBuffer() override { CloseFd(); }

    int GetFd() const { return fd_; }
    int GetErrno() const { return errno_; }

    // Closes without flushing; false when close reports an error.
    bool CloseFd()
    {
        if (fd_ < 0)
            return true;
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) {
            errno_ = errno;
            return false;
        }
        return true;
    }

protected:
    int_type overflow(int_type c) override
    {
        if (!FlushBuffer())
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    std::streamsize xsputn(const char* data, std::streamsize count) override
    {
        // Large pieces go straight to the file once the buffer is empty.
        if (count >= static_cast<std::streamsize>(BufferSize)) {
            if (!FlushBuffer() || !WriteAll(data, static_cast<std::size_t>(count)))
                return 0;
            return count;
        }
        return std::streambuf::xsputn(data, count);
    }

    int sync() override { return FlushBuffer() ? 0 : -1; }

private:
    static constexpr std::size_t BufferSize = 1 << 16;

    bool FlushBuffer()
    {
        const std::size_t n = static_cast<std::size_t>(pptr() - pbase());
        const bool ok = WriteAll(pbase(), n);
        setp(buffer_.get(), buffer_.get() + BufferSize);
        return ok;
    }

    bool WriteAll(const char* data, std::size_t count)
    {
        if (errno_ != 0 || fd_ < 0)
            return count == 0 && errno_ == 0;
        while (count > 0) {
            const bool direct = UseDirect(data, count);
            const ssize_t written = ::write(fd_, data, count);
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                if (direct && errno == EINVAL) {
                    // The file system takes no direct writes of this form
                    // after all: the rest goes through the cache.
                    directRefused_ = true;
                    continue;
                }
                errno_ = errno;
                return false;
            }
            data += written;
            count -= static_cast<std::size_t>(written);
            offset_ += static_cast<std::uint64_t>(written);
        }
        return true;
    }

    // Whether the piece goes to the disk directly, switching the
    // descriptor's mode as needed. A large piece whose bytes lie on whole
    // pages in memory and in the file (the blocks of a long GPX document)
    // is written past the system's cache: copied into the cache it would
    // take as many fresh pages as it has bytes, each cleared and filled by
    // the processor, and written out from there by the sync before the
    // rename anyway. Everything else goes through the cache.
    bool UseDirect(const char* data, std::size_t count)
    {
        const bool aligned = !directRefused_ && count >= DirectMinimum && count % DirectAlign == 0 &&
                             offset_ % DirectAlign == 0 &&
                             reinterpret_cast<std::uintptr_t>(data) % DirectAlign == 0;
        if (aligned == direct_)
            return direct_;
        const int flags = ::fcntl(fd_, F_GETFL);
        if (flags < 0 || ::fcntl(fd_, F_SETFL, aligned ? flags | O_DIRECT : flags & ~O_DIRECT) != 0) {
            if (aligned)
                directRefused_ = true;
            return direct_;
        }
        direct_ = aligned;
        return direct_;
    }

    // Direct writes: pieces of whole pages, large enough that the cache's
    // cost outweighs waiting for the disk.
    static constexpr std::size_t DirectAlign = 4096;
    static constexpr std::size_t DirectMinimum = std::size_t{256} << 10;

    int fd_;
    int errno_ = 0;
    std::uint64_t offset_ = 0;    // of the file, where the next write goes
    bool direct_ = false;         // the descriptor writes past the cache
    bool directRefused_ = false;  // the file system refused a direct write
    std::unique_ptr<char[]> buffer_;
};

namespace {

// A name for the temporary file beside the target that no other save uses.
std::string TempName(const std::string& path, unsigned attempt)
{
    static std::atomic<unsigned> counter{0};
    const auto ticks = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    // The target's name is shortened so that a target whose name is near the
    // longest a folder allows still gets a temporary name.
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string name = path.substr(nameStart, std::min<std::size_t>(path.size() - nameStart, 64));
    return path.substr(0, nameStart) + name + ".~" + std::to_string(::getpid()) + "-" +
           std::to_string(counter++) + "-" + std::to_string((ticks ^ (ticks >> 20)) % 1000000u) + "-" +
           std::to_string(attempt);
}

// Syncs the folder that holds the file at path, so that a rename in it
// survives a crash. A hint only: some file systems refuse it for folders.
void SyncFolder(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0                ? std::string("/")
                                                           : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)::fsync(fd);
    ::close(fd);
}

// Lets the system drop the cached pages of the file a save is about to
// replace. Written right after, the new file takes over those pages, still
// at hand, instead of pages the system must find and prepare afresh (a save
// of 300 MB spends some three times the CPU time on those). Only a hint,
// and only for a file of some size with no other name: its text stays on
// the disk, so a failed save leaves it whole, merely read from the disk
// again.
void LetGoOfCachedPages(const std::string& path, const struct stat& target)
{
    constexpr off_t WorthIt = off_t{1} << 20;
    if (target.st_size < WorthIt || target.st_nlink != 1)
        return;
    // Not blocking: the path may name a pipe by now.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_dev == target.st_dev &&
        info.st_ino == target.st_ino)
        (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

} // namespace

bool FollowLinks(const std::string& path, std::string& current)
{
    current = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return true;
        std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size())
            break;
        target.resize(static_cast<std::size_t>(length));
        if (target.front() != '/') {
            const std::size_t slash = current.rfind('/');
            target = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + target;
        }
        current = std::move(target);
    }
    errno = ELOOP;
    return false;
}

AtomicFile::AtomicFile() : stream_(nullptr) {}

bool AtomicFile::CanReplace(const std::string& path, int* error)
{
    const auto fail = [error](int code) {
        if (error)
            *error = code;
        return false;
    };
    std::string finalPath;
    struct stat info {};
    if (!FollowLinks(path, finalPath) || ::stat(finalPath.c_str(), &info) != 0)
        return fail(errno);
    if (!S_ISREG(info.st_mode))
        return fail(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    if (::access(finalPath.c_str(), W_OK) != 0)
        return fail(errno);
    // What the save does first: a new file beside the target. Tried, as the
    // permission bits alone do not tell (read-only mounts, root).
    AtomicFile probe;
    if (!probe.OpenTemporary(path, 0666, false))
        return fail(probe.GetLastErrno());
    probe.Discard();
    if (error)
        *error = 0;
    return true;
}

AtomicFile::~AtomicFile()
{
    Discard();
}

bool AtomicFile::Open(const std::string& path, mode_t mode)
{
    return OpenTemporary(path, mode, true);
}

bool AtomicFile::OpenTemporary(const std::string& path, mode_t mode, bool saving)
{
    Discard();
    lastErrno_ = 0;
    if (path.empty() || path.back() == '/') {
        lastErrno_ = EISDIR;
        return false;
    }

    // A link stays a link: the save replaces the file it points to, with a
    // temporary file in that file's folder so that the rename stays atomic.
    std::string finalPath;
    if (!FollowLinks(path, finalPath)) {
        lastErrno_ = errno;
        return false;
    }

    // Keep the permission bits of the file we replace.
    struct stat target {};
    const bool replaces = ::stat(finalPath.c_str(), &target) == 0;
    // Only a regular file is replaced: never a folder, and never a pipe or
    // a device (a link to /dev/null must not turn it into a file).
    if (replaces && !S_ISREG(target.st_mode)) {
        lastErrno_ = S_ISDIR(target.st_mode) ? EISDIR : EINVAL;
        return false;
    }

    int fd = -1;
    std::string temp;
    for (unsigned attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = TempName(finalPath, attempt);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) {
            lastErrno_ = errno;
            return false;
        }
    }
    if (fd < 0) {
        lastErrno_ = EEXIST;
        return false;
    }
    if (replaces) {
        (void)::fchmod(fd, target.st_mode & 07777);
        if (saving)
            LetGoOfCachedPages(finalPath, target);
    }

    buffer_ = std::make_unique<FdBuffer>(fd);
    stream_.rdbuf(buffer_.get());
    stream_.clear();
    path_ = finalPath;
    tempPath_ = std::move(temp);
    return true;
}

std::ostream& AtomicFile::Stream()
{
    return stream_;
}

bool AtomicFile::IsOpen() const
{
    return buffer_ != nullptr;
}

bool AtomicFile::Commit()
{
    if (!buffer_) {
        lastErrno_ = EBADF;
        return false;
    }
    stream_.flush();
    bool ok = stream_.good() && buffer_->GetErrno() == 0;
    if (ok && ::fdatasync(buffer_->GetFd()) != 0) {
        lastErrno_ = errno;
        ok = false;
    }
    if (!buffer_->CloseFd())
        ok = false;
    if (!ok) {
        if (lastErrno_ == 0)
            lastErrno_ = buffer_->GetErrno() != 0 ? buffer_->GetErrno() : EIO;
        Discard();
        return false;
    }
    if (::rename(tempPath_.c_str(), path_.c_str()) != 0) {
        lastErrno_ = errno;
        Discard();
        return false;
    }
    // The rename itself reaches the disk with the folder. The new file is in
    // place by now whatever this reports, so the save stands.
    SyncFolder(path_);
    stream_.rdbuf(nullptr);
    buffer_.reset();
    tempPath_.clear();
    path_.clear();
    return true;
}

void AtomicFile::Discard()
{
    if (!buffer_)
        return;
    // A write that failed before Commit was asked still has its reason.
    if (lastErrno_ == 0)
        lastErrno_ = buffer_->GetErrno();
    stream_.rdbuf(nullptr);
    buffer_->CloseFd();
    buffer_.reset();
    ::unlink(tempPath_.c_str());
    tempPath_.clear();
    path_.clear();
}
