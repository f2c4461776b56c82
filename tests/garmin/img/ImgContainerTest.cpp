/*
 * Checks that the complete and the tiled reader agree on what an IMG container holds, from its
 * header and directory down to the tiles and their subfiles. Most tests open one file with both
 * readers, walk the tiles through a factory and compare the results, using either stored test maps
 * or images built and damaged in a temporary folder. The readers may differ in tile order and in
 * address space needed, and both differences are pinned down here. The remaining tests cover
 * choosing a reader, recognising an IMG file and decoding the description.
 */
#include "garmin/img/AddressSpaceBudget.h"
#include "garmin/img/GarminImgFileComplete.h"
#include "garmin/img/GarminImgFileTiled.h"

#include "support/TestSupport.h"
#include "support/garmin/img/ImgFixtures.h"
#include "support/garmin/img/ImgWalk.h"

#include "platform/files/PathBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace kvtest::garmin;

namespace {

std::wstring Wide(const std::string& path)
{
    return PathToWide(path);
}

// The tile names in the order a reader hands them out.
std::vector<std::string> TileOrder(const GarminImgFile& image)
{
    std::vector<std::string> names;
    // The factory starts on the first tile, so validity is tested before the first use and Next
    // comes after it.
    for (auto factory = image.CreateFactory(); factory->IsValid(); factory->Next()) {
        const std::uint64_t value = factory->GetTileName();
        std::string name(8, '\0');
        // The name is eight characters packed into an integer; copying its bytes gives them back
        // in memory order.
        std::memcpy(name.data(), &value, 8);
        names.push_back(name);
    }
    return names;
}

std::unique_ptr<GarminImgFile> MakeReader(bool tiled)
{
    if (tiled)
        return std::make_unique<GarminImgFileTiled>();
    return std::make_unique<GarminImgFileComplete>();
}

// The tile of the given name, created by the reader.
std::unique_ptr<GarminSubImage> FindTile(const GarminImgFile& image, const std::string& name)
{
    for (auto factory = image.CreateFactory(); factory->IsValid(); factory->Next()) {
        auto tile = factory->CreateSubImage();
        // CreateSubImage may return null, and such a tile is passed over like one with another
        // name. A null result therefore means either that the name is absent or that its tile
        // could not be created.
        if (tile && tile->GetTileName() == name)
            return tile;
    }
    return nullptr;
}

} // namespace

TEST(ImgContainerTest, GmapsuppTilesInEachReadersOrder)
{
    const std::wstring path = Wide(FixturePath("gmapsupp.img"));
    GarminImgFileComplete complete;
    GarminImgFileTiled tiled;
    ASSERT_TRUE(complete.Open(path));
    ASSERT_TRUE(tiled.Open(path));
    EXPECT_EQ(TileOrder(complete),
        (std::vector<std::string>{"10000001", "00000002", "00001234", "MAKEGMAP", "0000000T"}));
    // The tiled reader hands tiles out in ascending byte order of their names, so the digit 2
    // sorts before the letter T and MAKEGMAP comes last. Code that picks a tile by position must
    // know which reader it has.
    EXPECT_EQ(TileOrder(tiled),
        (std::vector<std::string>{"00000002", "0000000T", "00001234", "10000001", "MAKEGMAP"}));
    EXPECT_TRUE(complete.HasSeveralTiles());
    EXPECT_EQ(complete.GetPath(), path);
    EXPECT_EQ(tiled.GetDescription(), L"TEST MAP");

    for (GarminImgFile* image : {static_cast<GarminImgFile*>(&complete), static_cast<GarminImgFile*>(&tiled)}) {
        // The MPS header would not pass the header test; it is taken as it is.
        auto mps = FindTile(*image, "MAKEGMAP");
        ASSERT_TRUE(mps);
        ASSERT_NE(mps->GetMps(), nullptr);
        EXPECT_EQ(mps->GetMps()->size, 139u);
        // Taken as a header length, the first two bytes would reach past the 139-byte subfile.
        EXPECT_GT(ReadU16(mps->GetMps()->data), mps->GetMps()->size);
        // The index tile has its MDR; its SRT is no subfile type of ours.
        auto index = FindTile(*image, "00001234");
        ASSERT_TRUE(index);
        EXPECT_NE(index->GetMdr(), nullptr);
        EXPECT_EQ(index->GetTre(), nullptr);
        auto typTile = FindTile(*image, "0000000T");
        ASSERT_TRUE(typTile);
        const std::uint8_t* typ = nullptr;
        std::size_t typSize = 0;
        ASSERT_TRUE(typTile->GetTyp(typ, typSize));
        // The signature follows the two bytes of the header length, hence the offset of 2.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(typ) + 2, 10), "GARMIN TYP");
        auto map = FindTile(*image, "10000001");
        ASSERT_TRUE(map);
        EXPECT_NE(map->GetTre(), nullptr);
        for (GarminSubfileType t : {GarminLbl, GarminRgn, GarminNet, GarminNod})
            EXPECT_NE(map->GetSubfile(t), nullptr) << t;
        EXPECT_EQ(map->GetSubfile(GarminTypSubfile), nullptr);
    }
    // Both readers see the same subfiles with the same bytes.
    const auto views = DescribeTiles(complete);
    EXPECT_EQ(views.size(), 5u);
    // The tile order differs between the readers, so this equality needs descriptions that do not
    // depend on it.
    EXPECT_EQ(views, DescribeTiles(tiled));
}

