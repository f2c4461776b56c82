#include "platform/memory/MemMapFile.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/mman.h>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class MemMapFileTest : public ::testing::Test {
protected:
    std::string Make(const std::string& name, const std::string& bytes) { return folder_.Write(name, bytes); }

    kvtest::TempFolder folder_{"kv-mmap"};
    const std::string& dir_ = folder_.Path();
};

} // namespace

TEST_F(MemMapFileTest, MapsTheWholeFile)
{
    const std::string bytes = std::string("abc\0def", 7) + std::string(10000, 'x');
    CMemMapFile file;
    ASSERT_TRUE(file.Open(Make("f.bin", bytes)));
    EXPECT_TRUE(file.IsOpen());
    ASSERT_EQ(file.GetSize(), bytes.size());
    EXPECT_EQ(std::string(file.GetData(), file.GetSize()), bytes);
    EXPECT_EQ(file.GetLastErrno(), 0);
    char read[3] = {};
    ASSERT_TRUE(file.Read(4, read, 3));
    EXPECT_EQ(std::string(read, 3), "def");

    // Opening again replaces the mapping.
    ASSERT_TRUE(file.Open(Make("g.bin", "second"), CMemMapFile::Access::WholeFile));
    EXPECT_EQ(std::string(file.GetData(), file.GetSize()), "second");
    file.Close();
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetData(), nullptr);
    EXPECT_EQ(file.GetSize(), 0u);
}

TEST_F(MemMapFileTest, FailuresLeaveTheObjectEmptyWithTheReason)
{
    CMemMapFile file;
    EXPECT_FALSE(file.Open(dir_ + "/missing"));
    EXPECT_EQ(file.GetLastErrno(), ENOENT);
    EXPECT_FALSE(file.IsOpen());

    EXPECT_FALSE(file.Open(Make("empty", "")));
    EXPECT_EQ(file.GetLastErrno(), EINVAL);
    EXPECT_FALSE(file.IsOpen());

    EXPECT_FALSE(file.Open(dir_));
    EXPECT_EQ(file.GetLastErrno(), EISDIR);
    EXPECT_EQ(file.GetData(), nullptr);
}

