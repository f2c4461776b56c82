// Putting a new header and tile file in place as a pair: on a failure part
// way both old files stay as they were, also where the file system refuses
// hard links.
#include "raster/creator/Top50TileFile.h"

#include "support/FileBytes.h"
#include "support/FolderNames.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

// A file system without hard links (FAT, exFAT, some network shares).
int RefuseLink(const char*, const char*)
{
    // link() on Linux reports EPERM where the file system has no hard links, so ReplaceSheetPair
    // meets the same errno as on such a disk.
    errno = EPERM;
    return -1;
}

// A rename that fails for names ending in ".mpr" (the tile file).
int RenameAllButTiles(const char* from, const char* to)
{
    const std::string target(to);
    // The length is tested first: for a shorter name size() - 4 would wrap around and compare
    // would throw std::out_of_range.
    if (target.size() >= 4 && target.compare(target.size() - 4, 4, ".mpr") == 0) {
        errno = EIO;
        return -1;
    }
    // Other targets are really renamed, so the failure hits the tile file alone.
    return std::rename(from, to);
}

bool Write(TempTileFile& file, const std::string& bytes)
{
    return file.Fd() >= 0 && WriteAllBytes(file.Fd(), bytes.data(), bytes.size());
}

TEST(Top50TileFileTest, APairIsReplacedWholeOrNotAtAll)
{
    // links and tilesRename say which calls work, oldPair whether there is a pair to keep.
    const struct {
        const char* name;
        bool links;
        bool tilesRename;
        bool oldPair;
        SheetPairResult result;
    } cases[] = {
        {"no links, tiles fail", false, false, true, SheetPairResult::TilesFailed},
        {"links, tiles fail", true, false, true, SheetPairResult::TilesFailed},
        {"no links, success", false, true, true, SheetPairResult::Replaced},
        {"links, success", true, true, true, SheetPairResult::Replaced},
        {"no links, no old pair, tiles fail", false, false, false, SheetPairResult::TilesFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::TempFolder folder("kv-tilefile");
        const std::string header = folder.Path("m.mph");
        const std::string tiles = folder.Path("m.mpr");
        if (c.oldPair) {
            folder.Write("m.mph", "old header");
            folder.Write("m.mpr", "old tiles");
            // The mode is compared again at the end, for a kept header and for a new one: a
            // replacement must carry over the old header's permissions.
            ASSERT_EQ(::chmod(header.c_str(), 0640), 0);
        }
        {
            // The block ends the lives of both temporary files before the folder is listed, so
            // whatever their destructors do is done by then.
            TempTileFile newHeader(header);
            TempTileFile newTiles(tiles);
            ASSERT_TRUE(Write(newHeader, "new header"));
            ASSERT_TRUE(Write(newTiles, "new tiles"));
            // Only the call that a case wants to fail is exchanged; the other keeps its default.
            SheetPairCalls calls;
            if (!c.links)
                calls.link = &RefuseLink;
            if (!c.tilesRename)
                calls.rename = &RenameAllButTiles;
            EXPECT_EQ(ReplaceSheetPair(newHeader, newTiles, calls), c.result);
        }
        const bool replaced = c.result == SheetPairResult::Replaced;
        if (replaced || c.oldPair) {
            // Comparing the whole set of names also catches a backup or temporary file left
            // behind, after success as well as after failure.
            EXPECT_EQ(kvtest::FolderNames(folder.Path()), (std::set<std::string>{"m.mph", "m.mpr"}));
            EXPECT_EQ(kvtest::ReadFileBytes(header), replaced ? "new header" : "old header");
            EXPECT_EQ(kvtest::ReadFileBytes(tiles), replaced ? "new tiles" : "old tiles");
            struct stat info {};
            ASSERT_EQ(::stat(header.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0640u);
        } else {
            // With no old pair to go back to, a failure must leave nothing, not even a new header
            // without its tiles.
            EXPECT_TRUE(kvtest::FolderNames(folder.Path()).empty());
        }
    }
}

} // namespace
