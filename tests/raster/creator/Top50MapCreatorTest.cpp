// The map creator: tile geometry, fill, pixel layout of every depth, the
// refusals before anything is written, and maps that fail or stop leaving an
// older map as it was.
#include "raster/creator/Top50MapCreator.h"

#include "raster/format/Top50Sheet.h"
#include "raster/georef/GeoRefWebMercator.h"

#include "support/FileBytes.h"
#include "support/FolderNames.h"
#include "support/TestSupport.h"
#include "support/raster/creator/MemoryImage.h"

#include "platform/files/PathBytes.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <utility>

using namespace kvtest::raster;

namespace {

// The two points differ in both row and column, and RefusalsWriteNothing shows that a pair sharing
// a row is refused. They are not tied to the size of any picture, so maps from 1 x 1 up to 600 x
// 300 can share them.
const GeoRefPoint Corners[] = {{50, 10, 0, 0}, {49, 11, 1000, 1000}};

// A fresh geo-reference for each map (a projection may not outlive the
// thread's PROJ context, so none is kept in a static).
GeoRefWebMercator GeoRef()
{
    return GeoRefWebMercator(Corners, 2, 0, nullptr);
}

// The same seed gives the same picture, since the standard fixes the output of mt19937. At 8 bits
// the values run from 0 to 5 and at 4 bits from 0 to 15, so each index has an entry in the palette
// built below.
MemoryImage Random(int width, int height, int bits, unsigned seed)
{
    MemoryImage image(width, height, bits);
    std::mt19937 rng(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.Set(x, y, bits == 24 ? rng() & 0xFFFFFF : bits == 8 ? rng() % 6 : rng() % 16);
    // The greys rise in steps of 10, so the brightest entry is 50 at 8 bits and 150 at 4 bits. A
    // test that sets an entry to 250 therefore makes it the brightest.
    const unsigned colours = bits == 8 ? 6 : 16;
    if (bits <= 8)
        for (unsigned i = 0; i < colours; ++i)
            image.palette.push_back({static_cast<std::uint8_t>(i * 10), static_cast<std::uint8_t>(i * 10),
                                     static_cast<std::uint8_t>(i * 10), 0});
    return image;
}

// Every pixel of the sheet at the path against the picture.
void ExpectSheetHolds(const std::string& path, const MemoryImage& image)
{
    // A failed ASSERT leaves this helper but not the test that called it, so the caller carries on
    // with its next step.
    Top50Sheet sheet;
    ASSERT_TRUE(sheet.Open(PathToWide(path)));
    const Top50HeaderRecord& r = sheet.GetRecord();
    std::vector<std::uint8_t> tile(r.tileBytes);
    // The number of pixels in a tile, which is also the size of one colour plane at 24 bits. For a
    // tile of 256 x 200 it is 51200.
    const std::size_t block = static_cast<std::size_t>(r.tileWidth) * static_cast<std::size_t>(r.tileHeight);
    for (std::uint32_t row = 0; row < r.tilesDown; ++row) {
        for (std::uint32_t column = 0; column < r.tilesAcross; ++column) {
            ASSERT_EQ(sheet.ReadTile(tile.data(), tile.size(), static_cast<int>(column), static_cast<int>(row)),
                      tile.size());
            for (int ty = 0; ty < r.tileHeight; ++ty) {
                for (int tx = 0; tx < r.tileWidth; ++tx) {
                    const int x = static_cast<int>(column) * r.tileWidth + tx;
                    const int y = static_cast<int>(row) * r.tileHeight + ty;
                    // The last column and row of tiles can reach beyond the picture. At 300 pixels
                    // wide, two tiles of 256 cover columns 0 to 511, and 300 to 511 are fill with
                    // no picture pixel to compare.
                    if (x >= image.GetWidth() || y >= image.GetHeight())
                        continue;
                    const std::size_t i = static_cast<std::size_t>(ty) * static_cast<std::size_t>(r.tileWidth)
                        + static_cast<std::size_t>(tx);
                    std::uint32_t v;
                    // At 24 bits a tile is three planes, lowest byte first: pixel 0 of a 256 x 200
                    // tile is at bytes 0, 51200 and 102400. At 4 bits two pixels share a byte, the
                    // even one in the low half, so pixel 5 is the high half of byte 2. The pixel
                    // number runs on over the whole tile, not anew for each row.
                    if (r.bitsPerPixel == 24)
                        v = std::uint32_t{tile[2 * block + i]} << 16 | std::uint32_t{tile[block + i]} << 8 | tile[i];
                    else if (r.bitsPerPixel == 8)
                        v = tile[i];
                    else
                        v = (i & 1) ? tile[i / 2] >> 4 : tile[i / 2] & 0x0F;
                    ASSERT_EQ(v, image.Get(x, y)) << x << "," << y;
                }
            }
        }
    }
}

} // namespace

TEST(Top50MapCreatorTest, TileGeometryAndFill)
{
    const GeoRefWebMercator geoRef = GeoRef();
    kvtest::TempFolder folder("kv-creator");
    // 300 pixels need two tiles of 256, while a height of 200 fits in one, and the tile is then
    // cut to that height. This gives the 2 x 1 tiles of 256 x 200 expected below.
    MemoryImage image = Random(300, 200, 8, 1);
    // The fill is the brightest palette entry, and the first one wins a tie. With 3 and 4 equally
    // bright, a search that let later entries win would fill with 4 and fail the loop below.
    image.palette[3] = {250, 250, 250, 0};  // the brightest entry
    image.palette[4] = {250, 250, 250, 0};  // as bright, but later
    Top50MapCreator creator;
    ASSERT_TRUE(creator.Create(PathToWide(folder.Path("m")), &image, &geoRef, false, nullptr, nullptr))
        << creator.GetError();
    const Top50HeaderRecord& r = creator.GetHeader();
    EXPECT_EQ(r.tileWidth, 256);
    EXPECT_EQ(r.tileHeight, 200);
    EXPECT_EQ(r.tilesAcross, 2u);
    EXPECT_EQ(r.tilesDown, 1u);
    EXPECT_EQ(r.width, 300);
    ExpectSheetHolds(folder.Path("m.mph"), image);
    Top50Sheet sheet;
    ASSERT_TRUE(sheet.Open(PathToWide(folder.Path("m.mph"))));
    std::vector<std::uint8_t> tile(r.tileBytes);
    // Column 1 holds picture columns 256 to 299, which are its first 44. From x = 44 on, each byte
    // must be the fill index 3.
    ASSERT_EQ(sheet.ReadTile(tile.data(), tile.size(), 1, 0), tile.size());
    for (int y = 0; y < 200; ++y)
        for (int x = 44; x < 256; ++x)
            ASSERT_EQ(tile[static_cast<std::size_t>(y * 256 + x)], 3) << x << "," << y;

    struct Size {
        int bits;
        std::uint32_t bytes;
    };
    // A picture smaller than a tile gets a tile of its own size: 100 x 80 is 8000 pixels, so 8000
    // bytes at 8 bits, three times that at 24 and half at 4. The same creator writes over the same
    // map each time, so the header it reports must be that of the latest call.
    for (const Size& s : {Size{8, 8000}, Size{24, 24000}, Size{4, 4000}}) {
        MemoryImage small = Random(100, 80, s.bits, 2);
        ASSERT_TRUE(creator.Create(PathToWide(folder.Path("s")), &small, &geoRef, false, nullptr, nullptr));
        EXPECT_EQ(creator.GetHeader().tileBytes, s.bytes) << s.bits;
        ExpectSheetHolds(folder.Path("s.mph"), small);
    }
}

TEST(Top50MapCreatorTest, EveryDepthAndSourceKeepsEveryPixel)
{
    const GeoRefWebMercator geoRef = GeoRef();
    struct Case {
        int width, height, bits;
        bool subImages;
    };
    // The sizes sit where tile arithmetic breaks: 257 and 513 are one pixel more than one and two
    // tiles of 256, 301 is odd, so 4-bit rows end in half a byte, and 1 x 1 is the smallest
    // picture there is.
    for (const Case& c : {Case{301, 7, 4, false}, Case{301, 7, 4, true}, Case{257, 260, 8, true},
                          Case{33, 300, 24, false}, Case{1, 1, 4, false}, Case{513, 3, 24, true}}) {
        // The checks fail inside ExpectSheetHolds, which doesn't know the case, so the trace adds
        // its size and depth to the message.
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.bits));
        kvtest::TempFolder folder("kv-creator");
        MemoryImage image = Random(c.width, c.height, c.bits, 3);
        image.subImages = c.subImages;
        Top50MapCreator creator;
        ASSERT_TRUE(creator.Create(PathToWide(folder.Path("m")), &image, &geoRef, false, nullptr, nullptr));
        ExpectSheetHolds(folder.Path("m.mph"), image);
    }
}

