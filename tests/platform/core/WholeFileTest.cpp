#include "platform/core/WholeFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class WholeFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kv-whole-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Make(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::string dir_;
};

} // namespace

TEST_F(WholeFileTest, ReadsEveryByteOfSmallAndLargeFiles)
{
    // The large one goes into memory backed by huge pages.
    for (const std::size_t size : {std::size_t{7}, std::size_t{5} << 20}) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(i * 7 + i / 4096);
        CWholeFile file;
        ASSERT_TRUE(file.Read(Make("f.bin", bytes))) << size;
        EXPECT_EQ(file.GetLastErrno(), 0);
        ASSERT_EQ(file.size(), size);
        EXPECT_EQ(std::string(file.begin(), file.end()), bytes);

        // Reading again replaces the bytes.
        ASSERT_TRUE(file.Read(Make("g.bin", "second")));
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
        ASSERT_TRUE(file.Read(Make("before", "x")));
        EXPECT_FALSE(file.Read(c.path));
        EXPECT_EQ(file.GetLastErrno(), c.error);
        EXPECT_EQ(file.size(), 0u);
    }
}
