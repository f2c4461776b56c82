/*
 * Tests road records of the NET subfile, reached from map lines and from the sorted index. The
 * town map test goes both ways: a line gives its record, the record gives the line's name and
 * points again, and the index must arrive at the same set of records. The other tests assemble
 * small NET subfiles byte by byte, so that field forms, truncated records, shifted offsets and
 * misplaced references can be checked one at a time. Records are compared by address, which works
 * because the pointers lead into the attached NET data.
 */
#include "garmin/img/GarminImgFileComplete.h"
#include "garmin/img/NetRoad.h"
#include "garmin/img/RgnCursor.h"

#include "support/garmin/img/HandTile.h"
#include "support/garmin/img/ImgFixtures.h"

#include "platform/files/PathBytes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace kvtest::garmin;

namespace {

// Taking int values lets bytes from 0x80 up stand in the braces without a narrowing error.
// Appending them one at a time also keeps the zero bytes.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s += static_cast<char>(v);
    return s;
}

// A NET subfile: the road records at 0x37, then the sorted index.
std::string MakeNet(const std::string& roads, unsigned shift, const std::string& index = {}, unsigned recordSize = 0)
{
    std::string net(0x37, '\0');
    PutLE(net, 0, 0x37, 2);
    PutLE(net, 0x15, 0x37, 4);
    PutLE(net, 0x19, roads.size(), 4);
    net[0x1D] = static_cast<char>(shift);
    // The index follows the road records directly: with 16 bytes of roads it starts at 0x37 + 16 =
    // 0x47.
    PutLE(net, 0x27, 0x37 + roads.size(), 4);
    PutLE(net, 0x2B, index.size(), 4);
    PutLE(net, 0x2F, recordSize, 2);
    net += roads + index;
    net.resize(std::max<std::size_t>(net.size(), 21), '\0');
    return net;
}

// An LBL whose ZIP table has the given number of 3-byte records.
std::string MakeLbl(unsigned zips)
{
    std::string lbl(0x7C, '\0');
    PutLE(lbl, 0, 0x7C, 2);
    PutLE(lbl, 0x72, 0x7C, 4);
    PutLE(lbl, 0x76, zips * 3, 4);
    PutLE(lbl, 0x7A, 3, 2);
    lbl += std::string(zips * 3, '\0');
    return lbl;
}

const std::uint8_t* Data(const std::string& s)
{
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

} // namespace

TEST(NetRoadTest, RoadsOfTheTownMap)
{
    GarminImgFileComplete image;
    ASSERT_TRUE(image.Open(PathToWide(FixturePath("town1252.img"))));
    auto tile = image.CreateFactory()->CreateSubImage();
    ASSERT_TRUE(tile);
    std::set<const std::uint8_t*> fromLines;
    bool sawMain = false;
    RgnCursor cursor;
    for (bool more = cursor.BeginPolylines(*tile, 0, 0); more; more = cursor.Next()) {
        const RgnObject& line = cursor.Object();
        GarminLabel label;
        GarminPosition points[16];
        const std::size_t n = line.GetPolylinePoints(points, 16, &label);
        ASSERT_TRUE(line.HasNetRoad());  // every line of the town is a road
        std::uint64_t offset = 0;
        const std::uint8_t* record = line.GetNetRoad(&offset);
        ASSERT_NE(record, nullptr);
        fromLines.insert(record);
        NetRoad road(*tile, record);
        ASSERT_TRUE(road.IsValid());
        GarminLabel first;
        ASSERT_TRUE(tile->GetLblFile().GetLabel(first, road.GetLabelOffset(0), LblFile::LabelKind::Text));
        EXPECT_EQ(first.text, label.text);
        // The road leads back to this line's points at level 0.
        std::vector<GarminPosition> positions;
        // The points must be those the line itself gave, so the record's reference has to lead to
        // this very line and not just to one with the same name.
        EXPECT_EQ(road.GetPolylines(positions, 0), n);
        ASSERT_EQ(positions.size(), n);
        for (std::size_t i = 0; i < n; ++i) {
            EXPECT_EQ(positions[i].lat, points[i].lat);
            EXPECT_EQ(positions[i].lon, points[i].lon);
        }
        if (label.text == L"Main Street")
            sawMain = true;
    }
    EXPECT_TRUE(sawMain);
    EXPECT_EQ(fromLines.size(), 4u);  // Main Street, O'Neil Road, B 31, Café Zürich Lane
    // The sorted index reaches every road.
    std::set<const std::uint8_t*> fromIndex;
    for (NetRoadIndexCursor index(*tile, 0); index.IsValid(); index.Next()) {
        ASSERT_NE(index.GetRoad(), nullptr);
        fromIndex.insert(index.GetRoad());
        GarminLabel label;
        EXPECT_TRUE(tile->GetLblFile().GetLabel(label, index.GetLabelOffset(), LblFile::LabelKind::Text));
    }
    // Equality works in both directions: the index misses no road that a line names and lists none
    // that no line names.
    EXPECT_EQ(fromIndex, fromLines);
    // A road's polylines on a level where it has none, or beyond its levels.
    NetRoad road(*tile, *fromLines.begin());
    std::vector<GarminPosition> positions;
    EXPECT_EQ(road.GetPolylines(positions, 9), 0u);
}