TEST(ImgContainerTest, OpeningMapsNoPageOfTheFile)
{
    // Both readers take the header, the directory and the subfile headers
    // from the file by reads: a touch of the mapping would map all the cached
    // pages around it, tens of KiB per subfile of a large map set.
    const std::string file = FixturePath("gmapsupp.img");
    for (bool tiled : {false, true}) {
        auto image = MakeReader(tiled);
        ASSERT_TRUE(image->Open(Wide(file)));
        // The tiles are kept alive until the measurement, so pages mapped by any of them would
        // still be counted. Declared after the reader, they are also destroyed before it.
        std::vector<std::unique_ptr<GarminSubImage>> tiles;
        for (auto factory = image->CreateFactory(); factory->IsValid(); factory->Next()) {
            if (auto tile = factory->CreateSubImage())
                tiles.push_back(std::move(tile));
        }
        ASSERT_EQ(tiles.size(), 5u);
        EXPECT_EQ(kvtest::MappedResidentKiB(file), 0u) << "tiled " << tiled;
        // Decoding maps what it reads.
        const GarminSubImage& map = *tiles[tiled ? 3 : 0];
        ASSERT_EQ(map.GetTileName(), "10000001");
        ASSERT_EQ(map.GetFirstLevel(), 2u);
        GarminLabel label;
        EXPECT_TRUE(map.GetLblFile().GetLabel(label, 1, LblFile::LabelKind::Text));
        EXPECT_GT(kvtest::MappedResidentKiB(file), 0u) << "tiled " << tiled;
    }
}

TEST(ImgContainerTest, OpensEveryTestMapAlike)
{
    for (const char* name : {"town6.img", "town1252.img", "townutf8.img", "folder/10000001.img",
             "folder/00000002.img", "folder/63240000.img"}) {
        const std::wstring path = Wide(FixturePath(name));
        GarminImgFileComplete complete;
        GarminImgFileTiled tiled;
        ASSERT_TRUE(complete.Open(path)) << name;
        ASSERT_TRUE(tiled.Open(path)) << name;
        EXPECT_FALSE(complete.HasSeveralTiles()) << name;
        EXPECT_EQ(complete.GetDescription(), tiled.GetDescription()) << name;
        const auto views = DescribeTiles(complete);
        // One view per file also keeps the comparison below from passing on two empty lists.
        ASSERT_EQ(views.size(), 1u) << name;
        EXPECT_EQ(views, DescribeTiles(tiled)) << name;
    }
    GarminImgFileComplete town;
    ASSERT_TRUE(town.Open(Wide(FixturePath("town6.img"))));
    EXPECT_EQ(town.GetDescription(), L"TEST MAP");
    EXPECT_EQ(TileOrder(town), std::vector<std::string>{"12345678"});
    // Closing drops the path and the tiles as well: a factory made afterwards is invalid from the
    // start.
    town.Close();
    EXPECT_FALSE(town.IsOpen());
    EXPECT_TRUE(town.GetPath().empty());
    EXPECT_FALSE(town.CreateFactory()->IsValid());
}

