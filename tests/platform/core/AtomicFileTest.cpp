#include "platform/core/AtomicFile.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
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