TEST(NetRoadTest, RecordLayouts)
{
    // Label offsets are 3 bytes, low byte first, and the top bit of the third byte marks the last
    // one. These are 0x10 and 0x20; the mark must not show up in the offset read back.
    const std::string twoLabels = Bytes({0x10, 0, 0, 0x20, 0, 0x80});
    struct Case {
        const char* what;
        std::string record;
        unsigned zips;
        bool valid;
        unsigned labels;
        bool node;
        std::uint32_t nodeOffset;
        NetRoad::FieldForm numberForm;
        std::uint32_t singleZip;
    };
    // After the labels come a flag byte, three more bytes and the level counts, whose last byte
    // has its top bit set; 0x80 is thus a single level without references. In the first row flag
    // 0x40 announces a node, 0x01 selects a 16-bit offset, and 0x34 0x12 gives 0x1234. A single
    // ZIP number takes one byte as long as 255 records exist; with 256 it takes two, so the same
    // bytes give 0x34 or 0x1234.
    const Case cases[] = {
        {"node with a 16-bit offset", twoLabels + Bytes({0x40, 0, 0, 0, 0x80, 0x01, 0x34, 0x12}), 0, true, 2, true,
            0x1234, NetRoad::Absent, 0},
        {"node with a 24-bit offset", twoLabels + Bytes({0x40, 0, 0, 0, 0x80, 0x02, 0x56, 0x34, 0x12}), 0, true, 2,
            true, 0x123456, NetRoad::Absent, 0},
        {"node of no form", twoLabels + Bytes({0x40, 0, 0, 0, 0x80, 0x03, 0x56, 0x34, 0x12}), 0, true, 2, false, 0,
            NetRoad::Absent, 0},
        {"number field form 2: no node", twoLabels + Bytes({0x50, 0, 0, 0, 0x80, 0x05, 0xBC, 0x01, 0x02}), 0, true, 2,
            false, 0, NetRoad::Single, 0},
        {"single ZIP, 255 records", twoLabels + Bytes({0x10, 0, 0, 0, 0x80, 0, 0xF8, 0x34, 0x12}), 255, true, 2, false,
            0, NetRoad::Absent, 0x34},
        {"single ZIP, 256 records", twoLabels + Bytes({0x10, 0, 0, 0, 0x80, 0, 0xF8, 0x34, 0x12}), 256, true, 2, false,
            0, NetRoad::Absent, 0x1234},
        {"single ZIP past the end", twoLabels + Bytes({0x10, 0, 0, 0, 0x80, 0, 0xF8, 0x34}), 256, false, 0, false, 0,
            NetRoad::Absent, 0},
        {"unterminated labels", Bytes({0x10, 0, 0, 0x20, 0, 0}), 0, false, 0, false, 0, NetRoad::Absent, 0},
        {"unterminated level counts", twoLabels + Bytes({0x00, 0, 0, 0, 0x01, 0x01}), 0, false, 0, false, 0,
            NetRoad::Absent, 0},
        {"references past the end", twoLabels + Bytes({0x00, 0, 0, 0, 0x82, 1, 1, 0}), 0, false, 0, false, 0,
            NetRoad::Absent, 0},
    };
    for (const Case& c : cases) {
        HandTile hand;
        // The record is the entire road area, so reading past its last byte also means leaving the
        // area, which the invalid rows depend on.
        hand.net = MakeNet(c.record, 0);
        if (c.zips)
            hand.lbl = MakeLbl(c.zips);
        GarminSubImage& tile = hand.Build();
        const std::uint8_t* record = tile.GetNet()->data + 0x37;
        NetRoad road(tile, record);
        EXPECT_EQ(road.IsValid(), c.valid) << c.what;
        if (!c.valid)
            continue;
        EXPECT_EQ(road.GetLabelCount(), c.labels) << c.what;
        EXPECT_EQ(road.GetLabelOffset(1), 0x20u) << c.what;
        // Asking for a label past the last one gives 0, the offset that means no label.
        EXPECT_EQ(road.GetLabelOffset(2), 0u) << c.what;
        EXPECT_EQ(road.GetNodePointer() != nullptr, c.node) << c.what;
        EXPECT_EQ(road.GetNodeOffset(), c.nodeOffset) << c.what;
        EXPECT_EQ(road.GetNumberForm(), c.numberForm) << c.what;
        EXPECT_EQ(road.GetSingleZip(), c.singleZip) << c.what;
    }
}

