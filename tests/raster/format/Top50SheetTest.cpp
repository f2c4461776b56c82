// Open sheets, their tiles, the tile cache and the folder scan, on the
// fixture sheets and on hostile copies of them.
#include "raster/format/Top50Cache.h"
#include "raster/format/Top50Lzw.h"
#include "raster/format/Top50MapPath.h"
#include "raster/format/Top50Scan.h"
#include "raster/format/Top50Sheet.h"
#include "raster/format/Top50SheetInfo.h"

#include "support/raster/format/SheetFixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <vector>

using namespace kvtest::raster;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The picture file holds decoded tiles one after another, 128 bytes each (16 by 8 pixels, one byte
// per pixel), ordered by row * 3 + column. Tile 4, column 1 of row 1, is bytes 512 to 639. The
// index is not checked against the file's size, so callers must stay within 0 to 5.
Bytes FixtureTile(int index)
{
    const std::string all = SheetFixtureBytes("map8.pixels");
    return Bytes(all.begin() + index * 128, all.begin() + (index + 1) * 128);
}

std::wstring Wide(const std::string& path)
{
    return PathToWide(path);
}

// Overwrites bytes in place: without O_TRUNC or O_CREAT the rest of the file stays as it was and
// the file must already exist. A failed ASSERT here only returns from this helper; the calling
// test is marked failed but runs on.
void WriteAt(const std::string& path, std::uint64_t offset, const void* data, std::size_t length)
{
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, data, length, static_cast<off_t>(offset)), static_cast<ssize_t>(length));
    ::close(fd);
}

} // namespace

TEST(Top50SheetTest, TilesOfBothByteOrdersMatchThePictures)
{
    // Also with the header read and written back by us: the tile index keeps
    // being read in the sheet's byte order, and the sheet keeps its identity.
    for (const bool rewritten : {false, true})
    for (const char* name : {"map8", "map8mm"}) {
        SCOPED_TRACE(std::string(name) + (rewritten ? ", header rewritten" : ""));
        kvtest::TempFolder folder("kv-raster");
        const std::string header = CopySheet(folder, name, "s");
        if (rewritten) {
            Top50HeaderRecord record;
            ASSERT_TRUE(ReadTop50HeaderFile(record, Wide(header)));
            ASSERT_TRUE(WriteTop50HeaderFile(record, Wide(header)));
        }
        Top50Sheet sheet;
        ASSERT_TRUE(sheet.Open(Wide(header)));
        EXPECT_EQ(sheet.GetIdentity(), FixtureRecordCrc(name));
        // A null buffer of size 0 asks for the decoded size, so callers can learn how much room a
        // tile needs before reading it.
        EXPECT_EQ(sheet.ReadTile(nullptr, 0, 0, 0), 128u);
        for (int i = 0; i < 6; ++i) {
            // The 0xEE fill makes any byte the decoder leaves unwritten show up in the comparison
            // with the picture.
            Bytes out(128, 0xEE);
            const std::size_t n = sheet.ReadTile(out.data(), out.size(), i % 3, i / 3);
            if (i == 2) {
                EXPECT_EQ(n, 0u);  // absent
                continue;
            }
            EXPECT_EQ(n, 128u) << i;
            EXPECT_EQ(out, FixtureTile(i)) << i;
        }
        // Stored sizes: the 30-byte tile decodes but is no present tile.
        EXPECT_TRUE(sheet.IsTilePresent(0, 0));
        // Three different reasons for a "no": (2, 0) is the absent tile, (0, 1) is stored in only
        // 30 bytes although ReadTile decodes it, and column 3 lies outside the three columns.
        EXPECT_FALSE(sheet.IsTilePresent(2, 0));
        EXPECT_FALSE(sheet.IsTilePresent(0, 1));
        EXPECT_FALSE(sheet.IsTilePresent(3, 0));
        // Pixels are divided by the tile size of 16 by 8: (31, 15) falls in tile (1, 1), (47, 15)
        // in tile (2, 1) and (48, 15) in column 3, just outside the grid.
        EXPECT_TRUE(sheet.IsTilePresentAtPixel(31, 15));
        EXPECT_FALSE(sheet.IsTilePresentAtPixel(47, 15));  // 11 bytes
        EXPECT_FALSE(sheet.IsTilePresentAtPixel(48, 15));
        EXPECT_EQ(sheet.ReadTile(nullptr, 0, -1, 0), 0u);
        EXPECT_EQ(sheet.ReadTile(nullptr, 0, 0, 2), 0u);
    }
}

