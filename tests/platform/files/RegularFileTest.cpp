#include "platform/files/RegularFile.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class RegularFileTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return folder_.Path(name); }

    kvtest::TempFolder folder_{"kv-regular"};
    const std::string& dir_ = folder_.Path();
};

} // namespace

// Only regular files are read, and only up to the limit; a pipe (which would
// block) and devices (which may never end) are refused at once.
TEST_F(RegularFileTest, ReadsRegularFilesUpToTheLimit)
{
    std::ofstream(Path("ten.txt")) << "0123456789";
    std::ofstream(Path("empty.txt")).flush();
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", Path("zero"));
    std::filesystem::create_symlink(Path("ten.txt"), Path("link.txt"));

    const struct {
        std::string path;
        std::size_t limit;
        RegularFileRead result;
        const char* bytes;
    } cases[] = {
        {Path("ten.txt"), 10, RegularFileRead::Ok, "0123456789"},
        {Path("ten.txt"), 9, RegularFileRead::TooLarge, ""},
        {Path("ten.txt"), 0, RegularFileRead::TooLarge, ""},
        {Path("link.txt"), 100, RegularFileRead::Ok, "0123456789"},
        {Path("empty.txt"), 0, RegularFileRead::Ok, ""},
        {Path("missing.txt"), 10, RegularFileRead::Missing, ""},
        {Path("ten.txt/inner"), 10, RegularFileRead::Missing, ""},
        {Path("pipe"), 10, RegularFileRead::NotRegular, ""},
        {Path("zero"), 10, RegularFileRead::NotRegular, ""},
        {"/dev/null", 10, RegularFileRead::NotRegular, ""},
        {dir_, 10, RegularFileRead::NotRegular, ""},
    };
    for (const auto& c : cases) {
        std::string bytes = "left over";
        EXPECT_EQ(ReadRegularFile(c.path, c.limit, bytes), c.result) << c.path << " " << c.limit;
        EXPECT_EQ(bytes, c.bytes) << c.path << " " << c.limit;
    }
}

// A file that reports no size (as /proc files do) is read to its end, and
// still only up to the limit.
TEST_F(RegularFileTest, FilesWithoutASizeAreReadToTheLimit)
{
    std::string bytes;
    ASSERT_EQ(ReadRegularFile("/proc/self/status", 1 << 20, bytes), RegularFileRead::Ok);
    EXPECT_NE(bytes.find("Name:"), std::string::npos);
    EXPECT_EQ(ReadRegularFile("/proc/self/status", 8, bytes), RegularFileRead::TooLarge);
    EXPECT_TRUE(bytes.empty());
}

// Positional reads: as much as the file has from the offset, nothing beyond
// its end or past the largest offset, nothing from a descriptor that cannot
// seek.
TEST_F(RegularFileTest, ReadFileAtStopsAtTheEnd)
{
    std::string big(100000, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>('a' + i % 26);
    std::ofstream(Path("big.bin"), std::ios::binary) << big;
    std::uint64_t size = 0;
    int error = 0;
    const int fd = OpenRegularFile(Path("big.bin"), AnyFileSize, size, error);
    ASSERT_GE(fd, 0);
    const struct {
        std::uint64_t offset;
        std::size_t length;
        std::size_t read;
    } cases[] = {
        {0, 100000, 100000}, {0, 200000, 100000}, {99990, 4096, 10}, {100000, 10, 0},
        {5, 0, 0},           {77777, 3, 3},       {UINT64_MAX - 2, 10, 0},
    };
    for (const auto& c : cases) {
        std::string out(c.length, '?');
        EXPECT_EQ(ReadFileAt(fd, c.offset, out.data(), c.length), c.read) << c.offset << " " << c.length;
        if (c.read > 0) {
            EXPECT_EQ(out.substr(0, c.read), big.substr(static_cast<std::size_t>(c.offset), c.read)) << c.offset;
        }
    }
    ::close(fd);

    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], "abc", 3), 3);
    char out[3];
    EXPECT_EQ(ReadFileAt(ends[0], 0, out, 3), 0u);
    ::close(ends[0]);
    ::close(ends[1]);
}
