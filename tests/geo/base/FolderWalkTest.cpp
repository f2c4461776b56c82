/*
 * Runs EnumerateFiles and CollectFilesRecursive on a real folder tree that the fixture builds anew
 * for each test and removes afterwards. EnumerateFiles hands each file to a callback whose result
 * decides whether the walk goes on; CollectFilesRecursive fills a list of full paths. Tests add
 * links, pipes or odd names to the tree where they need them. Expected paths are built from the
 * same root, converted to wide text.
 */
#include "geo/base/FolderWalk.h"

#include "geo/base/TextConvert.h"
#include "platform/files/PathBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A folder tree below the temporary folder, removed with its content:
//   a.gpx, .hidden, sub/b.gpx, sub/deeper/c.gpx, empty/
class FolderTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X in place, so the pattern must be a writable string, and
        // afterwards it holds the real name.
        std::string pattern = (fs::temp_directory_path() / "kv-walk-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // Set only once the folder exists. If mkdtemp fails, the assertion leaves SetUp early and
        // the root stays empty.
        m_root = pattern;
        Write("a.gpx", "aa");
        Write(".hidden", "h");
        // The folders must come before the files in them, since opening an ofstream creates no
        // folders.
        fs::create_directories(m_root + "/sub/deeper");
        fs::create_directories(m_root + "/empty");
        Write("sub/b.gpx", "bbbb");
        Write("sub/deeper/c.gpx", "c");
    }
    void TearDown() override
    {
        std::error_code ignored;
        // An empty root means that nothing was created. Links are removed without being followed,
        // so the loops made by one test do no harm here.
        if (!m_root.empty())
            fs::remove_all(m_root, ignored);
    }

    void Write(const std::string& relative, const std::string& bytes)
    {
        // The stream closes on return, so the file has its full size before a walk looks at it.
        std::ofstream out(m_root + "/" + relative, std::ios::binary);
        out << bytes;
    }
    std::wstring Root() const { return Utf8ToWide(m_root); }
    std::wstring Path(const std::string& relative) const { return Utf8ToWide(m_root + "/" + relative); }

    // A folder lists its entries in no fixed order, so found and expected paths are both sorted
    // before they are compared.
    static std::vector<std::wstring> Sorted(std::vector<std::wstring> paths)
    {
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    std::string m_root;
};

TEST_F(FolderTree, CollectsEveryFileBelowTheFolderWithAndWithoutTrailingSlash)
{
    const std::vector<std::wstring> expected =
        Sorted({Path(".hidden"), Path("a.gpx"), Path("sub/b.gpx"), Path("sub/deeper/c.gpx")});
    std::vector<std::wstring> paths;
    EXPECT_TRUE(CollectFilesRecursive(paths, Root()));
    EXPECT_EQ(Sorted(paths), expected);

    paths.clear();
    // The result must equal the first one exactly, so the slash may not appear doubled in the
    // paths.
    EXPECT_TRUE(CollectFilesRecursive(paths, Root() + L"/"));
    EXPECT_EQ(Sorted(paths), expected);
}

