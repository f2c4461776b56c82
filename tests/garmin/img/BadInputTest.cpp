// Broken maps: every truncation of a test map and many seeded random byte
// changes open in both readers, and every tile, level, subdivision, label,
// object and road is read, with no sanitizer report and no contradicting
// answer.
#include "garmin/img/GarminImgFileComplete.h"
#include "garmin/img/GarminImgFileTiled.h"

#include "support/TestSupport.h"
#include "support/garmin/img/ImgFixtures.h"
#include "support/garmin/img/ImgWalk.h"

#include "platform/files/PathBytes.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>

using namespace kvtest::garmin;

namespace {

// Opens the file with both readers and walks all they hand out.
void OpenAndWalk(const std::wstring& path, WalkCounts& total)
{
    GarminImgFileComplete complete;
    GarminImgFileTiled tiled;
    const bool a = complete.Open(path);
    const bool b = tiled.Open(path);
    EXPECT_EQ(a, b);
    if (a) {
        const WalkCounts c = WalkImage(complete);
        const WalkCounts t = WalkImage(tiled);
        EXPECT_EQ(c.tiles, t.tiles);
        EXPECT_EQ(c.labels, t.labels);
        EXPECT_EQ(c.objects, t.objects);
        EXPECT_EQ(c.roads, t.roads);
        EXPECT_EQ(c.faults + t.faults, 0u);
        total.tiles += c.tiles;
        total.labels += c.labels;
        total.objects += c.objects;
        total.roads += c.roads;
    }
}

} // namespace

TEST(BadInputTest, EveryTruncationOfTheSixBitMap)
{
    const std::string town = FixtureBytes("town6.img");
    ASSERT_EQ(town.size(), 7680u);
    kvtest::TempFolder folder("kv-bad");
    const std::string path = folder.Write("cut.img", town);
    const std::wstring wide = PathToWide(path);
    WalkCounts total;
    // From the whole map down to nothing, one byte at a time.
    for (std::size_t length = town.size() + 1; length-- > 0;) {
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(length)), 0);
        OpenAndWalk(wide, total);
        if (::testing::Test::HasFailure())
            break;
    }
    // The whole map at least was read.
    EXPECT_GT(total.tiles, 0u);
    EXPECT_GT(total.labels, 0u);
    EXPECT_GT(total.objects, 0u);
    EXPECT_GT(total.roads, 0u);
}

TEST(BadInputTest, SeededRandomByteChanges)
{
    const std::string town = FixtureBytes("town6.img");
    kvtest::TempFolder folder("kv-bad");
    const std::string path = folder.Write("mut.img", town);
    const std::wstring wide = PathToWide(path);
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    std::mt19937 random(20261212);
    // Changes land anywhere, but mostly in the header, the directory and the
    // subfile headers, where they reach the most decisions.
    std::uniform_int_distribution<std::size_t> anywhere(0, town.size() - 1);
    std::uniform_int_distribution<std::size_t> head(0, 4095);
    std::uniform_int_distribution<int> count(1, 6);
    std::uniform_int_distribution<int> byte(0, 255);
    WalkCounts total;
    for (int round = 0; round < 10000; ++round) {
        std::vector<std::size_t> changed;
        const int n = count(random);
        for (int i = 0; i < n; ++i) {
            std::size_t at = (i % 2 == 0) ? anywhere(random) : head(random);
            if (at < 4096 && i % 3 == 2)
                at = 4096 + at % (town.size() - 4096);  // the subfiles
            const char value = static_cast<char>(byte(random));
            ASSERT_EQ(::pwrite(fd, &value, 1, static_cast<off_t>(at)), 1);
            changed.push_back(at);
        }
        OpenAndWalk(wide, total);
        for (std::size_t at : changed)
            ASSERT_EQ(::pwrite(fd, &town[at], 1, static_cast<off_t>(at)), 1);
        if (::testing::Test::HasFailure())
            break;
    }
    ::close(fd);
    EXPECT_GT(total.tiles, 5000u);
}