TEST(ImgContainerTest, HeaderEdgeCasesInBothReaders)
{
    kvtest::TempFolder folder("kv-img");
    std::string exact(1024, '\0');
    std::memcpy(&exact[0x10], "DSKIMG", 7);
    // The exponents at 0x61 and 0x62 add up to the block size: 9 + 0 gives 512 bytes. Below, 16 +
    // 15 = 31 is refused, while 15 + 15 = 30, blocks of 1 GiB, is the largest that opens.
    exact[0x61] = 9;
    std::string noSignature = exact;
    noSignature[0x10] = 'X';
    std::string hugeBlocks = exact;
    hugeBlocks[0x61] = 16;
    hugeBlocks[0x62] = 15;  // 2^31-byte blocks
    std::string largestBlocks = exact;
    largestBlocks[0x61] = 15;
    largestBlocks[0x62] = 15;

    struct Case {
        const char* name;
        std::string bytes;
        bool opens;
    };
    // The header needs 1024 bytes: exactly that many open as an image without tiles, one byte
    // fewer does not.
    const Case cases[] = {
        {"exact.img", exact, true},                         // no tiles
        {"short.img", exact.substr(0, 1023), false},
        {"nosignature.img", noSignature, false},            // scrambled or foreign header
        {"hugeblocks.img", hugeBlocks, false},
        {"largestblocks.img", largestBlocks, true},
        {"empty.img", "", false},
    };
    for (const Case& c : cases) {
        const std::wstring path = Wide(folder.Write(c.name, c.bytes));
        for (bool tiled : {false, true}) {
            auto image = MakeReader(tiled);
            EXPECT_EQ(image->Open(path), c.opens) << c.name << " tiled " << tiled;
            EXPECT_EQ(image->IsOpen(), c.opens) << c.name;
            if (!c.opens)
                continue;
            EXPECT_EQ(image->GetTileCount(), 0u);
            EXPECT_FALSE(image->HasSeveralTiles());
            EXPECT_FALSE(image->CreateFactory()->IsValid());
            // Creating from a factory that has no tile gives null, so a caller that skips IsValid
            // gets no tile.
            EXPECT_EQ(image->CreateFactory()->CreateSubImage(), nullptr);
        }
    }
    for (bool tiled : {false, true})
        EXPECT_FALSE(MakeReader(tiled)->Open(Wide(folder.Path("missing.img"))));
}