TEST_F(MemMapFileTest, WindowShowsOnlyItsBytes)
{
    // Three pages and a bit; each byte tells its position.
    const long page = ::sysconf(_SC_PAGESIZE);
    const std::size_t total = static_cast<std::size_t>(page) * 3 + 100;
    std::string bytes(total, '\0');
    for (std::size_t i = 0; i < total; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    const std::string path = Make("w.bin", bytes);

    struct Case {
        std::uint64_t offset, length;
    };
    const Case cases[] = {
        {static_cast<std::uint64_t>(page), 2},                 // page-aligned
        {static_cast<std::uint64_t>(page) + 13, 500},          // inside a page
        {static_cast<std::uint64_t>(page) - 3, 10},            // across a page boundary
        {0, total},                                            // the whole file
        {total - 1, 1},                                        // the last byte
    };
    for (const Case& c : cases) {
        CMemMapFile file;
        ASSERT_TRUE(file.Open(path, c.offset, c.length)) << c.offset;
        ASSERT_EQ(file.GetSize(), c.length);
        EXPECT_EQ(file.GetFileSize(), total);
        // A read copies the same bytes, counted from the window's start, and
        // maps none of them.
        std::string copy(c.length, '\0');
        ASSERT_TRUE(file.Read(0, copy.data(), copy.size())) << c.offset;
        EXPECT_EQ(copy, bytes.substr(c.offset, c.length)) << c.offset;
        EXPECT_EQ(kvtest::MappedResidentKiB(path), 0u) << c.offset;
        const char* view = file.Lock();
        ASSERT_EQ(view, file.GetData());
        EXPECT_EQ(std::string(view, c.length), bytes.substr(c.offset, c.length)) << c.offset;
        // Touching the view maps it: the measure above sees mappings.
        EXPECT_GT(kvtest::MappedResidentKiB(path), 0u) << c.offset;
    }
}

TEST_F(MemMapFileTest, WindowFailuresAndLockAfterClose)
{
    const std::string path = Make("small.bin", std::string(100, 'a'));
    struct Case {
        std::string path;
        std::uint64_t offset, length;
        int error;
    };
    const Case cases[] = {
        {dir_ + "/missing", 0, 10, ENOENT},
        {Make("empty", ""), 0, 1, EINVAL},
        {path, 0, 0, EINVAL},           // empty window
        {path, 90, 11, EINVAL},         // past the end
        {path, 101, 1, EINVAL},
        {path, UINT64_MAX - 5, 10, EINVAL},  // offset + length wraps
    };
    for (const Case& c : cases) {
        CMemMapFile file;
        EXPECT_FALSE(file.Open(c.path, c.offset, c.length)) << c.path << " " << c.offset;
        EXPECT_EQ(file.GetLastErrno(), c.error) << c.path << " " << c.offset;
        EXPECT_EQ(file.Lock(), nullptr);
        EXPECT_EQ(file.GetFileSize(), 0u);
    }

    CMemMapFile file;
    ASSERT_TRUE(file.Open(path, 10, 20));
    EXPECT_NE(file.Lock(), nullptr);
    // Reads stay inside the window's 20 bytes.
    struct ReadCase {
        std::size_t pos, length;
        bool ok;
    };
    const ReadCase reads[] = {
        {0, 20, true}, {19, 1, true}, {20, 0, true}, {21, 0, false}, {5, 16, false}, {SIZE_MAX, 2, false},
        {1, SIZE_MAX, false},
    };
    char buffer[20];
    for (const ReadCase& r : reads)
        EXPECT_EQ(file.Read(r.pos, buffer, r.length), r.ok) << r.pos << " " << r.length;
    file.Close();
    EXPECT_FALSE(file.Read(0, buffer, 1));
    EXPECT_EQ(file.Lock(), nullptr);
    EXPECT_EQ(file.GetLastErrno(), EBADF);
    EXPECT_EQ(file.GetFileSize(), 0u);
}

TEST_F(MemMapFileTest, OnlyRegularFilesUpToTheBound)
{
    const std::string fifo = dir_ + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = dir_ + "/zero";
    ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
    const std::string large = Make("large", "");
    ASSERT_EQ(::truncate(large.c_str(), 4097), 0);  // sparse
    const struct {
        const char* name;
        std::string path;
        std::uint64_t maxSize;
        int error;  // 0: mapped
    } cases[] = {
        {"named pipe", fifo, AnyFileSize, EINVAL},
        {"link to /dev/zero", zero, AnyFileSize, EINVAL},
        {"one byte over the bound", large, 4096, EFBIG},
        {"at the bound", large, 4097, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMemMapFile mapped;
        EXPECT_EQ(mapped.Open(c.path, CMemMapFile::Access::OnDemand, c.maxSize), c.error == 0);
        EXPECT_EQ(mapped.GetLastErrno(), c.error);
        EXPECT_EQ(mapped.GetSize(), c.error == 0 ? 4097u : 0u);
    }
}

TEST_F(MemMapFileTest, ReadingThroughKeepsOnlyAWindowResident)
{
    // 40 MiB and a bit, every 4-byte word its own offset.
    const std::size_t size = (std::size_t(40) << 20) + 12345;
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i + 4 <= size; i += 4) {
        const auto word = static_cast<std::uint32_t>(i);
        std::memcpy(&bytes[i], &word, 4);
    }
    CMemMapFile file;
    ASSERT_TRUE(file.Open(Make("big.bin", bytes)));
    const char* data = file.GetData();
    std::size_t mostResident = 0; // KiB
    bool same = true;
    for (std::size_t at = 0; at < size; at += 64 * 1024) {
        file.SetReadPosition(data + at);
        same = same && std::memcmp(data + at, bytes.data() + at, std::min<std::size_t>(64 * 1024, size - at)) == 0;
        mostResident = std::max(mostResident, kvtest::MappedResidentKiB(dir_ + "/big.bin"));
    }
    EXPECT_TRUE(same);
    EXPECT_LE(mostResident, std::size_t(16) << 10);
    EXPECT_GT(mostResident, 0u);

    // What was let go reads as before; odd positions change nothing.
    file.SetReadPosition(data - 1);
    file.SetReadPosition(data + size + 1);
    file.SetReadPosition(data);
    EXPECT_EQ(std::memcmp(data, bytes.data(), 1 << 20), 0);
    EXPECT_EQ(std::memcmp(data + size - 100, bytes.data() + size - 100, 100), 0);

    // A window of a file is read through the same way.
    CMemMapFile window;
    ASSERT_TRUE(window.Open(dir_ + "/big.bin", 5000, std::size_t(30) << 20));
    for (std::size_t at = 0; at < window.GetSize(); at += 1 << 20)
        window.SetReadPosition(window.GetData() + at);
    EXPECT_EQ(std::memcmp(window.GetData(), bytes.data() + 5000, window.GetSize()), 0);
}

// Another program shortening the file while it is mapped: reads past the new
// end find zeros instead of ending the process, and the file says it was cut.
// A whole-file and a window mapping, touched before and after the cut.
TEST_F(MemMapFileTest, FileShortenedWhileMappedReadsZerosAndSaysSo)
{
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::string bytes(6 * page, 'x');
    const std::string path = Make("cut.bin", bytes);
    CMemMapFile whole;
    CMemMapFile window;
    ASSERT_TRUE(whole.Open(path));
    ASSERT_TRUE(window.Open(path, page + 10, 4 * page));
    EXPECT_EQ(whole.GetData()[0], 'x');
    EXPECT_FALSE(whole.WasCut());

    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(2 * page)), 0);
    const volatile char* data = whole.GetData();
    EXPECT_EQ(data[2 * page - 1], 'x');
    EXPECT_FALSE(whole.WasCut());
    EXPECT_EQ(data[3 * page + 5], '\0');
    EXPECT_EQ(data[6 * page - 1], '\0');
    EXPECT_TRUE(whole.WasCut());
    EXPECT_FALSE(window.WasCut());
    const volatile char* part = window.GetData();
    EXPECT_EQ(part[0], 'x');
    EXPECT_EQ(part[4 * page - 1], '\0');
    EXPECT_TRUE(window.WasCut());

    // Closing ends the watch; a new mapping starts unharmed.
    whole.Close();
    EXPECT_FALSE(whole.WasCut());
    CMemMapFile again;
    ASSERT_TRUE(again.Open(path));
    EXPECT_FALSE(again.WasCut());
    EXPECT_EQ(again.GetSize(), 2 * page);
}

