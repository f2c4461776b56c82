#include "platform/files/AtomicFile.h"

#include "FileCallFaults.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sched.h>
#include <sys/fsuid.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class AtomicFileTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return folder_.Path(name); }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::size_t CountFiles() const
    {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir_), {}));
    }

    kvtest::TempFolder folder_{"kv-atomic"};
    const std::string& dir_ = folder_.Path();
};

} // namespace

TEST_F(AtomicFileTest, TheTargetChangesOnlyOnCommit)
{
    const std::string target = Path("doc.txt");
    std::ofstream(target) << "old";
    ::chmod(target.c_str(), 0640);

    AtomicFile file;
    ASSERT_TRUE(file.Open(target));
    const std::string big(200000, 'n');  // more than the buffer holds
    file.Stream() << "new " << big;
    EXPECT_EQ(Read(target), "old");
    EXPECT_EQ(CountFiles(), 2u);
    EXPECT_EQ(file.GetTempPath().rfind(target, 0), 0u) << "the temporary file lies beside the target";
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(Read(target), "new " + big);
    EXPECT_EQ(CountFiles(), 1u);
    EXPECT_FALSE(file.IsOpen());

    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u) << "the replaced file's permissions are kept";
}

// Large saves hand their data to the disk while they are written; the target
// must still change only on Commit, and only a discarded save leaves it.
TEST_F(AtomicFileTest, LargeSavesChangeTheTargetOnlyOnCommit)
{
    const std::string target = Path("big.txt");
    std::ofstream(target) << "old";
    std::string expected;
    for (int i = 0; i < 2; ++i) {
        AtomicFile file;
        ASSERT_TRUE(file.Open(target));
        expected.clear();
        for (int piece = 0; piece < 1500; ++piece) {  // small pieces through the buffer
            const std::string text = std::to_string(piece) + std::string(3000, static_cast<char>('a' + piece % 26));
            file.Stream() << text;
            expected += text;
        }
        const std::string large(2500000, 'z');  // one piece past the buffer
        file.Stream() << large;
        expected += large;
        ASSERT_TRUE(file.Stream().good());
        EXPECT_EQ(Read(target), "old");
        if (i == 0)
            file.Discard();
        else
            ASSERT_TRUE(file.Commit());
    }
    EXPECT_EQ(Read(target), expected);
    EXPECT_EQ(CountFiles(), 1u);
}