TEST(Top50MapCreatorTest, RefusalsWriteNothing)
{
    const GeoRefWebMercator geoRef = GeoRef();
    kvtest::TempFolder folder("kv-creator");
    const std::wstring path = PathToWide(folder.Path("m"));
    Top50MapCreator creator;
    // These pictures have no palette either, yet the error is the colour depth, so that is what
    // gets reported.
    for (int bits : {1, 16, 32}) {
        MemoryImage image(10, 10, bits);
        EXPECT_FALSE(creator.Create(path, &image, &geoRef, false, nullptr, nullptr));
        EXPECT_EQ(creator.GetError(), MapCreatorBadColourDepth) << bits;
    }
    MemoryImage many = Random(10, 10, 8, 4);
    // One entry more than the 256 that an 8-bit pixel can tell apart. The palette stays this long
    // for the next calls, which shows which error is reported first.
    many.palette.resize(257);
    EXPECT_FALSE(creator.Create(path, &many, &geoRef, false, nullptr, nullptr));
    EXPECT_EQ(creator.GetError(), MapCreatorBadPaletteSize);
    // The picture still has 257 entries, but the empty path is reported, not the palette.
    EXPECT_FALSE(creator.Create(L"", &many, &geoRef, false, nullptr, nullptr));
    EXPECT_EQ(creator.GetError(), MapCreatorBadParameter);
    MemoryImage empty(0, 10, 8);
    EXPECT_FALSE(creator.Create(path, &empty, &geoRef, false, nullptr, nullptr));
    EXPECT_EQ(creator.GetError(), MapCreatorBadImageSize);
    // Both points lie on pixel row 0, so they give no vertical scale. The palette is still too
    // long here as well, and the geo-reference is the error reported.
    const GeoRefPoint row[] = {{50, 10, 0, 0}, {49, 11, 100, 0}};
    const GeoRefWebMercator bad(row, 2, 0, nullptr);
    EXPECT_FALSE(creator.Create(path, &many, &bad, false, nullptr, nullptr));
    EXPECT_EQ(creator.GetError(), MapCreatorBadGeoReference);
    // One look after the refusals is enough, as a file left by any of them would still be there.
    // It must come before the next call, which succeeds and writes a map.
    EXPECT_TRUE(kvtest::FolderNames(folder.Path()).empty());

    // Exactly 256 entries are accepted, so the limit lies between 256 and 257.
    many.palette.resize(256);
    EXPECT_TRUE(creator.Create(path, &many, &geoRef, false, nullptr, nullptr));
    EXPECT_STREQ(GetMapCreatorErrorText(5), L"Invalid image palette size.");
    EXPECT_STREQ(GetMapCreatorErrorText(8), L"Process stopped by user request.");
    EXPECT_EQ(GetMapCreatorErrorText(9), nullptr);
}