// A name is bytes: one that is no UTF-8 (Latin-1 "é") comes back so that its
// path names the file again.
TEST_F(FolderTree, NameThatIsNoUtf8NamesItsFileAgain)
{
    fs::create_directories(m_root + "/t\xE9");
    Write("t\xE9/tour-\xE9.gpx", "gpx");
    std::vector<std::wstring> paths;
    // PathToWide takes the place of the Path helper here, because that one converts from UTF-8 and
    // this folder name is not valid UTF-8.
    EXPECT_TRUE(CollectFilesRecursive(paths, PathToWide(m_root + "/t\xE9")));
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(WideToPath(paths[0]), m_root + "/t\xE9/tour-\xE9.gpx");
    struct stat info {};
    EXPECT_EQ(::stat(WideToPath(paths[0]).c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 3);
}

TEST_F(FolderTree, CallbackGetsFolderNameAndSizeAndNonRecursiveStaysInTheFolder)
{
    std::vector<std::wstring> seen;
    EXPECT_TRUE(EnumerateFiles(
        [&](const std::wstring& folder, const FileFindData& file) {
            seen.push_back(folder + L"|" + file.name + L"|" + std::to_wstring(file.size));
            EXPECT_GT(file.lastWriteTime, 0);
            return true;
        },
        Root(), false));
    // The sizes are the bytes written by SetUp: "h" is 1 and "aa" is 2. Files below sub must be
    // absent.
    EXPECT_EQ(Sorted(seen), Sorted({Root() + L"|.hidden|1", Root() + L"|a.gpx|2"}));

    seen.clear();
    EXPECT_TRUE(EnumerateFiles(
        [&](const std::wstring& folder, const FileFindData& file) {
            // In a recursive walk the callback receives the folder that directly holds the file,
            // not the folder where the walk began.
            if (file.name == L"c.gpx")
                seen.push_back(folder);
            return true;
        },
        Root(), true));
    EXPECT_EQ(seen, std::vector<std::wstring>{Path("sub/deeper")});
}

TEST_F(FolderTree, CallbackReturningFalseStopsTheWholeWalk)
{
    // Whichever file comes first, in the top folder or a sub-folder, ends the walk.
    int calls = 0;
    EXPECT_FALSE(EnumerateFiles(
        [&](const std::wstring&, const FileFindData&) {
            ++calls;
            return false;
        },
        Root(), true));
    EXPECT_EQ(calls, 1);

    // Stopping inside the deepest folder also ends the walk of the parents.
    calls = 0;
    bool afterStop = false;
    bool stopped = false;
    EXPECT_FALSE(EnumerateFiles(
        [&](const std::wstring&, const FileFindData& file) {
            ++calls;
            // Updated before stopped, so the call that meets c.gpx does not count itself; only a
            // later call would set afterStop.
            afterStop = afterStop || stopped;
            stopped = stopped || file.name == L"c.gpx";
            return file.name != L"c.gpx";
        },
        Root(), true));
    EXPECT_FALSE(afterStop);
}

TEST_F(FolderTree, MissingFolderIsEmptyAndBadArgumentsFail)
{
    int calls = 0;
    const EnumerateFilesCallback count = [&](const std::wstring&, const FileFindData&) {
        ++calls;
        return true;
    };
    // A missing folder counts as a completed walk without files, whereas an empty path or an empty
    // callback is an error.
    EXPECT_TRUE(EnumerateFiles(count, Path("no-such-folder"), true));
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(EnumerateFiles(count, L"", true));
    EXPECT_FALSE(EnumerateFiles(EnumerateFilesCallback(), Root(), true));

    std::vector<std::wstring> paths;
    EXPECT_TRUE(CollectFilesRecursive(paths, Path("no-such-folder")));
    EXPECT_TRUE(paths.empty());
}

TEST_F(FolderTree, LinkToParentFolderDoesNotMakeTheWalkEndless)
{
    // sub/up -> .. and deeper/loop -> the root: followed, either would never end.
    ASSERT_EQ(::symlink("..", (m_root + "/sub/up").c_str()), 0);
    // This link is absolute and the one above relative, so both ways of pointing back up the tree
    // are covered.
    ASSERT_EQ(::symlink(m_root.c_str(), (m_root + "/sub/deeper/loop").c_str()), 0);
    // A link to a file counts as a file; a dangling link is nothing.
    ASSERT_EQ(::symlink((m_root + "/a.gpx").c_str(), (m_root + "/sub/linked.gpx").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (m_root + "/sub/dangling").c_str()), 0);

    std::vector<std::wstring> paths;
    EXPECT_TRUE(CollectFilesRecursive(paths, Root()));
    // The linked file appears under the link's own path, in addition to its target a.gpx.
    EXPECT_EQ(Sorted(paths), Sorted({Path(".hidden"), Path("a.gpx"), Path("sub/b.gpx"),
                                     Path("sub/deeper/c.gpx"), Path("sub/linked.gpx")}));
}

TEST_F(FolderTree, PipesAreNotReportedAsFiles)
{
    // Opening a named pipe for reading would block an import forever.
    ASSERT_EQ(::mkfifo((m_root + "/sub/pipe").c_str(), 0600), 0);
    // The walk starts in sub, right where the pipe lies; its two regular files must still be
    // found.
    std::vector<std::wstring> paths;
    EXPECT_TRUE(CollectFilesRecursive(paths, Path("sub")));
    EXPECT_EQ(Sorted(paths), Sorted({Path("sub/b.gpx"), Path("sub/deeper/c.gpx")}));
}

} // namespace