TEST(NetRoadTest, IndexEntriesAndShiftedOffsets)
{
    // Two roads: one with two labels at 0, one with one label at 8 (offset 4
    // with the shift of 1).
    const std::string roads = Bytes({0x10, 0, 0, 0x20, 0, 0x80, 0x00, 0x80}) + Bytes({0x30, 0, 0x80, 0, 0, 0, 0, 0x80});
    // Index entries: road 0 by label 1, road 4 by label 0, road 0 by label 3,
    // an offset past the records.
    const std::string index = Bytes({0x00, 0, 0x40}) + Bytes({0x04, 0, 0x00}) + Bytes({0x00, 0, 0xC0}) +
        Bytes({0x40, 0, 0x00});
    // An index entry holds a road offset in its low 22 bits and a label number in the two bits
    // above: 0x00 0x00 0x40 is road 0 with label 1. The offset is shifted like the others, so 4
    // becomes byte 8, and 0x40 becomes byte 128, far behind the 16 bytes of records.
    HandTile hand;
    hand.net = MakeNet(roads, 1, index, 3);
    // A standard polyline naming road 4.
    hand.subdivisions[0].flags = 0x40;
    // The label field reads 0x800004. Its top bit says that the rest is a NET offset and not a
    // text offset.
    hand.objects = Bytes({0x06, 0x04, 0x00, 0x80, 0, 0, 0, 0, 0, 0x00});
    GarminSubImage& tile = hand.Build();
    const std::uint8_t* records = tile.GetNet()->data + 0x37;
    struct Entry {
        const std::uint8_t* road;
        std::uint32_t label;
    };
    // A bad entry does not end the walk. A label number the road does not have gives offset 0, and
    // an offset past the records gives a null road; the cursor stays valid in both cases.
    const std::vector<Entry> expected = {{records, 0x20}, {records + 8, 0x30}, {records, 0}, {nullptr, 0}};
    std::size_t i = 0;
    for (NetRoadIndexCursor cursor(tile, 0); cursor.IsValid(); cursor.Next(), ++i) {
        ASSERT_LT(i, expected.size());
        EXPECT_EQ(cursor.GetRoad(), expected[i].road) << i;
        EXPECT_EQ(cursor.GetLabelOffset(), expected[i].label) << i;
    }
    EXPECT_EQ(i, expected.size());
    NetRoadIndexCursor late(tile, 3);
    EXPECT_TRUE(late.IsValid());
    NetRoadIndexCursor beyond(tile, 99);
    EXPECT_FALSE(beyond.IsValid());

    RgnCursor cursor;
    ASSERT_TRUE(cursor.BeginPolylines(tile, 0, 0));
    std::uint64_t offset = 0;
    EXPECT_EQ(cursor.Object().GetNetRoad(&offset), records + 8);
    // The offset is reported as stored, before the shift, while the pointer above is already 8
    // bytes in.
    EXPECT_EQ(offset, 4u);
}

TEST(NetRoadTest, ReferencesIntoAnotherLevelAreSkipped)
{
    // The town map's TRE and RGN with a NET of one road: its level-0
    // reference names a subdivision of level 1, its level-1 reference the
    // first line of level 1 (subdivision number 3).
    const std::string town = FixtureBytes("town6.img");
    // Block positions and sizes of the two subfiles in this fixture; they must be adjusted if the
    // map is built anew with another layout.
    const std::string tre = town.substr(9 * 512, 699);
    const std::string rgn = town.substr(8 * 512, 329);
    const std::string net = MakeNet(Bytes({0, 0, 0x80, 0, 0, 0, 0, 0x01, 0x81, 1, 3, 0, 1, 3, 0}), 0);
    GarminSubImage tile(0);
    ASSERT_TRUE(tile.Attach(GarminTre, Data(tre), tre.size()));
    ASSERT_TRUE(tile.Attach(GarminRgn, Data(rgn), rgn.size()));
    ASSERT_TRUE(tile.Attach(GarminNet, Data(net), net.size()));
    NetRoad road(tile, tile.GetNet()->data + 0x37);
    ASSERT_TRUE(road.IsValid());
    std::vector<GarminPosition> positions;
    EXPECT_EQ(road.GetPolylines(positions, 0), 0u);
    EXPECT_EQ(road.GetPolylines(positions, 1), 3u);  // Main Street at level 1
    EXPECT_EQ(road.GetPolylines(positions, 2), 0u);
    // The last call found nothing and left the three earlier positions in place, so a caller that
    // reuses the vector has to clear it.
    EXPECT_EQ(positions.size(), 3u);
}
