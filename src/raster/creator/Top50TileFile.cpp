#include "raster/creator/Top50TileFile.h"

#include "platform/files/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The file a path finally names (links followed); the path itself when the
// links loop or cannot be read.
std::string FinalPath(const std::string& path)
{
    std::string current;
    return FollowLinks(path, current) ? current : path;
}

} // namespace

// A link stays a link: the file it names is replaced, by a temporary file in
// that file's folder so that the rename stays within one file system.
TempTileFile::TempTileFile(const std::string& target) : target_(FinalPath(target))
{
    // Created as any new file is (0666 less the umask), so that a new map is
    // no more readable than the user's other files; a replaced file's bits
    // are kept.
    static std::atomic<unsigned> counter{0};
    for (unsigned attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        const auto ticks = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
        const unsigned long long salt = static_cast<unsigned long long>(::getpid()) * 0x9E3779B1ull ^
                                        counter++ * 0x85EBCA6Bull ^ ticks ^ (ticks >> 24);
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%06llx", salt & 0xFFFFFFull);
        std::string name = target_ + suffix;
        fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0)
            path_ = std::move(name);
        else if (errno != EEXIST)
            return;
    }
    if (fd_ < 0)
        return;
    struct stat old;
    if (::stat(target_.c_str(), &old) == 0)
        ::fchmod(fd_, old.st_mode & 07777);
}

TempTileFile::~TempTileFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!path_.empty())
        ::unlink(path_.c_str());
}

bool TempTileFile::Replace()
{
    return Sync() && Rename();
}

bool TempTileFile::Sync()
{
    if (fd_ < 0 || ::fsync(fd_) != 0)
        return false;
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
}

bool TempTileFile::Rename(int (*renameFile)(const char* from, const char* to))
{
    if (fd_ >= 0 || path_.empty() || renameFile(path_.c_str(), target_.c_str()) != 0)
        return false;
    path_.clear();
    return true;
}

namespace {

// A copy of the file under the new name, synced, with the file's mode; the
// new name is never overwritten. False with errno set on any failure (EEXIST
// when the name is taken), the partial copy removed.
bool CopyFileAs(const std::string& from, const std::string& to)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat info {};
    if (::fstat(in, &info) != 0) {
        const int error = errno;
        ::close(in);
        errno = error;
        return false;
    }
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 07777);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        errno = error;
        return false;
    }
    // The mode as it was, not as the umask leaves it (where the file system
    // keeps modes at all).
    ::fchmod(out, info.st_mode & 07777);
    bool ok = true;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (n > 0 && !WriteAllBytes(out, buffer, static_cast<std::size_t>(n))))
            ok = false;
        if (n <= 0 || !ok)
            break;
    }
    ok = ok && ::fsync(out) == 0;
    const int error = errno;
    ok = ::close(out) == 0 && ok;
    ::close(in);
    if (!ok) {
        ::unlink(to.c_str());
        errno = error != 0 && error != EEXIST ? error : EIO;
    }
    return ok;
}

} // namespace

SheetPairResult ReplaceSheetPair(TempTileFile& header, TempTileFile& tiles, const SheetPairCalls& calls)
{
    if (!tiles.Sync())
        return SheetPairResult::TilesFailed;
    if (!header.Sync())
        return SheetPairResult::HeaderFailed;
    // A second name for the old header (none when there is no old header):
    // a hard link, or a copy where the file system refuses links.
    std::string backup;
    const std::string& target = header.Target();
    const bool hadHeader = ::access(target.c_str(), F_OK) == 0;
    bool linked = hadHeader;
    for (int attempt = 0; attempt < 100 && hadHeader && backup.empty(); ++attempt) {
        std::string name = target + ".~old" + std::to_string(attempt);
        if (linked && calls.link(target.c_str(), name.c_str()) == 0) {
            backup = std::move(name);
        } else if (linked && errno == EEXIST) {
            continue;
        } else {
            linked = false;
            if (CopyFileAs(target, name))
                backup = std::move(name);
            else if (errno != EEXIST)
                break;
        }
    }
    // An old header that cannot be kept could not be brought back.
    if (hadHeader && backup.empty())
        return SheetPairResult::HeaderFailed;
    if (!header.Rename(calls.rename)) {
        if (!backup.empty())
            ::unlink(backup.c_str());
        return SheetPairResult::HeaderFailed;
    }
    if (!tiles.Rename(calls.rename)) {
        if (!backup.empty())
            ::rename(backup.c_str(), target.c_str());
        else
            ::unlink(target.c_str());
        return SheetPairResult::TilesFailed;
    }
    if (!backup.empty())
        ::unlink(backup.c_str());
    return SheetPairResult::Replaced;
}