// Large pieces on whole pages in memory and in the file go past the
// system's cache, everything else through it; the modes alternate within
// one save. Whatever way each piece took, the file holds every byte in
// order, also where a direct piece follows text still in the cache, or
// where a discarded save had written directly.
TEST_F(AtomicFileTest, PiecesOnWholePagesAndOthersMakeOneFile)
{
    const std::size_t page = 4096;
    const std::size_t mib = std::size_t{1} << 20;
    void* memory = ::mmap(nullptr, 4 * mib + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    char* aligned = static_cast<char*>(memory);
    for (std::size_t i = 0; i < 4 * mib + page; ++i)
        aligned[i] = static_cast<char>('a' + (i * 7 + i / 4099) % 26);
    struct Piece {
        std::size_t from;  // in the memory
        std::size_t size;
    };
    // At file offsets 0, 64K, 1M, 2M, 2M + 1, 3M + 1, ...: the GPX writer's
    // blocks, then pieces of whole pages at an odd place or from an odd
    // address, small ones, and the tail.
    const Piece pieces[] = {
        {1, 65536},        {page, mib - 65536}, {0, mib},          {3, 1},       {page, mib},
        {0, mib - 1},      {2 * page, mib},     {page + 5, mib},   {0, 300000},  {page, 512 * 1024},
        {0, 2 * mib},      {17, 100},
    };
    const std::string target = Path("mixed.gpx");
    std::ofstream(target) << "old";
    for (int commit = 0; commit < 2; ++commit) {
        std::string expected;
        AtomicFile file;
        ASSERT_TRUE(file.Open(target));
        for (const Piece& piece : pieces) {
            file.Stream().write(aligned + piece.from, static_cast<std::streamsize>(piece.size));
            file.Stream().flush();
            expected.append(aligned + piece.from, piece.size);
        }
        ASSERT_TRUE(file.Stream().good());
        EXPECT_EQ(Read(target), "old");
        if (commit == 0) {
            file.Discard();
            EXPECT_EQ(Read(target), "old");
            EXPECT_EQ(CountFiles(), 1u);
            continue;
        }
        ASSERT_TRUE(file.Commit());
        const std::string text = Read(target);
        EXPECT_EQ(text.size(), expected.size());
        EXPECT_TRUE(text == expected) << "the saved file differs from what was written";
    }
    EXPECT_EQ(CountFiles(), 1u);
    ::munmap(memory, 4 * mib + page);
}

// A save over a large file lets the system drop that file's cached pages
// before it writes. The old text must survive that whole until Commit: text
// still only in the cache (written, not yet on the disk), text changed
// through a shared mapping that stays open, a file with a second name, and
// a file only its owner may write.
TEST_F(AtomicFileTest, LargeTargetsKeepTheirTextUntilCommit)
{
    const std::size_t size = std::size_t{3} << 20;
    std::string old(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        old[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
    enum class Kind { Unsynced, Synced, Mapped, SecondName, WriteOnly };
    const struct {
        Kind kind;
        const char* name;
    } cases[] = {
        {Kind::Unsynced, "unsynced"}, {Kind::Synced, "synced"}, {Kind::Mapped, "mapped"},
        {Kind::SecondName, "second name"}, {Kind::WriteOnly, "write only"},
    };
    for (const auto& c : cases) {
        const std::string target = Path("large.gpx");
        std::string expected = old;
        const int fd = ::open(target.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << c.name;
        ASSERT_EQ(::write(fd, old.data(), old.size()), static_cast<ssize_t>(old.size())) << c.name;
        if (c.kind != Kind::Unsynced) {
            ASSERT_EQ(::fsync(fd), 0) << c.name;
        }
        void* view = MAP_FAILED;
        if (c.kind == Kind::Mapped) {
            view = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            ASSERT_NE(view, MAP_FAILED) << c.name;
            for (std::size_t at = 100; at < size; at += 100000)
                static_cast<char*>(view)[at] = expected[at] = '#';
        }
        if (c.kind == Kind::SecondName) {
            ASSERT_EQ(::link(target.c_str(), Path("other.gpx").c_str()), 0) << c.name;
        }
        if (c.kind == Kind::WriteOnly) {
            ASSERT_EQ(::fchmod(fd, 0200), 0) << c.name;
        }

        for (const bool fails : {false, true}) {
            AtomicFile file;
            ASSERT_TRUE(file.Open(target)) << c.name;
            file.Stream() << std::string(size + 5, 'n');
            if (fails)
                file.Stream().setstate(std::ios::badbit);
            else
                file.Discard();
            EXPECT_FALSE(file.Commit()) << c.name;
            ::chmod(target.c_str(), 0644);
            EXPECT_TRUE(Read(target) == expected) << c.name << (fails ? ", failed" : ", discarded");
            if (c.kind == Kind::WriteOnly)
                ::chmod(target.c_str(), 0200);
        }
        if (view != MAP_FAILED) {
            EXPECT_EQ(std::memcmp(view, expected.data(), size), 0) << c.name;
        }

        AtomicFile file;
        ASSERT_TRUE(file.Open(target)) << c.name;
        file.Stream() << "new";
        ASSERT_TRUE(file.Commit()) << c.name;
        ::chmod(target.c_str(), 0644);
        EXPECT_EQ(Read(target), "new") << c.name;
        if (c.kind == Kind::SecondName) {
            EXPECT_TRUE(Read(Path("other.gpx")) == expected) << c.name;
            std::filesystem::remove(Path("other.gpx"));
        }
        if (view != MAP_FAILED)
            ::munmap(view, size);
        ::close(fd);
        EXPECT_EQ(CountFiles(), 1u) << c.name;
        std::filesystem::remove(target);
    }
}

TEST_F(AtomicFileTest, DiscardAndDestructionKeepTheTarget)
{
    const std::string target = Path("doc.txt");
    std::ofstream(target) << "old";
    {
        AtomicFile file;
        ASSERT_TRUE(file.Open(target));
        file.Stream() << "never";
        file.Discard();
        EXPECT_FALSE(file.Commit());
    }
    {
        AtomicFile file;
        ASSERT_TRUE(file.Open(target));
        file.Stream() << "never";
    }
    EXPECT_EQ(Read(target), "old");
    EXPECT_EQ(CountFiles(), 1u);
}

TEST_F(AtomicFileTest, NewFilesAndFailures)
{
    AtomicFile file;
    ASSERT_TRUE(file.Open(Path("new.txt"), 0600));
    file.Stream() << "text";
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(Read(Path("new.txt")), "text");
    struct stat info {};
    ASSERT_EQ(::stat(Path("new.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0077, 0u);

    EXPECT_FALSE(file.Open(Path("missing/new.txt")));
    EXPECT_EQ(file.GetLastErrno(), ENOENT);
    EXPECT_FALSE(file.Open(dir_));
    EXPECT_EQ(file.GetLastErrno(), EISDIR);
    EXPECT_FALSE(file.Open(""));

    // A stream that failed is never committed.
    ASSERT_TRUE(file.Open(Path("new.txt")));
    file.Stream() << "other";
    file.Stream().setstate(std::ios::badbit);
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(Read(Path("new.txt")), "text");
    EXPECT_EQ(CountFiles(), 1u);
}

// A save through a symbolic link replaces the file the link points to, in
// that file's folder, and leaves the link a link: relative and absolute
// links, chains of them, and a link to a file not yet made.
TEST_F(AtomicFileTest, SavesThroughLinksReplaceTheirTarget)
{
    ASSERT_TRUE(std::filesystem::create_directory(Path("real")));
    ASSERT_TRUE(std::filesystem::create_directory(Path("links")));
    {
        std::ofstream(Path("real/profile.ini")) << "old";
    }
    ::chmod(Path("real/profile.ini").c_str(), 0640);
    std::filesystem::create_symlink("../real/profile.ini", Path("links/relative.ini"));
    std::filesystem::create_symlink(Path("real/profile.ini"), Path("links/absolute.ini"));
    std::filesystem::create_symlink("relative.ini", Path("links/chain.ini"));
    std::filesystem::create_symlink("../real/later.ini", Path("links/dangling.ini"));
    std::filesystem::create_symlink("loop2.ini", Path("links/loop1.ini"));
    std::filesystem::create_symlink("loop1.ini", Path("links/loop2.ini"));

    const struct {
        const char* link;
        const char* target;
    } cases[] = {
        {"links/relative.ini", "real/profile.ini"},
        {"links/absolute.ini", "real/profile.ini"},
        {"links/chain.ini", "real/profile.ini"},
        {"links/dangling.ini", "real/later.ini"},
    };
    for (const auto& c : cases) {
        AtomicFile file;
        ASSERT_TRUE(file.Open(Path(c.link))) << c.link;
        EXPECT_EQ(std::filesystem::canonical(std::filesystem::path(file.GetTempPath()).parent_path()),
                  std::filesystem::canonical(Path("real")))
            << c.link;
        file.Stream() << "new " << c.link;
        ASSERT_TRUE(file.Commit()) << c.link;
        EXPECT_TRUE(std::filesystem::is_symlink(Path(c.link))) << c.link;
        EXPECT_EQ(Read(Path(c.target)), std::string("new ") + c.link);
        EXPECT_EQ(Read(Path(c.link)), std::string("new ") + c.link);
    }
    struct stat info {};
    ASSERT_EQ(::stat(Path("real/profile.ini").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("real")), {}), 2);

    // Links that loop name no file: the save fails and leaves them as they are.
    AtomicFile file;
    EXPECT_FALSE(file.Open(Path("links/loop1.ini")));
    EXPECT_EQ(file.GetLastErrno(), ELOOP);
    EXPECT_TRUE(std::filesystem::is_symlink(Path("links/loop1.ini")));
}

// The temporary name stays short: a target whose name is near the longest a
// folder allows is saved too.
TEST_F(AtomicFileTest, TargetsWithLongNamesAreSaved)
{
    for (const std::size_t length : {200u, 255u}) {
        const std::string name(length, 'n');
        AtomicFile file;
        ASSERT_TRUE(file.Open(Path(name))) << length << ": errno " << file.GetLastErrno();
        file.Stream() << "long";
        ASSERT_TRUE(file.Commit()) << length;
        EXPECT_EQ(Read(Path(name)), "long");
        EXPECT_TRUE(AtomicFile::CanReplace(Path(name))) << length;
    }
    EXPECT_FALSE(AtomicFile::CanReplace(Path("missing")));
    EXPECT_FALSE(AtomicFile::CanReplace(dir_));
    EXPECT_EQ(CountFiles(), 2u);
}

// Only a regular file is replaced: a pipe, or a link to a device, is refused
// and stays as it is.
TEST_F(AtomicFileTest, PipesAndDevicesAreNeverReplaced)
{
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/null", Path("null"));
    for (const char* name : {"pipe", "null"}) {
        AtomicFile file;
        EXPECT_FALSE(file.Open(Path(name))) << name;
        EXPECT_EQ(file.GetLastErrno(), EINVAL) << name;
        EXPECT_FALSE(AtomicFile::CanReplace(Path(name))) << name;
    }
    struct stat info {};
    ASSERT_EQ(::lstat(Path("pipe").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    ASSERT_EQ(::lstat(Path("null").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(CountFiles(), 2u);
}

namespace {

// Text on whole pages of memory, byte i at i: a piece that starts at a
// whole page of the file starts at one in memory too.
class PageText {
public:
    explicit PageText(std::size_t size) : size_(size + 4096)
    {
        memory_ = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory_ == MAP_FAILED)
            std::abort();
        for (std::size_t i = 0; i < size_; ++i)
            Data()[i] = static_cast<char>('a' + (i * 7 + i / 4099) % 26);
    }
    PageText(const PageText&) = delete;
    PageText& operator=(const PageText&) = delete;
    ~PageText() { ::munmap(memory_, size_); }
    char* Data() const { return static_cast<char*>(memory_); }

private:
    std::size_t size_;
    void* memory_;
};

// Writes the first size bytes of the text into the stream as the GPX writer
// does: a first piece (none when 0), then pieces that end where whole
// multiples of piece do in the file, then the rest.
void WritePieces(std::ostream& stream, const PageText& text, std::size_t size, std::size_t first, std::size_t piece)
{
    std::size_t at = 0;
    while (at < size) {
        std::size_t count = at == 0 && first > 0 ? first : piece - at % piece;
        if (count > size - at)
            count = size - at;
        stream.write(text.Data() + at, static_cast<std::streamsize>(count));
        at += count;
    }
}

constexpr std::size_t Page = 4096;
constexpr std::size_t Kib256 = std::size_t{256} << 10;
constexpr std::size_t Mib = std::size_t{1} << 20;

// Saves by size and pieces: sizes around a page and around the smallest
// direct piece, in pieces of whole pages with a shorter tail, and long
// files written as the GPX writer writes them.
struct PieceCase {
    std::size_t size;
    std::size_t first;  // the first piece, 0: as the others
    std::size_t piece;
    bool direct;  // a piece goes directly where the system takes it
};
constexpr PieceCase PieceCases[] = {
    {0, 0, Kib256, false},
    {1, 0, Kib256, false},
    {Page - 1, 0, Kib256, false},
    {Page, 0, Kib256, false},
    {Kib256 - 1, 0, Kib256, false},
    {Kib256 - Page, 0, Kib256 - Page, false},  // whole pages, too few
    {Kib256, 0, Kib256, true},
    {Kib256 + 1, 0, Kib256, true},
    {Kib256 + 1, 0, Mib, false},  // one piece, not of whole pages
    {3 * Mib, 0, Kib256, true},
    {5 * Mib + 123, 64 << 10, Mib, true},
    {7 * Mib + Page, 64 << 10, Mib, true},
};
constexpr std::size_t PieceCasesMost = 8 * Mib;

} // namespace

// Where the file system refuses direct writes, a save writes through the
// cache instead, the same file: refused when O_DIRECT is set (ramfs, and
// most that have no direct writes) or when the direct writes come (older
// systems).
TEST_F(AtomicFileTest, SavesWhereDirectWritesAreRefusedWriteTheSameFile)
{
    using Direct = kvtest::FileCallFaults::Direct;
    // Whether the test folder's file system itself takes direct writes.
    const int probe = ::open(Path("probe").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(probe, 0);
    const bool takesDirect = ::fcntl(probe, F_SETFL, O_WRONLY | O_DIRECT) == 0;
    ::close(probe);
    std::filesystem::remove(Path("probe"));
    PageText text(PieceCasesMost);
    const std::string target = Path("track.gpx");
    for (const PieceCase& c : PieceCases) {
        const std::string expected(text.Data(), c.size);
        for (const Direct direct : {Direct::Taken, Direct::FlagRefused, Direct::WritesRefused}) {
            const std::string where = std::to_string(c.size) + " bytes in pieces of " + std::to_string(c.piece) +
                                      ", direct writes " +
                                      (direct == Direct::Taken         ? "taken"
                                       : direct == Direct::FlagRefused ? "refused at the flag"
                                                                       : "refused at the write");
            std::ofstream(target) << "old";
            kvtest::FileCallFaults faults;
            faults.direct = direct;
            AtomicFile file;
            ASSERT_TRUE(file.Open(target)) << where;
            WritePieces(file.Stream(), text, c.size, c.first, c.piece);
            ASSERT_TRUE(file.Stream().good()) << where;
            ASSERT_TRUE(file.Commit()) << where << ": errno " << file.GetLastErrno();
            const std::string saved = Read(target);
            EXPECT_EQ(saved.size(), c.size) << where;
            EXPECT_TRUE(saved == expected) << where << ": the saved file differs from what was written";
            EXPECT_EQ(CountFiles(), 1u) << where;
            if (direct == Direct::Taken) {
                EXPECT_EQ(faults.directBytes > 0, c.direct && takesDirect) << where;
            } else {
                EXPECT_EQ(faults.directBytes, 0u) << where;
                // Once refused, the rest of the save goes through the cache.
                EXPECT_EQ(faults.directRefusals, c.direct ? 1u : 0u) << where;
            }
        }
    }
}

namespace {

// Makes this process a mount namespace of its own, where it may mount a
// file system that no other process sees: as root, or as anyone in a user
// namespace of its own where the system allows them. False when it cannot.
bool MountNamespaceOfItsOwn()
{
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWNS) != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        const auto put = [](const char* path, const std::string& text) {
            std::ofstream out(path);
            out << text;
            out.close();
            return !out.fail();
        };
        if (!put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n") ||
            !put("/proc/self/setgroups", "deny") || !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n"))
            return false;
    }
    // Mounts made here must not reach the namespace this one came from.
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

} // namespace

// The same on a real file system that takes no direct writes (ramfs), in a
// child process with a mount namespace of its own; skipped where no such
// namespace can be made.
TEST_F(AtomicFileTest, SavesOnAFileSystemWithoutDirectWrites)
{
    PageText text(PieceCasesMost);
    const std::string ram = Path("ram");
    ASSERT_TRUE(std::filesystem::create_directory(ram));
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child says what it found on the pipe: "skip", or a line per
        // failure, or nothing.
        ::close(report[0]);
        std::string found;
        if (!MountNamespaceOfItsOwn() || ::mount("none", ram.c_str(), "ramfs", 0, nullptr) != 0) {
            found = "skip";
        } else {
            const std::string probe = ram + "/probe";
            const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT, 0644);
            if (fd < 0 || ::fcntl(fd, F_SETFL, O_WRONLY | O_DIRECT) == 0)
                found += "ramfs took O_DIRECT here\n";
            ::close(fd);
            for (const PieceCase& c : PieceCases) {
                const std::string target = ram + "/track.gpx";
                std::ofstream(target) << "old";
                AtomicFile file;
                const bool saved = file.Open(target) &&
                                   (WritePieces(file.Stream(), text, c.size, c.first, c.piece), file.Commit());
                if (!saved || Read(target) != std::string(text.Data(), c.size))
                    found += std::to_string(c.size) + " bytes: " +
                             (saved ? "saved otherwise" : "failed, errno " + std::to_string(file.GetLastErrno())) +
                             "\n";
            }
        }
        const bool told = ::write(report[1], found.data(), found.size()) == static_cast<ssize_t>(found.size());
        ::_exit(told ? 0 : 1);
    }
    ::close(report[1]);
    std::string found;
    char chunk[512];
    for (ssize_t n; (n = ::read(report[0], chunk, sizeof chunk)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        found.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    if (found == "skip")
        GTEST_SKIP() << "no mount namespace of its own for ramfs here";
    EXPECT_EQ(found, "");
}

// A disk that fills up or fails while a save is written leaves the file the
// save would replace as it was, and the save says why: small saves that fail
// in Commit's flush, large ones in a direct piece or through the cache,
// after part of their text went out, and a failing data sync.
TEST_F(AtomicFileTest, WritesThatFailKeepTheOldFile)
{
    using Direct = kvtest::FileCallFaults::Direct;
    const struct {
        const char* name;
        std::size_t size;
        std::size_t piece;
        Direct direct;
        std::int64_t spaceLeft;
        int syncErrno;
        int error;  // what the save reports
    } cases[] = {
        {"full, small save", 100, 100, Direct::Taken, 0, 0, ENOSPC},
        {"full in the last flush", 70000, 7, Direct::Taken, 70000 - 10, 0, ENOSPC},
        {"full in a direct piece", 3 * Mib, Mib, Direct::Taken, Mib + 5000, 0, ENOSPC},
        {"full in a piece through the cache", 3 * Mib, Mib, Direct::FlagRefused, Mib + 5000, 0, ENOSPC},
        {"full in pieces not of whole pages", 3 * Mib, 100000, Direct::Taken, 2 * Mib, 0, ENOSPC},
        {"full after a refused direct write", 3 * Mib, Mib, Direct::WritesRefused, 2 * Mib + 1, 0, ENOSPC},
        {"sync fails, small save", 10, 10, Direct::Taken, -1, EIO, EIO},
        {"sync fails, large save", 3 * Mib, Mib, Direct::Taken, -1, EIO, EIO},
    };
    PageText text(3 * Mib);
    const std::string target = Path("track.gpx");
    const std::string old(3 * Mib + 77, 'o');
    std::ofstream(target, std::ios::binary) << old;
    for (const auto& c : cases) {
        kvtest::FileCallFaults faults;
        faults.direct = c.direct;
        faults.spaceLeft = c.spaceLeft;
        faults.syncErrno = c.syncErrno;
        AtomicFile file;
        ASSERT_TRUE(file.Open(target)) << c.name;
        WritePieces(file.Stream(), text, c.size, 0, c.piece);
        EXPECT_FALSE(file.Commit()) << c.name;
        EXPECT_EQ(file.GetLastErrno(), c.error) << c.name;
        EXPECT_FALSE(file.IsOpen()) << c.name;
        EXPECT_TRUE(Read(target) == old) << c.name << ": the old file changed";
        EXPECT_EQ(CountFiles(), 1u) << c.name << ": the temporary file stayed";
    }
}

// A folder the user may not write to takes no save: Open and CanReplace say
// so, and the file in it stays as it was. (Run by root, the check runs with
// the file rights of an ordinary user.)
TEST_F(AtomicFileTest, ReadOnlyFoldersTakeNoSave)
{
    ASSERT_TRUE(std::filesystem::create_directory(Path("shut")));
    const std::string target = Path("shut/doc.txt");
    std::ofstream(target) << "old";
    ASSERT_EQ(::chmod(Path("shut").c_str(), 0555), 0);
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    const bool root = ::geteuid() == 0;
    if (root)
        ::setfsuid(65534);
    AtomicFile file;
    const bool opened = file.Open(target);
    const int openErrno = file.GetLastErrno();
    int checkErrno = 0;
    const bool replaceable = AtomicFile::CanReplace(target, &checkErrno);
    if (root)
        ::setfsuid(0);
    EXPECT_FALSE(opened);
    EXPECT_EQ(openErrno, EACCES);
    EXPECT_FALSE(replaceable);
    EXPECT_EQ(checkErrno, EACCES);
    ::chmod(Path("shut").c_str(), 0755);
    EXPECT_EQ(Read(target), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("shut")), {}), 1);
}