TEST(ImgContainerTest, DirectoryEntriesInBothReaders)
{
    kvtest::TempFolder folder("kv-img");
    const std::string tre = MakeSubfile(200, 188);
    // MakeSubfile takes the subfile's size and then the header length it states. The sizes differ
    // between entries so that the checks below can tell which one was taken: 120 bytes can only be
    // the second LBL.
    ImgBuilder builder;
    builder.Add("11111111", "TRE", tre)
        .Add("11111111", "LBL", MakeSubfile(100, 50))
        .Add("11111111", "LBL", MakeSubfile(120, 60))       // a later entry wins
        .Add("11111111", "RGN", MakeSubfile(60, 61))        // header longer than the subfile
        .Add("11111111", "NET", MakeSubfile(20, 10))        // too short
        .Add("11111111", "NOD", MakeSubfile(21, 13))        // shortest, lock byte not in the header
        .Add("22222222", "TRE", MakeSubfile(200, 188, true))  // locked
        .Add("22222222", "RGN", MakeSubfile(40, 29))
        .Add("33333333", "XYZ", MakeSubfile(40, 29))        // no type of ours: no tile
        .Add("44444444", "RGN", MakeSubfile(40, 29));
    // This changes the entry added last, so it has to stay directly behind its Add; the flag below
    // works the same way.
    builder.subfiles.back().part = 1;                        // a continuation without its first part
    builder.Add("55555555", "MPS", std::string(30, '\xFF'));  // no header test
    builder.Add("66666666", "MDR", MakeSubfile(40, 29));
    builder.subfiles.back().flag = 0;                        // not in use
    const std::wstring path = Wide(folder.Write("entries.img", builder.Build()));

    for (bool tiled : {false, true}) {
        auto image = MakeReader(tiled);
        ASSERT_TRUE(image->Open(path));
        EXPECT_EQ(image->GetDescription(), L"BUILT MAP");
        // 1111, 2222 and 5555: a tile made only of continuations has nothing to read.
        EXPECT_EQ(image->GetTileCount(), 3u) << tiled;
        auto first = FindTile(*image, "11111111");
        ASSERT_TRUE(first);
        ASSERT_NE(first->GetTre(), nullptr);
        ASSERT_NE(first->GetLbl(), nullptr);
        EXPECT_EQ(first->GetLbl()->size, 120u);
        // A refused subfile is missing on its own; the tile and its other subfiles stay usable.
        EXPECT_EQ(first->GetRgn(), nullptr);
        EXPECT_EQ(first->GetNet(), nullptr);
        ASSERT_NE(first->GetNod(), nullptr);
        auto locked = FindTile(*image, "22222222");
        ASSERT_TRUE(locked);
        // Without a readable TRE the tile has no levels, and GetFirstLevel answers 0. The tile
        // still exists, because its RGN is not locked.
        EXPECT_EQ(locked->GetTre(), nullptr);
        EXPECT_EQ(locked->GetFirstLevel(), 0u);
        EXPECT_NE(locked->GetRgn(), nullptr);
        EXPECT_EQ(FindTile(*image, "44444444"), nullptr);
        auto mps = FindTile(*image, "55555555");
        ASSERT_TRUE(mps);
        EXPECT_NE(mps->GetMps(), nullptr);
    }
}

TEST(ImgContainerTest, SubfilesOutsideTheFileAreLeftOut)
{
    kvtest::TempFolder folder("kv-img");
    ImgBuilder builder;
    builder.Add("11111111", "TRE", MakeSubfile(200, 188)).Add("11111111", "LBL", MakeSubfile(100, 50));
    const std::string good = builder.Build();
    // Find the LBL entry (third entry) and point it past the end, or make it
    // longer than the file.
    const std::size_t lblEntry = 1024 + 2 * 512;
    std::string pastEnd = good;
    // The entry's first block number is little-endian at 0x20, so these bytes make it 0xFFFE, far
    // behind the few blocks of this image.
    pastEnd[lblEntry + 0x20] = '\xFE';
    pastEnd[lblEntry + 0x21] = '\xFF';
    std::string tooLong = good;
    // The subfile size takes four bytes at 0x0C; all ones give the largest value it can hold,
    // which also tests the sum of offset and size.
    std::memcpy(&tooLong[lblEntry + 0x0C], "\xFF\xFF\xFF\xFF", 4);

    for (const std::string* bytes : {&pastEnd, &tooLong}) {
        const std::wstring path = Wide(folder.Write("bad.img", *bytes));
        for (bool tiled : {false, true}) {
            auto image = MakeReader(tiled);
            ASSERT_TRUE(image->Open(path));
            auto tile = FindTile(*image, "11111111");
            // The tile must survive with its TRE, since only the LBL entry was damaged.
            ASSERT_TRUE(tile);
            EXPECT_NE(tile->GetTre(), nullptr);
            EXPECT_EQ(tile->GetLbl(), nullptr);
        }
    }
    // The built LBL fills its last block; cutting that block cuts the LBL.
    const std::wstring path = Wide(folder.Write("cut.img", good.substr(0, good.size() - 512 + 99)));
    for (bool tiled : {false, true}) {
        auto image = MakeReader(tiled);
        ASSERT_TRUE(image->Open(path));
        auto tile = FindTile(*image, "11111111");
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile->GetLbl(), nullptr) << tiled;
    }
}