TEST(Top50MapCreatorTest, PathFormsTitlesAndHeaderOnly)
{
    const GeoRefWebMercator geoRef = GeoRef();
    kvtest::TempFolder folder("kv-creator");
    MemoryImage image = Random(40, 30, 8, 5);
    // Longer than the header's name can hold. The check below expects the first 255 characters
    // followed by a terminating zero, without which the conversion to a string would read on.
    image.title = std::string(300, 'T');
    Top50MapCreator creator;
    std::string header, tiles;
    // A bare path, the header's name and the tile file's name in capitals must lead to the same
    // pair with small-letter extensions. A form taken literally would show up as an extra name in
    // the folder.
    for (const char* form : {"m", "m.mph", "m.MPR"}) {
        ASSERT_TRUE(creator.Create(PathToWide(folder.Path(form)), &image, &geoRef, false, nullptr, nullptr)) << form;
        EXPECT_EQ(kvtest::FolderNames(folder.Path()), (std::set<std::string>{"m.mph", "m.mpr"})) << form;
        // The first form supplies the bytes that the later ones must repeat. This also demands
        // that a map depends on its input alone: anything that varies between runs, such as a time
        // stamp, would fail here.
        if (header.empty()) {
            header = kvtest::ReadFileBytes(folder.Path("m.mph"));
            tiles = kvtest::ReadFileBytes(folder.Path("m.mpr"));
        }
        EXPECT_EQ(kvtest::ReadFileBytes(folder.Path("m.mph")), header);
        EXPECT_EQ(kvtest::ReadFileBytes(folder.Path("m.mpr")), tiles);
    }
    EXPECT_EQ(std::string(creator.GetHeader().name), std::string(255, 'T'));

    // Header only: no tile file, no call back.
    int calls = 0;
    // The counter comes in through the context pointer, since the lambda captures nothing.
    auto count = [](unsigned, unsigned, void* context) {
        ++*static_cast<int*>(context);
        return true;
    };
    ASSERT_TRUE(creator.Create(PathToWide(folder.Path("h")), &image, &geoRef, true, count, &calls));
    EXPECT_EQ(calls, 0);
    // The missing name is the point: there is an h.mph but no h.mpr.
    EXPECT_EQ(kvtest::FolderNames(folder.Path()), (std::set<std::string>{"h.mph", "m.mph", "m.mpr"}));
}

