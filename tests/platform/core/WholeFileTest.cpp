/*
 * Tests the reader that loads a whole file into memory, and holds the mapping reader to the same
 * refusals. Each test puts files into the fixture's temporary folder, reads them by path, then
 * compares the size and errno value left in the object, and the bytes where content matters. A
 * refused read must report its reason and leave nothing behind, not even the bytes of an earlier
 * success.
 */
#include "platform/core/WholeFile.h"
#include "platform/core/MemMapFile.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class WholeFileTest : public ::testing::Test {
protected:
    std::string Make(const std::string& name, const std::string& bytes) { return folder_.Write(name, bytes); }

    kvtest::TempFolder folder_{"kv-whole"};
    // Needs folder_ initialised first, so the order of these two members matters.
    const std::string& dir_ = folder_.Path();
};

} // namespace

TEST_F(WholeFileTest, ReadsEveryByteOfSmallAndLargeFiles)
{
    // The large one goes into memory backed by huge pages.
    for (const std::size_t size : {std::size_t{7}, std::size_t{5} << 20}) {
        std::string bytes(size, '\0');
        // i * 7 alone repeats every 256 bytes, so swapped neighbouring pages would look right. The
        // i / 4096 term shifts each page by one: byte 0 is 0, byte 4096 is 1.
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(i * 7 + i / 4096);
        CWholeFile file;
        // The bound equals the file's size, which must still be accepted.
        ASSERT_TRUE(file.Read(Make("f.bin", bytes), size)) << size;
        EXPECT_EQ(file.GetLastErrno(), 0);
        ASSERT_EQ(file.size(), size);
        EXPECT_EQ(std::string(file.begin(), file.end()), bytes);

        // Reading again replaces the bytes.
        ASSERT_TRUE(file.Read(Make("g.bin", "second"), 6));
        EXPECT_EQ(std::string(file.begin(), file.end()), "second");
        file.Clear();
        file.Clear();
        EXPECT_EQ(file.size(), 0u);
        EXPECT_EQ(file.begin(), file.end());
    }
}

TEST_F(WholeFileTest, FailuresLeaveTheObjectEmptyWithTheReason)
{
    const struct {
        const char* name;
        std::string path;
        int error;
    } cases[] = {
        {"missing", dir_ + "/missing", ENOENT},
        {"empty", Make("empty", ""), EINVAL},
        {"folder", dir_, EISDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CWholeFile file;
        // Load one byte first, so the failure below has something to clear; size 0 on a fresh
        // object would prove nothing.
        ASSERT_TRUE(file.Read(Make("before", "x"), AnyFileSize));
        EXPECT_FALSE(file.Read(c.path, AnyFileSize));
        EXPECT_EQ(file.GetLastErrno(), c.error);
        EXPECT_EQ(file.size(), 0u);
    }
}

// Only regular files are read, and none larger than the reader's bound: a
// named pipe without a writer must not block, a device such as /dev/zero
// must not be read until memory runs out. Both whole-file readers answer
// alike, before they read a byte.
TEST_F(WholeFileTest, OnlyRegularFilesUpToTheBound)
{
    const std::string fifo = dir_ + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = dir_ + "/zero";
    ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
    const std::string large = Make("large", "");
    // Growing the empty file by truncate writes no data; the gap reads as zeros. 4097 is one more
    // than the smaller bound below.
    ASSERT_EQ(::truncate(large.c_str(), 4097), 0);  // sparse
    const struct {
        const char* name;
        std::string path;
        std::uint64_t maxSize;
        int error;  // 0: read
    } cases[] = {
        {"named pipe", fifo, AnyFileSize, EINVAL},
        {"link to /dev/zero", zero, AnyFileSize, EINVAL},
        {"one byte over the bound", large, 4096, EFBIG},
        {"at the bound", large, 4097, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CWholeFile whole;
        EXPECT_EQ(whole.Read(c.path, c.maxSize), c.error == 0);
        EXPECT_EQ(whole.GetLastErrno(), c.error);
        // Only the large file at its exact bound succeeds, hence the fixed 4097.
        EXPECT_EQ(whole.size(), c.error == 0 ? 4097u : 0u);

        CMemMapFile mapped;
        EXPECT_EQ(mapped.Open(c.path, CMemMapFile::Access::OnDemand, c.maxSize), c.error == 0);
        EXPECT_EQ(mapped.GetLastErrno(), c.error);
        EXPECT_EQ(mapped.GetSize(), c.error == 0 ? 4097u : 0u);
    }
}