TEST(Top50SheetTest, OurCoderWritesTheScriptsTileStreams)
{
    // The fixture's coder is written apart from ours: equal streams.
    kvtest::TempFolder folder("kv-raster");
    const std::string tiles = SheetFixtureBytes("map8.mpr");
    // The tile file starts with 8 bytes per tile, an offset word and then a length word, so
    // entry(3, 1) reads byte 28. The copy takes the words in the host's byte order, which has to
    // be that of map8 for the numbers to make sense.
    auto entry = [&](int i, int word) {
        std::uint32_t v;
        std::memcpy(&v, tiles.data() + 8 * i + 4 * word, 4);
        return v;
    };
    // One state serves all three tiles in turn, so anything left over from an earlier tile would
    // spoil the next stream.
    auto encoder = std::make_unique<Top50LzwEncoderState>();
    // Tile 1 is stored raw and tile 2 is absent, so neither has a coded stream to compare with.
    for (int i : {0, 3, 5}) {
        const Bytes pixels = FixtureTile(i);
        Bytes ours(256);
        const std::size_t n = Top50LzwEncode(*encoder, ours.data(), ours.size(), pixels.data(), pixels.size());
        // The lengths must agree before the bytes are compared, since n then bounds the memcmp on
        // both sides.
        ASSERT_EQ(n, entry(i, 1)) << i;
        EXPECT_EQ(std::memcmp(ours.data(), tiles.data() + entry(i, 0), n), 0) << i;
    }
    EXPECT_EQ(entry(3, 1), 30u);
}

TEST(Top50SheetTest, OpenTakesTheLastCharacterOfEitherExtension)
{
    kvtest::TempFolder folder("kv-raster");
    // On disk the names end in a lower-case h and r, while the calls below ask for H and R. On a
    // case-sensitive file system neither requested name exists as written, so Open has to try the
    // other letter.
    CopySheet(folder, "map8", "MAP", ".MPh", ".MPr");
    Top50Sheet sheet;
    EXPECT_TRUE(sheet.Open(Wide(folder.Path("MAP.MPH"))));
    EXPECT_TRUE(sheet.Open(Wide(folder.Path("MAP.MPR"))));
    // The path stays as the caller gave it, not as the file is spelled on disk.
    EXPECT_EQ(sheet.GetPath(), Wide(folder.Path("MAP.MPR")));
    EXPECT_FALSE(sheet.Open(Wide(folder.Path("MAP.TXT"))));
    EXPECT_FALSE(sheet.Open(L".mph"));
    // The sheet was open before the two refused calls. A failed Open therefore leaves it closed
    // with identity 0 instead of keeping the earlier sheet.
    EXPECT_FALSE(sheet.IsOpen());
    EXPECT_EQ(sheet.GetIdentity(), 0u);
}