namespace {

// Removes, before the last tile, the temporary file that would replace the
// file whose name starts with prefix, so that it cannot be put in place.
struct Saboteur {
    std::string folder;
    // Ends in a dot, as in "m.mph.", so that it fits the temporary file's longer name but not the
    // finished "m.mph".
    std::string prefix;
};

bool RemoveTemporary(unsigned index, unsigned count, void* context)
{
    const auto* s = static_cast<const Saboteur*>(context);
    // The index starts at 0, so the last of 6 tiles is index 5. Waiting for it lets the new map be
    // almost complete before its file disappears.
    if (index + 1 != count)
        return true;
    if (DIR* dir = ::opendir(s->folder.c_str())) {
        while (const dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            if (name.size() > s->prefix.size() && name.compare(0, s->prefix.size(), s->prefix) == 0)
                std::remove((s->folder + "/" + name).c_str());
        }
        ::closedir(dir);
    }
    // True lets the creator carry on, so that the failure comes from putting the file in place and
    // not from a stop, which has its own error.
    return true;
}

} // namespace

TEST(Top50MapCreatorTest, AFileThatCannotBePutInPlaceLeavesTheOldPair)
{
    const GeoRefWebMercator geoRef = GeoRef();
    // Each round removes one of the two temporary files and expects the error of that file, which
    // covers a failure on either side of the pair.
    for (const auto& [temporary, error] : {std::pair{"m.mph.", MapCreatorHeaderWriteFailed},
                                           std::pair{"m.mpr.", MapCreatorTileWriteFailed}}) {
        kvtest::TempFolder folder("kv-creator");
        const std::wstring path = PathToWide(folder.Path("m"));
        MemoryImage old = Random(600, 300, 8, 6);
        Top50MapCreator creator;
        ASSERT_TRUE(creator.Create(path, &old, &geoRef, false, nullptr, nullptr));
        const std::string header = kvtest::ReadFileBytes(folder.Path("m.mph"));
        const std::string tiles = kvtest::ReadFileBytes(folder.Path("m.mpr"));
        // The same size as the old map but other pixels, so tiles that slipped through would
        // change the bytes compared below.
        MemoryImage fresh = Random(600, 300, 8, 7);
        Saboteur saboteur{folder.Path(), temporary};
        EXPECT_FALSE(creator.Create(path, &fresh, &geoRef, false, RemoveTemporary, &saboteur)) << temporary;
        EXPECT_EQ(creator.GetError(), error) << temporary;
        EXPECT_EQ(kvtest::ReadFileBytes(folder.Path("m.mph")), header) << temporary;
        EXPECT_EQ(kvtest::ReadFileBytes(folder.Path("m.mpr")), tiles) << temporary;
        // The temporary file that was not removed must be gone too, or the folder would hold a
        // third name.
        EXPECT_EQ(kvtest::FolderNames(folder.Path()), (std::set<std::string>{"m.mph", "m.mpr"})) << temporary;
    }
}

