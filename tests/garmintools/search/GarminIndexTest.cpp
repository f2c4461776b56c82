#include "garmintools/search/GarminIndex.h"
#include "garmintools/search/MdxFile.h"
#include "garmintools/search/MpsRecordList.h"

#include "garmin/img/GarminSubImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put32(Bytes& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

Bytes Mdx(const std::vector<std::uint32_t>& numbers, std::size_t cut = 0)
{
    Bytes out(10, 0);
    Put32(out, static_cast<std::uint32_t>(numbers.size()));
    for (std::uint32_t n : numbers) {
        Put32(out, 0xAAAAAAAA);
        Put32(out, 0xBBBBBBBB);
        Put32(out, n);
    }
    out.resize(out.size() - cut);
    return out;
}

// An MPS record: type, 16-bit length, then the bytes.
void Record(Bytes& out, char type, std::uint32_t number, std::size_t length = 8)
{
    out.push_back(static_cast<std::uint8_t>(type));
    out.push_back(static_cast<std::uint8_t>(length));
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    Bytes body(length, 0);
    if (length >= 8)
        std::memcpy(body.data() + 4, &number, 4);
    out.insert(out.end(), body.begin(), body.end());
}

// A tile name value whose 8 characters spell the number.
std::uint64_t Name(const char* digits)
{
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(digits[i]);
    return value;
}

} // namespace

TEST(MdxFileTest, MapNumbersAndShortFiles)
{
    struct Case {
        const char* name;
        Bytes bytes;
        bool ok;
        std::vector<std::uint32_t> numbers;
    };
    const Case cases[] = {
        {"two records", Mdx({12345678, 42}), true, {12345678, 42}},
        {"no records is no longer than 14 bytes", Mdx({}), false, {}},
        {"the last record cut by a byte", Mdx({1, 2}, 1), false, {}},
        {"a count far beyond the bytes", [] { Bytes b = Mdx({1}); b[13] = 0x40; return b; }(), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MdxFile mdx;
        EXPECT_EQ(mdx.Parse(c.bytes.data(), c.bytes.size()), c.ok);
        std::vector<std::uint32_t> numbers;
        EXPECT_EQ(mdx.GetMapNumbers(numbers), c.ok);
        EXPECT_EQ(numbers, c.numbers);
    }
    EXPECT_FALSE(MdxFile(L"/nonexistent/map.mdx").IsOpen());
}

TEST(MpsRecordListTest, MapRecordsUntilALengthReachesTheEnd)
{
    Bytes mps(21, 0);  // the common subfile header
    Record(mps, 'F', 7);
    Record(mps, 'L', 10000001);
    Record(mps, 'L', 2, 3);  // too short for a map number
    Record(mps, 'L', 2);
    Bytes tail = mps;
    Record(mps, 'L', 99, 200);  // its length reaches past the end
    mps.resize(mps.size() - 100);
    GarminSubImage tile(Name("00000001"));
    ASSERT_TRUE(tile.Attach(GarminMps, mps.data(), mps.size()));
    std::vector<std::uint32_t> numbers;
    ASSERT_TRUE(MpsRecordList(tile).GetMapNumbers(numbers));
    EXPECT_EQ(numbers, (std::vector<std::uint32_t>{10000001, 2}));

    GarminSubImage none(Name("00000001"));
    EXPECT_FALSE(MpsRecordList(none).GetMapNumbers(numbers));

    // A last record one or two bytes short of its length, its map number
    // cut: not taken, and nothing is read past the subfile.
    for (std::size_t cut : {1, 2}) {
        Bytes shortLast = tail;
        Record(shortLast, 'L', 99);
        shortLast.resize(shortLast.size() - cut);
        const std::vector<std::uint8_t> exact(shortLast.begin(), shortLast.end());  // no spare capacity
        GarminSubImage cutTile(Name("00000001"));
        ASSERT_TRUE(cutTile.Attach(GarminMps, exact.data(), exact.size()));
        ASSERT_TRUE(MpsRecordList(cutTile).GetMapNumbers(numbers));
        EXPECT_EQ(numbers, (std::vector<std::uint32_t>{10000001, 2})) << cut;
    }
}

TEST(GarminIndexTest, ProductsNeedAnIndexMapNumbersAndTiles)
{
    // Tiles without TRE or RGN join no number; without MDR no product is kept.
    GarminIndex index;
    GarminSubImage tile(Name("00000042"));
    EXPECT_EQ(GarminIndex::TileNumber(tile), 42u);
    index.AddTile(tile);  // starts a product of its own
    const Bytes mdx = Mdx({42});
    MdxFile file;
    ASSERT_TRUE(file.Parse(mdx.data(), mdx.size()));
    EXPECT_TRUE(index.AddMdx(file));
    EXPECT_FALSE(index.AddMdx(file));  // the product has its numbers
    index.EndProduct();
    EXPECT_FALSE(index.HasProducts());
    index.EndProduct();  // nothing open: nothing happens
    EXPECT_FALSE(index.HasProducts());
}