// A pair named all in upper case, as copied from some media, opens from
// either name and is found by the folder scan; the lower-case letter is
// still taken first where both files exist.
TEST(Top50SheetTest, UpperCasePairOpens)
{
    kvtest::TempFolder folder("kv-raster");
    ASSERT_EQ(::mkdir(folder.Path("up").c_str(), 0700), 0);
    CopySheet(folder, "map8", "up/MAP", ".MPH", ".MPR");
    Top50Sheet sheet;
    EXPECT_TRUE(sheet.Open(Wide(folder.Path("up/MAP.MPH"))));
    EXPECT_NE(sheet.GetIdentity(), 0u);
    std::vector<std::uint8_t> tile(sheet.GetRecord().tileBytes);
    EXPECT_EQ(sheet.ReadTile(tile.data(), tile.size(), 0, 0), tile.size());
    EXPECT_TRUE(sheet.Open(Wide(folder.Path("up/MAP.MPR"))));
    // The scan returns how many sheets the callback accepted, so a result of 1 means the pair was
    // found, opened and handed over.
    EXPECT_EQ(ScanTop50Folder(Wide(folder.Path("up")), 0, 64,
                              [](std::unique_ptr<Top50Sheet>& found, std::size_t) { return found && found->IsOpen(); }),
              1u);

    // Beside both a lower- and an upper-case tile file, the lower-case one.
    CopySheet(folder, "map8", "both", ".MPH", ".MPR");
    CopySheet(folder, "map8", "both", ".MPh", ".MPr");
    const std::string upperTiles = folder.Path("both.MPR");
    // Emptying the upper-case tile file tells the two apart: a tile file too short for its index
    // fails the open, so the success below can only come from both.MPr.
    const int fd = ::open(upperTiles.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_TRUE(sheet.Open(Wide(folder.Path("both.MPH"))));
    // A lower-case name finds no upper-case file.
    CopySheet(folder, "map8", "low", ".MPH", ".MPR");
    EXPECT_FALSE(sheet.Open(Wide(folder.Path("low.MPr"))));
}

TEST(Top50SheetTest, HostileGeometryAndIndexFailTheOpen)
{
    Top50HeaderRecord good;
    ASSERT_TRUE(ParseHeader(good, SheetFixtureBytes("map8.mph")));
    struct Case {
        const char* what;
        void (*change)(Top50HeaderRecord&);
    };
    // Each case is aimed at one limit. 8193 * 8192 is 67117056 bytes at 8 bits, 8192 more than 64
    // MiB. 100000 columns by 2 rows need an index of 1600000 bytes. 0x10000000 columns of 16
    // pixels make a width of 2^32, and with no rows the index is empty, so its size cannot be what
    // refuses the sheet.
    const Case cases[] = {
        {"tile width 0", [](Top50HeaderRecord& r) { r.tileWidth = 0; }},
        {"tile height -1", [](Top50HeaderRecord& r) { r.tileHeight = -1; }},
        {"7 bits", [](Top50HeaderRecord& r) { r.bitsPerPixel = 7; }},
        {"32 bits", [](Top50HeaderRecord& r) { r.bitsPerPixel = 32; }},
        {"tile over 64 MiB", [](Top50HeaderRecord& r) { r.tileWidth = 8193; r.tileHeight = 8192; }},
        {"index larger than the file", [](Top50HeaderRecord& r) { r.tilesAcross = 100000; }},
        {"width past 31 bits", [](Top50HeaderRecord& r) { r.tilesAcross = 0x10000000; r.tilesDown = 0; }},
    };
    for (const Case& c : cases) {
        kvtest::TempFolder folder("kv-raster");
        CopySheet(folder, "map8", "s");
        Top50HeaderRecord r = good;
        c.change(r);
        // Recomputes the sizes that depend on the changed fields, so the header agrees with itself
        // and the refusal is down to the geometry.
        DeriveTop50Sizes(r);
        ASSERT_TRUE(WriteTop50HeaderFile(r, Wide(folder.Path("s.mph"))));
        Top50Sheet sheet;
        EXPECT_FALSE(sheet.Open(Wide(folder.Path("s.mph")))) << c.what;
    }

    // A tile entry pointing past the end of the file reads as absent.
    kvtest::TempFolder folder("kv-raster");
    const std::string header = CopySheet(folder, "map8", "s");
    // Byte 8 is the entry of tile (1, 0): offset 360 and length 200, so its data would end at byte
    // 560. Open still succeeds because the index itself fits; the bad entry only costs its own
    // tile.
    const std::uint32_t beyond[2] = {360, 200};
    WriteAt(folder.Path("s.mpr"), 8, beyond, sizeof beyond);
    Top50Sheet sheet;
    ASSERT_TRUE(sheet.Open(Wide(header)));
    Bytes out(128);
    EXPECT_EQ(sheet.ReadTile(out.data(), out.size(), 1, 0), 0u);
}

TEST(Top50SheetTest, TruncatedAndChangedTileFilesReadNoFurtherThanTheirBytes)
{
    // A fixed seed repeats the same damage in every run, so a failing round can be reproduced.
    std::mt19937 rng(103);
    const std::string tiles = SheetFixtureBytes("map8.mpr");
    kvtest::TempFolder folder("kv-raster");
    const std::string header = CopySheet(folder, "map8", "s");
    Bytes out(128);
    // The results are ignored on purpose, as damaged data may decode to anything or fail. What
    // counts is that the reads return and keep within their buffers.
    auto readAll = [&](Top50Sheet& sheet) {
        for (int i = 0; i < 6; ++i)
            sheet.ReadTile(out.data(), out.size(), i % 3, i / 3);
    };
    for (std::size_t cut = 0; cut <= tiles.size(); ++cut) {
        folder.Write("s.mpr", tiles.substr(0, cut));
        Top50Sheet sheet;
        // Six tiles of 8 bytes make an index of 48 bytes. With 47 the open fails; with 48 it
        // succeeds although no tile data follows.
        EXPECT_EQ(sheet.Open(Wide(header)), cut >= 48) << cut;
        // Also runs on sheets whose open failed, so ReadTile must cope with a closed sheet.
        readAll(sheet);
    }
    for (int round = 0; round < 300; ++round) {
        std::string bad = tiles;
        for (int f = 0; f < 3; ++f)
            bad[rng() % bad.size()] = static_cast<char>(rng());
        folder.Write("s.mpr", bad);
        Top50Sheet sheet;
        // Unlike the cuts above, a changed byte has no foreseeable effect on the open, so either
        // outcome is accepted.
        if (sheet.Open(Wide(header)))
            readAll(sheet);
    }
}

TEST(Top50CacheTest, LeastRecentlyUsedTilesAreReadAgain)
{
    kvtest::TempFolder folder("kv-raster");
    const std::string header = CopySheet(folder, "map8", "s");
    auto sheet = std::make_unique<Top50Sheet>();
    ASSERT_TRUE(sheet->Open(Wide(header)));
    // The cache takes over the sheet, and the requested capacity of 0 is raised to the minimum of
    // four entries.
    Top50Cache cache(std::move(sheet), 0);
    EXPECT_EQ(cache.GetCapacity(), 4u);

    for (auto [c, r] : {std::pair{1, 0}, {0, 0}, {0, 1}, {1, 1}})
        ASSERT_NE(cache.GetTile(c, r), nullptr);
    EXPECT_EQ(cache.GetEntryCount(), 4u);
    const Bytes old = FixtureTile(1);
    EXPECT_EQ(std::memcmp(cache.GetTile(1, 0), old.data(), 128), 0);

    // Tile (1, 0) is stored raw: change it on disk. The cache answers what it
    // holds until the tile has been pushed out by four others.
    std::uint32_t offset;
    std::memcpy(&offset, SheetFixtureBytes("map8.mpr").data() + 8, 4);
    // As long as the raw tile it replaces, so the index entry remains valid and only the pixels
    // differ.
    const Bytes fresh(128, 3);
    WriteAt(folder.Path("s.mpr"), offset, fresh.data(), fresh.size());
    EXPECT_EQ(std::memcmp(cache.GetTile(1, 0), old.data(), 128), 0);
    // The hits above made (1, 0) the newest entry, leaving (0, 0), (0, 1), (1, 1), (1, 0) from
    // oldest to newest. Loading (2, 1) drops (0, 0), which is then missing and drops (0, 1), and
    // so on, until loading (1, 1) drops (1, 0). Another order of calls could produce hits and
    // leave the old tile in place.
    for (auto [c, r] : {std::pair{2, 1}, {0, 0}, {0, 1}, {1, 1}})
        ASSERT_NE(cache.GetTile(c, r), nullptr);
    EXPECT_EQ(cache.GetEntryCount(), 4u);
    EXPECT_EQ(std::memcmp(cache.GetTile(1, 0), fresh.data(), 128), 0);

    // The absent tile fails, and keeps failing from its entry.
    EXPECT_EQ(cache.GetTile(2, 0), nullptr);
    EXPECT_EQ(cache.GetTile(2, 0), nullptr);
    EXPECT_EQ(cache.GetEntryCount(), 4u);

    // Detach hands the sheet back and empties the cache. Without a sheet, later requests return
    // null.
    const auto back = cache.Detach();
    EXPECT_EQ(cache.GetEntryCount(), 0u);
    EXPECT_EQ(cache.GetTile(0, 0), nullptr);
}

namespace {

// Fails the next `failures` allocations.
class StarvedCache : public Top50Cache {
public:
    using Top50Cache::Top50Cache;
    // Counts down by one per refused request, so 1 lets a retry succeed while 100 outlasts the
    // attempts made in these tests.
    int failures = 0;
    // Counts only the requests passed on to the real allocator, which lets a test show that a
    // buffer was reused.
    int allocations = 0;

protected:
    bool Allocate(std::vector<std::uint8_t>& buffer, std::size_t bytes) override
    {
        if (failures > 0) {
            --failures;
            return false;
        }
        ++allocations;
        return Top50Cache::Allocate(buffer, bytes);
    }
};

} // namespace

TEST(Top50CacheTest, ShrinksWhenMemoryRunsOutAndGivesUpBelowFour)
{
    kvtest::TempFolder folder("kv-raster");
    const std::string header = CopySheet(folder, "map8", "s");
    auto sheet = std::make_unique<Top50Sheet>();
    ASSERT_TRUE(sheet->Open(Wide(header)));
    StarvedCache cache(std::move(sheet), 9);
    // Eight entries (tiles outside the grid fail but keep their entries).
    for (int c = 0; c < 8; ++c)
        cache.GetTile(c, 0);
    ASSERT_EQ(cache.GetEntryCount(), 8u);
    // The ninth buffer fails once: nine entries shrink to 7 (6.75 rounded),
    // the oldest go and the retry succeeds.
    cache.failures = 1;
    // The shrink drops (0, 0) and (1, 0), the two oldest of nine. Columns 2 to 7 of row 0 and the
    // new tile remain, seven in all.
    EXPECT_NE(cache.GetTile(1, 1), nullptr);
    EXPECT_EQ(cache.GetCapacity(), 7u);
    EXPECT_EQ(cache.GetEntryCount(), 7u);
    // A full cache reuses the buffer of its oldest entry.
    cache.failures = 100;
    const int before = cache.allocations;
    // Tile (0, 0) went in the shrink, so this is a real miss and not a hit. It succeeds with
    // allocation blocked because the buffer comes from the oldest entry.
    EXPECT_NE(cache.GetTile(0, 0), nullptr);
    EXPECT_EQ(cache.allocations, before);

    // With no memory at all a small cache gives up: no tile, no entry.
    auto other = std::make_unique<Top50Sheet>();
    ASSERT_TRUE(other->Open(Wide(header)));
    StarvedCache starved(std::move(other), 4);
    starved.failures = 100;
    EXPECT_EQ(starved.GetTile(0, 0), nullptr);
    EXPECT_EQ(starved.GetEntryCount(), 0u);
    // Running out of memory leaves no lasting mark: the same tile loads as soon as allocation
    // works again.
    starved.failures = 0;
    EXPECT_NE(starved.GetTile(0, 0), nullptr);
}

TEST(Top50ScanTest, EachScanTakesItsKindAndSkipsHeadersWithoutTiles)
{
    kvtest::TempFolder folder("kv-raster");
    CopySheet(folder, "map8", "map");
    ASSERT_EQ(::mkdir(folder.Path("sub").c_str(), 0700), 0);
    CopySheet(folder, "dem", "sub/dem");
    folder.Write("lonely.mph", SheetFixtureBytes("map8.mph"));
    folder.Write("notes.txt", "map8");

    std::vector<std::unique_ptr<Top50Sheet>> maps;
    // Builds a callback that moves each found sheet into the list. It holds the list by reference,
    // so the list must outlive the scan. The capacity given to the scan has to arrive unchanged.
    auto keep = [](std::vector<std::unique_ptr<Top50Sheet>>& list) {
        return [&list](std::unique_ptr<Top50Sheet>& sheet, std::size_t capacity) {
            EXPECT_EQ(capacity, 64u);
            list.push_back(std::move(sheet));
            return true;
        };
    };
    // Only map.mph counts: the sheet in the subfolder is of kind 1, lonely.mph has no tile file
    // and notes.txt is no sheet. The second scan finds the one in the subfolder, so the search
    // descends.
    EXPECT_EQ(ScanTop50Folder(Wide(folder.Path()), 0, 64, keep(maps)), 1u);
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(maps[0]->GetPath(), Wide(folder.Path("map.mph")));
    std::vector<std::unique_ptr<Top50Sheet>> dems;
    EXPECT_EQ(ScanTop50Folder(Wide(folder.Path()), 1, 64, keep(dems)), 1u);
    ASSERT_EQ(dems.size(), 1u);
    EXPECT_EQ(dems[0]->GetRecord().mapKind, 1u);
    // A refusing owner: nothing counts.
    EXPECT_EQ(ScanTop50Folder(Wide(folder.Path()), 0, 64, [](std::unique_ptr<Top50Sheet>&, std::size_t) { return false; }),
              0u);
}

TEST(Top50MapPathTest, NamesExistenceDeletionAndIdentity)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* header;
        const wchar_t* tiles;
    };
    // A known extension in either case is replaced by the lower-case pair. Any other ending is
    // kept as part of the name, so a.png becomes a.png.mph. No such files exist here: splitting
    // works on the text alone.
    const Case cases[] = {
        {L"/m/a.mph", L"/m/a.mph", L"/m/a.mpr"},
        {L"/m/a.MPR", L"/m/a.mph", L"/m/a.mpr"},
        {L"/m/a.png", L"/m/a.png.mph", L"/m/a.png.mpr"},
        {L"a", L"a.mph", L"a.mpr"},
    };
    for (const Case& c : cases) {
        std::wstring h, t;
        ASSERT_TRUE(SplitTop50MapPath(c.path, h, t));
        EXPECT_EQ(h, c.header);
        EXPECT_EQ(t, c.tiles);
    }
    std::wstring h, t;
    EXPECT_FALSE(SplitTop50MapPath(L"", h, t));

    kvtest::TempFolder folder("kv-raster");
    CopySheet(folder, "map8", "m");
    const std::wstring base = Wide(folder.Path("m"));
    EXPECT_TRUE(Top50MapFilesExist(base));
    // Two spellings of one path count as the same file, so comparing the strings would not be
    // enough.
    EXPECT_TRUE(IsSameFile(base + L".mph", Wide(folder.Path("./m.mph"))));
    EXPECT_FALSE(IsSameFile(base + L".mph", base + L".mpr"));
    // Either name of the pair, or the bare base, removes both files. A second deletion reports
    // false because nothing is left to delete.
    EXPECT_TRUE(DeleteTop50MapFiles(base + L".mpr"));
    EXPECT_FALSE(Top50MapFilesExist(base));
    EXPECT_FALSE(DeleteTop50MapFiles(base));
    // A missing file has no identity to compare, so it does not even equal itself.
    EXPECT_FALSE(IsSameFile(base + L".mph", base + L".mph"));
}