TEST(ImgContainerTest, TiledTilesNeedFreeAddressSpace)
{
    const std::wstring path = Wide(FixturePath("gmapsupp.img"));
    GarminImgFileTiled tiled;
    ASSERT_TRUE(tiled.Open(path));
    {
        // A tile needs 262144000 bytes, that is 250 MiB, of free address space: one byte less
        // gives null. Opening the reader comes before the budget, so only the creation of the tile
        // is limited.
        ScopedAddressSpaceBudget budget(262143999);
        EXPECT_EQ(tiled.CreateFactory()->CreateSubImage(), nullptr);
    }
    {
        ScopedAddressSpaceBudget budget(262144000);
        EXPECT_NE(tiled.CreateFactory()->CreateSubImage(), nullptr);
    }
    // The opener takes the tiled reader when the whole file does not fit with
    // its reserve, the complete one otherwise.
    {
        // The comparison is strict: a budget of exactly 500000000 + 17920 still gives the tiled
        // reader, and one byte more gives the complete one. Each budget has its own block, so it
        // ends before the next one starts.
        ScopedAddressSpaceBudget budget(500000000 + 17920);
        auto image = OpenGarminImgFile(path);
        ASSERT_TRUE(image);
        EXPECT_NE(dynamic_cast<GarminImgFileTiled*>(image.get()), nullptr);
    }
    {
        ScopedAddressSpaceBudget budget(500000001 + 17920);
        auto image = OpenGarminImgFile(path);
        ASSERT_TRUE(image);
        EXPECT_NE(dynamic_cast<GarminImgFileComplete*>(image.get()), nullptr);
    }
    // A file that cannot be opened gives null, not a closed reader.
    EXPECT_EQ(OpenGarminImgFile(Wide(FixturePath("missing.img"))), nullptr);
}

TEST(ImgContainerTest, RecognisesImgFilesByContentAndExtension)
{
    kvtest::TempFolder folder("kv-img");
    const std::string town = FixtureBytes("town6.img");
    struct Case {
        const char* name;
        bool requireExtension;
        bool expected;
    };
    // All files hold the same valid map, so the name alone decides. The extension is compared
    // without regard to case and needs its dot: img by itself is refused, and so is imgx unless
    // the extension is not required.
    const Case cases[] = {
        {"map.img", true, true},
        {"map.Img", true, true},
        {"map.IMG", false, true},
        {"map.imgx", true, false},
        {"map.imgx", false, true},
        {"map", true, false},
        {"img", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsGarminImgFile(Wide(folder.Write(c.name, town)), c.requireExtension), c.expected) << c.name;
    // The right extension does not help when the content is no IMG header.
    EXPECT_FALSE(IsGarminImgFile(Wide(folder.Write("text.img", std::string(2000, 'x'))), true));
    EXPECT_FALSE(IsGarminImgFile(L"", false));
    // Only the last path component counts; a dot in a folder name gives the file no extension.
    EXPECT_FALSE(HasImgExtension(L"folder.img/map"));
    EXPECT_TRUE(HasImgExtension(L"a.b/c.iMg"));
}

TEST(ImgContainerTest, DescriptionIsWindows1252TrimmedAtZero)
{
    struct Case {
        std::string first, second;  // the two fields, padded with blanks
        std::wstring expected;
    };
    // The fields are joined before trimming: a first field filled with 20 characters runs straight
    // into ABC. A zero ends the whole text, so EF in the second field is lost as well. Trailing
    // tabs go like blanks. The length 5 is needed to get the zero into the string, and the split
    // literal keeps the letter e out of the hex escape.
    const Case cases[] = {
        {"TEST MAP", "", L"TEST MAP"},
        {"Stra\xDF" "e \x80", "", L"Stra\u00DFe \u20AC"},
        {"01234567890123456789", "ABC", L"01234567890123456789ABC"},
        {std::string("AB\0CD", 5), "EF", L"AB"},
        {"", "   ", L""},
        {"A\t", " ", L"A"},
    };
    for (const Case& c : cases) {
        std::uint8_t header[1024] = {};
        std::string first = c.first, second = c.second;
        first.resize(20, ' ');
        second.resize(30, ' ');
        // The fields lie apart in the header, 20 bytes at 0x49 and 30 at 0x65, and neither has a
        // terminator of its own when full.
        std::memcpy(header + 0x49, first.data(), 20);
        std::memcpy(header + 0x65, second.data(), 30);
        // The old content must be replaced, also when the description is empty.
        std::wstring text = L"old";
        GetImgDescription(text, header);
        EXPECT_EQ(text, c.expected) << c.first;
    }
}
