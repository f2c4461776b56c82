#include "platform/core/RegularFile.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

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
