/*
 * Checks that a mapping shows exactly the bytes of the file on disk, and that a failed open leaves
 * nothing mapped but an errno value. The fixture writes each file into a temporary folder and
 * hands its path to the object under test.
 */
#include "platform/core/MemMapFile.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class MemMapFileTest : public ::testing::Test {
protected:
    std::string Make(const std::string& name, const std::string& bytes) { return folder_.Write(name, bytes); }

    kvtest::TempFolder folder_{"kv-mmap"};
    // Bound from folder_, which must stay declared above it: members are initialised in
    // declaration order.
    const std::string& dir_ = folder_.Path();
};

} // namespace

TEST_F(MemMapFileTest, MapsTheWholeFile)
{
    // The explicit length 7 keeps the NUL and def; without it the literal would end at abc.
    const std::string bytes = std::string("abc\0def", 7) + std::string(10000, 'x');
    CMemMapFile file;
    ASSERT_TRUE(file.Open(Make("f.bin", bytes)));
    EXPECT_TRUE(file.IsOpen());
    ASSERT_EQ(file.GetSize(), bytes.size());
    EXPECT_EQ(std::string(file.GetData(), file.GetSize()), bytes);
    EXPECT_EQ(file.GetLastErrno(), 0);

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

    // An empty file exists but has nothing to map; mmap itself rejects a zero length with EINVAL.
    EXPECT_FALSE(file.Open(Make("empty", "")));
    EXPECT_EQ(file.GetLastErrno(), EINVAL);
    EXPECT_FALSE(file.IsOpen());

    EXPECT_FALSE(file.Open(dir_));
    EXPECT_EQ(file.GetLastErrno(), EISDIR);
    EXPECT_EQ(file.GetData(), nullptr);
}
