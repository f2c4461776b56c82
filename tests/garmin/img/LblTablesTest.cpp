#include "garmin/img/GarminSubImage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

void Put(std::string& s, std::size_t at, std::uint64_t v, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// An 8-bit LBL subfile: the label texts at 0x100 and the tables after them.
struct LblBuilder {
    std::string texts = std::string(1, '\0') + "GERMANY" + '\0' + "BAVARIA" + '\0' + "MUNICH" + '\0' +
        "80331ab" + '\0';
    // Offsets of the texts above.
    static constexpr unsigned Germany = 1, Bavaria = 9, Munich = 17, Zip = 24;
    unsigned headerLength = 0xAC;
    unsigned codePage = 1252;
    unsigned labelShift = 0;
    std::uint64_t labelSizeField = 0;  // 0: the texts' length

    std::string Build() const
    {
        std::string s(0x100, '\0');
        Put(s, 0, headerLength, 2);
        const std::size_t labels = s.size();
        s += texts;
        Put(s, 0x15, labels, 4);
        Put(s, 0x19, labelSizeField ? labelSizeField : texts.size(), 4);
        s[0x1D] = static_cast<char>(labelShift);
        s[0x1E] = 9;
        // Countries: 3-byte records; the second one points past the texts.
        const std::size_t countries = s.size();
        s += std::string(6, '\0');
        Put(s, countries, Germany, 3);
        Put(s, countries + 3, 0xFFFFFF, 3);
        Put(s, 0x1F, countries, 4);
        Put(s, 0x23, 6, 4);
        Put(s, 0x27, 3, 2);
        // Regions: country 1 and 2 (which fails), then a record cut by the size.
        const std::size_t regions = s.size();
        s += std::string(12, '\0');
        Put(s, regions, 1, 2);
        Put(s, regions + 2, Bavaria, 3);
        Put(s, regions + 5, 2, 2);
        Put(s, regions + 7, Bavaria, 3);
        Put(s, 0x2D, regions, 4);
        Put(s, 0x31, 12, 4);  // two whole records and two bytes
        Put(s, 0x35, 5, 2);
        // POI records: a name offset with flag bits above the 22 bits.
        const std::size_t pois = s.size();
        s += std::string(4, '\0');
        Put(s, pois, Munich | 0xC00000, 3);
        Put(s, 0x57, pois, 4);
        Put(s, 0x5B, 4, 4);
        s[0x5F] = 0;
        // ZIP codes.
        const std::size_t zips = s.size();
        s += std::string(3, '\0');
        Put(s, zips, Zip, 3);
        Put(s, 0x72, zips, 4);
        Put(s, 0x76, 3, 4);
        Put(s, 0x7A, 3, 2);
        Put(s, 0xAA, codePage, 2);
        return s;
    }
};

std::unique_ptr<GarminSubImage> TileWith(const std::string& lbl, const std::string& net = {})
{
    auto tile = std::make_unique<GarminSubImage>(0);
    EXPECT_TRUE(tile->Attach(GarminLbl, reinterpret_cast<const std::uint8_t*>(lbl.data()), lbl.size()));
    if (!net.empty())
        tile->Attach(GarminNet, reinterpret_cast<const std::uint8_t*>(net.data()), net.size());
    return tile;
}

} // namespace

TEST(LblTablesTest, TablesAndTheirBounds)
{
    const std::string lbl = LblBuilder().Build();
    auto tile = TileWith(lbl);
    std::wstring a, b;
    EXPECT_TRUE(tile->GetLblFile().GetCountry(a, 1));
    EXPECT_EQ(a, L"Germany");
    EXPECT_FALSE(tile->GetLblFile().GetCountry(a, 2));  // its label lies past the texts
    EXPECT_TRUE(a.empty());
    EXPECT_FALSE(tile->GetLblFile().GetCountry(a, 0));
    EXPECT_FALSE(tile->GetLblFile().GetCountry(a, 3));

    ASSERT_TRUE(tile->GetLblFile().GetRegion(a, b, 1));
    EXPECT_EQ(a, L"Bavaria");
    EXPECT_EQ(b, L"Germany");
    ASSERT_TRUE(tile->GetLblFile().GetRegion(a, b, 2));  // the region decodes, its country does not
    EXPECT_EQ(a, L"Bavaria");
    EXPECT_TRUE(b.empty());
    EXPECT_FALSE(tile->GetLblFile().GetRegion(a, b, 3));  // only two bytes of it lie in the table
    EXPECT_FALSE(tile->GetLblFile().GetRegion(a, b, 0));

    ASSERT_TRUE(tile->GetLblFile().GetZipCode(a, 1));
    EXPECT_EQ(a, L"80331AB");
    EXPECT_FALSE(tile->GetLblFile().GetZipCode(a, 2));

    GarminLabel label;
    ASSERT_TRUE(tile->GetLblFile().GetLabel(label, 0, LblFile::LabelKind::Poi));
    EXPECT_EQ(label.text, L"Munich");
    EXPECT_EQ(label.raw, reinterpret_cast<const std::uint8_t*>(lbl.data()) + tile->GetLblHeader().pois.begin);
    EXPECT_FALSE(tile->GetLblFile().GetLabel(label, 2, LblFile::LabelKind::Poi));  // fewer than 3 bytes left
    EXPECT_TRUE(label.text.empty());
    EXPECT_EQ(label.raw, nullptr);
    EXPECT_FALSE(tile->GetLblFile().GetLabel(label, 0, LblFile::LabelKind::Road));  // no NET
    EXPECT_FALSE(tile->GetLblFile().GetLabel(label, 0, static_cast<LblFile::LabelKind>(3)));
}