// A long file read through while another program shortens it: what was read
// in before the cut keeps its bytes, what lies past the new end reads as
// zeros, the file says it was cut, and the part before the cut reads again
// as it is.
TEST_F(MemMapFileTest, FileShortenedWhileReadThroughSaysSo)
{
    // The file is read up to "cutFrom", cut to "cut", then read to its end.
    // The second size ends with a whole window of 2 MB, the first reads
    // beyond the cut before cutting.
    const struct {
        std::size_t size, cutFrom, cut;
    } cases[] = {
        {(std::size_t(24) << 20) + 4321, std::size_t(6) << 20, (std::size_t(10) << 20) + 100},
        {std::size_t(20) << 20, std::size_t(19) << 20, std::size_t(1) << 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        std::string bytes(c.size, '\0');
        for (std::size_t i = 0; i < c.size; ++i)
            bytes[i] = static_cast<char>('a' + i % 23);
        const std::string path = Make("long.bin", bytes);
        CMemMapFile file;
        ASSERT_TRUE(file.Open(path));
        const char* data = file.GetData();
        bool same = true;
        for (std::size_t at = 0; at < c.cutFrom; at += 64 * 1024) {
            file.SetReadPosition(data + at);
            same = same && std::memcmp(data + at, bytes.data() + at, 64 * 1024) == 0;
        }
        EXPECT_TRUE(same);
        EXPECT_FALSE(file.WasCut());

        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(c.cut)), 0);
        const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        const std::size_t lastWhole = c.cut / page * page;  // the page holding the cut keeps its start
        bool before = true;
        bool zerosAtTheEnd = true;
        for (std::size_t at = c.cutFrom; at < c.size; at += 4096) {
            file.SetReadPosition(data + at);
            if (at + 4096 <= lastWhole)
                before = before && std::memcmp(data + at, bytes.data() + at, 4096) == 0;
            else if (at >= lastWhole + page)
                zerosAtTheEnd = zerosAtTheEnd && data[at] == '\0' && data[std::min(c.size, at + 4096) - 1] == '\0';
        }
        EXPECT_TRUE(before);
        EXPECT_TRUE(zerosAtTheEnd);
        EXPECT_TRUE(file.WasCut());
        EXPECT_EQ(std::memcmp(data, bytes.data(), std::min(lastWhole, c.cutFrom)), 0);
    }
}

// The guard handles only its own mappings: a bus error anywhere else still
// ends the process.
TEST(MemMapFileDeathTest, BusErrorOutsideAWatchedMappingStillEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    kvtest::TempFolder folder("kv-mmap-bus");
    const std::string path = folder.Write("raw.bin", std::string(3 * 4096, 'y'));
    CMemMapFile watched; // installs the guard
    ASSERT_TRUE(watched.Open(path));
    EXPECT_DEATH(
        {
            const int fd = ::open(path.c_str(), O_RDONLY);
            const long page = ::sysconf(_SC_PAGESIZE);
            void* raw = ::mmap(nullptr, static_cast<std::size_t>(3 * page), PROT_READ, MAP_PRIVATE, fd, 0);
            if (raw == MAP_FAILED || ::truncate(path.c_str(), 0) != 0)
                std::abort();
            // The dying child made a folder of its own; the mapping outlives it.
            ::close(fd);
            std::error_code ignored;
            std::filesystem::remove_all(folder.Path(), ignored);
            const volatile char* bytes = static_cast<const char*>(raw);
            std::fprintf(stderr, "%d", bytes[2 * page]);
            std::_Exit(0);
        },
        "");
}
