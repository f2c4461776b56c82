#include "platform/core/AtomicFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

namespace {

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kv-atomic-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::size_t CountFiles() const
    {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir_), {}));
    }

    std::string dir_;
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