TEST(Top50MapCreatorTest, NewFilesTakeTheUmaskAndReplacedOnesKeepTheirMode)
{
    const GeoRefWebMercator geoRef = GeoRef();
    kvtest::TempFolder folder("kv-creator");
    const std::wstring path = PathToWide(folder.Path("m"));
    MemoryImage image = Random(300, 200, 8, 3);
    // Gives -1 for a file that is missing, which no expected mode can equal, so a missing file
    // fails the check as a wrong mode does.
    const auto mode = [&](const char* name) {
        struct stat info {};
        return ::stat(folder.Path(name).c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
    };
    // The umask belongs to the whole process, so it is put back before the first assertion, which
    // could leave the test early. Files asked for with 0666 come out as 0600 under 077.
    const mode_t before = ::umask(077);
    Top50MapCreator creator;
    const bool made = creator.Create(path, &image, &geoRef, false, nullptr, nullptr);
    ::umask(before);
    ASSERT_TRUE(made);
    EXPECT_EQ(mode("m.mph"), 0600);
    EXPECT_EQ(mode("m.mpr"), 0600);

    // The two modes differ from each other and from 0600, so a mode that is reset, or taken from
    // the other file of the pair, shows up.
    ASSERT_EQ(::chmod(folder.Path("m.mph").c_str(), 0640), 0);
    ASSERT_EQ(::chmod(folder.Path("m.mpr").c_str(), 0604), 0);
    ASSERT_TRUE(creator.Create(path, &image, &geoRef, false, nullptr, nullptr));
    EXPECT_EQ(mode("m.mph"), 0640);
    EXPECT_EQ(mode("m.mpr"), 0604);
}

TEST(Top50MapCreatorTest, LinkedMapFilesStayLinksAndTheirFilesAreReplaced)
{
    // A folder of maps that links to maps kept elsewhere: a new map over a
    // linked one writes the files linked to (a relative and an absolute
    // link), never a file in the link's place.
    const GeoRefWebMercator geoRef = GeoRef();
    kvtest::TempFolder folder("kv-creator");
    kvtest::TempFolder store("kv-creator-store");
    Top50MapCreator creator;
    MemoryImage old = Random(300, 200, 8, 4);
    ASSERT_TRUE(creator.Create(PathToWide(store.Path("m")), &old, &geoRef, false, nullptr, nullptr));
    ASSERT_EQ(::mkdir(folder.Path("inner").c_str(), 0755), 0);
    // The header is reached over two links: m.mph leads to inner/m.mph and that one to the store.
    // Following a single link would replace inner/m.mph by a plain file.
    ASSERT_EQ(::symlink(store.Path("m.mph").c_str(), folder.Path("inner/m.mph").c_str()), 0);
    // A relative target counts from the folder that holds the link, not from the working folder of
    // the test.
    ASSERT_EQ(::symlink("inner/m.mph", folder.Path("m.mph").c_str()), 0);
    ASSERT_EQ(::symlink(store.Path("m.mpr").c_str(), folder.Path("m.mpr").c_str()), 0);
    const std::string oldTiles = kvtest::ReadFileBytes(store.Path("m.mpr"));

    MemoryImage fresh = Random(300, 200, 8, 5);
    ASSERT_TRUE(creator.Create(PathToWide(folder.Path("m")), &fresh, &geoRef, false, nullptr, nullptr));
    for (const char* name : {"m.mph", "m.mpr", "inner/m.mph"}) {
        struct stat info {};
        // lstat looks at the link itself, where stat would follow it and report the plain file
        // behind it.
        ASSERT_EQ(::lstat(folder.Path(name).c_str(), &info), 0) << name;
        EXPECT_TRUE(S_ISLNK(info.st_mode)) << name;
    }
    // (Compared whole, not printed: the files are binary.)
    EXPECT_TRUE(kvtest::ReadFileBytes(store.Path("m.mpr")) != oldTiles);
    // The same picture written without links gives the bytes to expect, so the files in the store
    // must be the complete new map and not just something changed.
    kvtest::TempFolder direct("kv-creator");
    ASSERT_TRUE(creator.Create(PathToWide(direct.Path("m")), &fresh, &geoRef, false, nullptr, nullptr));
    EXPECT_TRUE(kvtest::ReadFileBytes(store.Path("m.mph")) == kvtest::ReadFileBytes(direct.Path("m.mph")));
    EXPECT_TRUE(kvtest::ReadFileBytes(store.Path("m.mpr")) == kvtest::ReadFileBytes(direct.Path("m.mpr")));
    EXPECT_EQ(kvtest::FolderNames(folder.Path()), (std::set<std::string>{"inner", "m.mph", "m.mpr"}));
    EXPECT_EQ(kvtest::FolderNames(folder.Path("inner")), (std::set<std::string>{"m.mph"}));
    EXPECT_EQ(kvtest::FolderNames(store.Path()), (std::set<std::string>{"m.mph", "m.mpr"}));
}

TEST(Top50MapCreatorTest, StoppedMapLeavesTheOlderOneAsItWas)
{
    const GeoRefWebMercator geoRef = GeoRef();
    kvtest::TempFolder folder("kv-creator");
    const std::wstring path = PathToWide(folder.Path("m"));
    MemoryImage old = Random(600, 300, 8, 6);
    Top50MapCreator creator;
    ASSERT_TRUE(creator.Create(path, &old, &geoRef, false, nullptr, nullptr));
    const std::string header = kvtest::ReadFileBytes(folder.Path("m.mph"));
    const std::string tiles = kvtest::ReadFileBytes(folder.Path("m.mpr"));

    MemoryImage fresh = Random(600, 300, 8, 7);
    std::vector<unsigned> seen;
    auto stopAfterFirst = [](unsigned index, unsigned count, void* context) {
        // Packs both numbers into one: tile 0 of 6 gives 0 * 100 + 6 = 6. A list with that single
        // value also shows that no call follows the one that returned false.
        static_cast<std::vector<unsigned>*>(context)->push_back(index * 100 + count);
        return false;
    };
    EXPECT_FALSE(creator.Create(path, &fresh, &geoRef, false, stopAfterFirst, &seen));
    EXPECT_EQ(creator.GetError(), MapCreatorStopped);
    EXPECT_EQ(seen, std::vector<unsigned>{6});  // tile 0 of 6
    EXPECT_EQ(kvtest::ReadFileBytes(folder.Path("m.mph")), header);
    EXPECT_EQ(kvtest::ReadFileBytes(folder.Path("m.mpr")), tiles);
    EXPECT_EQ(kvtest::FolderNames(folder.Path()), (std::set<std::string>{"m.mph", "m.mpr"}));

    // A folder that takes no files: code 6 before any tile, nothing left.
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0500), 0);
    // Root may write whatever the mode says, so the folder can't be made to refuse files and this
    // part is passed over.
    const bool root = ::access(folder.Path().c_str(), W_OK) == 0;
    if (!root) {
        EXPECT_FALSE(creator.Create(PathToWide(folder.Path("n")), &fresh, &geoRef, false, nullptr, nullptr));
        EXPECT_EQ(creator.GetError(), MapCreatorHeaderWriteFailed);
    }
    ::chmod(folder.Path().c_str(), 0700);
    EXPECT_EQ(kvtest::FolderNames(folder.Path()), (std::set<std::string>{"m.mph", "m.mpr"}));
}