TEST(Top50SheetInfoTest, TitlesAndValues)
{
    std::wstring titles;
    // Without a sheet the function writes the column titles; with one it writes the values in the
    // same order.
    FormatTop50SheetInfo(titles, L";", nullptr);
    EXPECT_EQ(titles, L"name;path;content;78_0;78_1;78_2;datum;projection;prjref;georef;scale;px/mm;coding;x-tiles;"
                      L"y-tiles;x-pix;y-pix;bits;colors;DHM x[m];DHM y[m];endian;refpts;refpt[0];\n");
    kvtest::TempFolder folder("kv-raster");
    Top50Sheet sheet;
    ASSERT_TRUE(sheet.Open(Wide(CopySheet(folder, "map8mm", "s"))));
    std::wstring line;
    FormatTop50SheetInfo(line, L";", &sheet);
    // The title row names only refpt[0], but the line gives each point its own field. The points
    // fit the 10 m pixel size: 24 pixels across add 240 m to the easting, and 8 pixels down take
    // 80 m off the northing.
    EXPECT_EQ(line, L"Testblatt 8 Bit;" + Wide(folder.Path("s.mph"))
                        + L";MAP;2;0;2;WGS84;CYL_UTM;x:10.000,y:10.000,32;1;50000;4.000;LZW2;3;2;16;8;8;4;0;0;BIG;02;"
                          L"xy(0000,0000) DAT(2) UTM_RH(500000.000000,5500000.000000);"
                          L"xy(0024,0008) DAT(2) UTM_RH(500240.000000,5499920.000000);\n");
}