TEST(LblTablesTest, LabelOffsetsStayInTheirArea)
{
    struct Case {
        const char* what;
        unsigned shift;
        std::uint64_t sizeField;
        std::uint64_t offset;
        bool ok;
        std::wstring text;
    };
    const Case cases[] = {
        {"plain", 0, 0, LblBuilder::Munich, true, L"Munich"},
        {"last byte", 0, 0, LblBuilder::Zip + 7, false, L""},  // the zero byte
        {"past the texts", 0, 0, 33, false, L""},
        {"huge", 0, 0, 0xFFFFFFFFull, false, L""},
        {"shifted", 1, 0, 12, true, L"80331ab"},           // byte 24
        {"shifted past the texts", 1, 0, 16, false, L""},  // byte 32
        {"shift overflow", 63, 0, 3, false, L""},
        {"shift too wide", 64, 0, 1, false, L""},
        {"size beyond the subfile", 0, 0xFFFFFFF0ull, 1000, false, L""},
        {"size beyond, inside", 0, 0xFFFFFFF0ull, LblBuilder::Bavaria, true, L"Bavaria"},
    };
    for (const Case& c : cases) {
        LblBuilder builder;
        builder.labelShift = c.shift;
        builder.labelSizeField = c.sizeField;
        const std::string lbl = builder.Build();
        auto tile = TileWith(lbl);
        GarminLabel label;
        EXPECT_EQ(tile->GetLblFile().GetLabel(label, c.offset, LblFile::LabelKind::Text), c.ok) << c.what;
        EXPECT_EQ(label.text, c.text) << c.what;
    }
}

TEST(LblTablesTest, HeaderFieldsOnlyWhereTheHeaderReaches)
{
    struct Case {
        unsigned headerLength;
        unsigned codePage;
        bool zips;
        bool pois;
    };
    const Case cases[] = {
        {0xAC, 1252, true, true},
        {0xAA, 0, true, true},    // the code page field is not part of this header
        {0x7B, 0, false, true},   // the ZIP fields end at 0x7C
        {0x5F, 0, false, false},  // the POI shift is at 0x5F
        {0x1E, 0, false, false},  // not even the encoding
    };
    for (const Case& c : cases) {
        LblBuilder builder;
        builder.headerLength = c.headerLength;
        const std::string lbl = builder.Build();
        auto tile = TileWith(lbl);
        EXPECT_EQ(tile->GetLblFile().GetCodePage(), c.codePage) << c.headerLength;
        std::wstring text;
        EXPECT_EQ(tile->GetLblFile().GetZipCode(text, 1), c.zips && c.headerLength >= 0x1F) << c.headerLength;
        GarminLabel label;
        EXPECT_EQ(tile->GetLblFile().GetLabel(label, 0, LblFile::LabelKind::Poi), c.pois) << c.headerLength;
    }
}

TEST(LblTablesTest, RoadRecordsOfTheNet)
{
    const std::string lbl = LblBuilder().Build();
    // NET: roads at 0x40, shift 1; records at 0 and 4 name Munich and Bavaria.
    std::string net(0x50, '\0');
    Put(net, 0, 0x37, 2);
    Put(net, 0x15, 0x40, 4);
    Put(net, 0x19, 9, 4);
    net[0x1D] = 1;
    Put(net, 0x40, LblBuilder::Munich | 0x400000, 3);  // bit 22 is a flag
    Put(net, 0x48, LblBuilder::Bavaria, 3);
    auto tile = TileWith(lbl, net);
    struct Case {
        std::uint64_t offset;
        bool ok;
        std::wstring text;
    };
    const Case cases[] = {
        {0, true, L"Munich"},
        {4, false, L""},  // at 0x48 only one byte of the area is left
        {5, false, L""},
        {~0ull, false, L""},
    };
    for (const Case& c : cases) {
        GarminLabel label;
        EXPECT_EQ(tile->GetLblFile().GetLabel(label, c.offset, LblFile::LabelKind::Road), c.ok) << c.offset;
        EXPECT_EQ(label.text, c.text) << c.offset;
    }
}
