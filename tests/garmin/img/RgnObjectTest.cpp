#include "garmin/img/RgnCursor.h"
#include "garmin/img/RgnObject.h"

#include "support/garmin/img/HandTile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kvtest::garmin;

namespace {

enum Kind { Point, Polyline, Polygon };

std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s += static_cast<char>(v);
    return s;
}

} // namespace

TEST(RgnObjectTest, RecordSizesAndTypes)
{
    struct Case {
        const char* what;
        Kind kind;
        bool extended;
        std::string record;
        std::size_t size;
        std::uint32_t type;
    };
    const std::string stream3 = Bytes({0x00, 0x00, 0x00});  // a base byte and two bytes
    const Case cases[] = {
        {"point with POI label and subtype", Point, false, Bytes({0x2A, 0x12, 0x34, 0xC0, 1, 0, 2, 0, 0x05}), 9, 0x2A05},
        {"point", Point, false, Bytes({0x2A, 0x12, 0x34, 0x00, 1, 0, 2, 0}), 8, 0x2A00},
        {"point cut short", Point, false, Bytes({0x2A, 0x12, 0x34, 0x80, 1, 0, 2, 0}), 0, 0},
        {"extended point, label", Point, true, Bytes({0x05, 0x25, 1, 0, 2, 0, 9, 0, 0}), 9, 0x10505},
        {"extended point, label, 1 extra", Point, true, Bytes({0x05, 0xA5, 1, 0, 2, 0, 9, 0, 0, 0x05}), 10, 0x10505},
        {"extended point, 2 extra", Point, true, Bytes({0x05, 0x85, 1, 0, 2, 0, 0x85, 7}), 8, 0x10505},
        {"extended point, 3 extra", Point, true, Bytes({0x05, 0x80, 1, 0, 2, 0, 0xA0, 7, 7}), 9, 0x10500},
        {"extended point, long extra", Point, true, Bytes({0x05, 0x80, 1, 0, 2, 0, 0xE0, 6, 1, 2, 3}), 11, 0x10500},
        {"extended point, long extra cut", Point, true, Bytes({0x05, 0x80, 1, 0, 2, 0, 0xE0, 8, 1, 2, 3}), 0, 0},
        {"extended point, invalid extra", Point, true, Bytes({0x05, 0x80, 1, 0, 2, 0, 0x40}), 0, 0},
        {"extended point, invalid extra C0", Point, true, Bytes({0x05, 0x80, 1, 0, 2, 0, 0xC0}), 0, 0},
        {"polyline", Polyline, false, Bytes({0x46, 1, 0, 0, 0, 0, 0, 0, 2}) + stream3, 12, 0x06},
        {"polyline, two-byte length", Polyline, false, Bytes({0x86, 1, 0, 0, 0, 0, 0, 0, 2, 0}) + stream3, 13, 0x06},
        {"polyline, stream cut", Polyline, false, Bytes({0x06, 1, 0, 0, 0, 0, 0, 0, 3}) + stream3, 0, 0},
        {"polygon", Polygon, false, Bytes({0xBC, 1, 0, 0, 0, 0, 0, 0, 2, 0}) + stream3, 13, 0x3C},
        {"extended polygon, no stream", Polygon, true, Bytes({0x01, 0x22, 0, 0, 0, 0, 0x00, 9, 0, 0}), 9, 0x10102},
        {"extended polygon, no stream, extra", Polygon, true, Bytes({0x01, 0xA2, 0, 0, 0, 0, 0x00, 9, 0, 0, 3}), 10, 0x10102},
        {"extended polyline, short stream", Polyline, true, Bytes({0x01, 0x02, 0, 0, 0, 0, 0x07}) + stream3, 10, 0x10102},
        {"extended polyline, long stream", Polyline, true, Bytes({0x01, 0x02, 0, 0, 0, 0, 0x0E, 0}) + stream3, 11, 0x10102},
        {"extended polyline, stream cut", Polyline, true, Bytes({0x01, 0x02, 0, 0, 0, 0, 0x09}) + stream3, 0, 0},
    };
    for (const Case& c : cases) {
        HandTile hand;
        hand.objects = c.record;
        GarminSubImage& tile = hand.Build();
        RgnObject object;
        object.Set(&tile, 0, tile.GetTre()->GetSubdivision(0, 0), nullptr, nullptr);
        const std::uint8_t* record = hand.Objects();
        if (c.extended)
            object.SetExtended(record, record + c.record.size());
        else
            object.SetStandard(record, record + c.record.size());
        const std::size_t size = c.kind == Point ? object.GetPointRecordSize()
            : c.kind == Polyline                 ? object.GetPolylineRecordSize()
                                                 : object.GetPolygonRecordSize();
        const std::uint32_t type = c.kind == Point ? object.GetPointType()
            : c.kind == Polyline                   ? object.GetPolylineType()
                                                   : object.GetPolygonType();
        EXPECT_EQ(size, c.size) << c.what;
        EXPECT_EQ(type, c.type) << c.what;
    }
}

TEST(RgnObjectTest, PointPositionsAndLabels)
{
    HandTile hand;
    hand.bits = 20;  // 16 units of 24 bits per level unit
    hand.subdivisions[0].lat = 47.5;
    hand.subdivisions[0].lon = 9.5;
    hand.objects = Bytes({0x2A, 0x00, 0x00, 0x00, 0x10, 0x00, 0xF0, 0xFF});  // lon +16, lat -16
    GarminSubImage& tile = hand.Build();
    RgnObject object;
    object.Set(&tile, 0, tile.GetTre()->GetSubdivision(0, 0), hand.Objects(), hand.Objects() + 8);
    GarminPosition p;
    GarminLabel label;
    label.text = L"old";
    ASSERT_TRUE(object.GetPoint(p, &label));
    const double unit = 360.0 / (1 << 20);
    EXPECT_NEAR(p.lat, 47.5 - 16 * unit, CoordUnit);
    EXPECT_NEAR(p.lon, 9.5 + 16 * unit, CoordUnit);
    EXPECT_TRUE(label.text.empty());  // no LBL: the label is emptied, the point stands
    std::wstring text;
    EXPECT_FALSE(object.GetLabelText(text));

    RgnObject empty;
    EXPECT_FALSE(empty.GetPoint(p));
    EXPECT_EQ(empty.GetPointType(), 0u);
    // The caller's bits survive every operation.
    object.SetCallerBits(0xA0);
    object.SetExtended(hand.Objects(), hand.Objects() + 8);
    object.Reset();
    EXPECT_EQ(object.GetCallerBits(), 0xA0);
    EXPECT_TRUE(object.IsEmpty());
}

TEST(RgnObjectTest, BitStreams)
{
    // Base 0x03: longitude 5 bits, latitude 2 bits. Longitude sign free (6
    // bits with the sign), latitude fixed positive.
    LsbBits bits;
    bits.Add(0, 1).Add(1, 1).Add(0, 1);
    bits.Add(0x20, 6).Add(0x03, 6).Add(1, 2);  // escape: 31 + 3 = 34; lat 1
    bits.Add(0x20, 6).Add(0x3F, 6).Add(2, 2);  // escape: 63 - 64 - 31 = -32; lat 2
    const std::string stream = std::string(1, '\x03') + bits.Bytes();
    const auto* s = reinterpret_cast<const std::uint8_t*>(stream.data());
    RgnOffset out[4];
    ASSERT_EQ(DecodeRgnBitstream(out, 4, s, stream.size(), false, false), 3u);
    EXPECT_EQ(out[0].lon, 0);
    EXPECT_EQ(out[1].lon, 34);
    EXPECT_EQ(out[1].lat, 1);
    EXPECT_EQ(out[2].lon, 2);
    EXPECT_EQ(out[2].lat, 3);
    // Capacity 0 counts without writing; a short array gets the first points.
    RgnOffset guard{99, 99, true};
    EXPECT_EQ(DecodeRgnBitstream(&guard, 0, s, stream.size(), false, false), 3u);
    EXPECT_EQ(guard.lat, 99);
    EXPECT_EQ(DecodeRgnBitstream(out, 2, s, stream.size(), false, false), 3u);
    EXPECT_EQ(DecodeRgnBitstream(out, 4, s, 0, false, false), 0u);
    // An escape that runs out of stream ends the points.
    LsbBits cut;
    cut.Add(0, 1).Add(1, 1).Add(0, 1).Add(0x20, 6).Add(0x20, 6);
    const std::string cutStream = std::string(1, '\x03') + cut.Bytes();
    EXPECT_EQ(DecodeRgnBitstream(out, 4, reinterpret_cast<const std::uint8_t*>(cutStream.data()), cutStream.size(),
                  false, false),
        1u);

    // Base 0xA3: latitude 13 bits, longitude 5; 14 and 6 with free signs: 20
    // bits a point after the two sign bits. Six bytes leave 40 bits: one point.
    const std::string wide = std::string("\xA3", 1) + std::string(5, '\0');
    const auto* w = reinterpret_cast<const std::uint8_t*>(wide.data());
    EXPECT_EQ(DecodeRgnBitstream(out, 4, w, 6, false, false), 2u);
    EXPECT_EQ(DecodeRgnBitstream(out, 4, w, 3, false, false), 1u);  // 14 bits: none
    // The extended form skips one bit more: 39 bits still hold a point.
    EXPECT_EQ(DecodeRgnBitstream(out, 4, w, 6, false, true), 2u);

    // Base 0x00 with free signs: 3 + 3 bits a point, and a node bit after
    // each when the road has them. Two bytes after the base leave 16 bits:
    // the padding after the last point is no point of its own.
    const std::uint8_t small[3] = {0x00, 0x00, 0x00};
    struct Padding {
        bool extraBit;
        std::size_t points;
    };
    for (const Padding& c : {Padding{false, 3}, Padding{true, 2}}) {
        // 2 sign bits, then 6-bit points: 14 bits hold two.
        // 2 sign bits and the first point's node bit, then 7-bit points:
        // 13 bits hold one; the 6 left are padding.
        EXPECT_EQ(DecodeRgnBitstream(out, 4, small, 3, c.extraBit, false), c.points) << c.extraBit;
    }
}

TEST(RgnObjectTest, NodeMarkersOnExactlyTheMarkedPoints)
{
    // Base 0x00: 2 bits each. Longitude sign free (3 bits), latitude fixed
    // positive; an extra bit after each point; the first point's extra bit
    // is skipped at the start. 4 + 6 x 6 bits fill five bytes exactly.
    LsbBits bits;
    bits.Add(0, 1).Add(1, 1).Add(0, 1);  // signs
    bits.Add(1, 1);                      // the first point's extra bit: skipped
    const int lats[6] = {1, 0, 2, 1, 0, 3};
    const bool marks[6] = {true, false, true, false, false, true};
    for (int i = 0; i < 6; ++i)
        bits.Add(1, 3).Add(static_cast<unsigned>(lats[i]), 2).Add(marks[i] ? 1 : 0, 1);
    ASSERT_EQ(bits.Bytes().size(), 5u);
    const std::string stream = std::string(1, '\0') + bits.Bytes();
    std::string record = Bytes({0x06, 0, 0, 0x40, 0, 0, 0, 0, static_cast<int>(stream.size() - 1)}) + stream;
    HandTile hand;
    hand.subdivisions[0].flags = 0x40;
    hand.objects = record;
    GarminSubImage& tile = hand.Build();
    RgnCursor cursor;
    ASSERT_TRUE(cursor.BeginPolylines(tile, 0, 0));
    GarminPosition plain[8], marked[8];
    ASSERT_EQ(cursor.Object().GetPolylinePoints(plain, 8), 7u);
    ASSERT_EQ(cursor.Object().GetPolylinePoints(marked, 8, nullptr, true), 7u);
    const bool expected[7] = {false, true, false, true, false, false, true};
    for (int i = 0; i < 7; ++i) {
        EXPECT_LT(plain[i].lon, 180) << i;
        EXPECT_EQ(marked[i].lon, plain[i].lon + (expected[i] ? NodeMarkerShift : 0.0)) << i;
        EXPECT_EQ(marked[i].lat, plain[i].lat) << i;
    }
    EXPECT_NEAR(plain[6].lon - plain[0].lon, 6 * CoordUnit, 1e-12);
    EXPECT_NEAR(plain[6].lat - plain[0].lat, 7 * CoordUnit, 1e-12);
    // Polygons read the extra bits and drop them.
    hand.subdivisions[0].flags = 0x80;
    GarminSubImage& asPolygon = hand.Build();
    ASSERT_TRUE(cursor.BeginPolygons(asPolygon, 0, 0));
    ASSERT_EQ(cursor.Object().GetPolygonPoints(marked, 8), 7u);
    EXPECT_EQ(marked[1].lon, plain[1].lon);
    EXPECT_FALSE(cursor.Next());
}

TEST(RgnObjectTest, KindRangesOfASubdivision)
{
    // Flags 0xD0: points, polylines, polygons; a table of two offsets.
    const std::string point = Bytes({0x2A, 0, 0, 0, 0, 0, 0, 0});
    const std::string line = Bytes({0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0x00});
    const std::string polygon = Bytes({0x3C, 0, 0, 0, 0, 0, 0, 0, 0, 0x00});
    std::string objects = Bytes({12, 0, 22, 0}) + point + line + polygon;
    HandTile hand;
    hand.subdivisions = {{0xD0, 0}, {0x10, static_cast<std::uint32_t>(objects.size())}};
    hand.objects = objects + point;
    GarminSubImage& tile = hand.Build();
    const std::uint8_t* base = hand.Objects();
    struct Case {
        GarminSubImage::RgnKind kind;
        bool ok;
        std::ptrdiff_t start, end;
    };
    const Case cases[] = {
        {GarminSubImage::RgnPoints, true, 4, 12},
        {GarminSubImage::RgnIndexedPoints, false, 0, 0},
        {GarminSubImage::RgnPolylines, true, 12, 22},
        {GarminSubImage::RgnPolygons, true, 22, 32},  // up to the next subdivision's objects
    };
    for (const Case& c : cases) {
        const std::uint8_t* start = nullptr;
        const std::uint8_t* end = nullptr;
        ASSERT_EQ(tile.GetSubdivisionRgnRange(start, end, 0, 0, c.kind), c.ok) << c.kind;
        if (c.ok) {
            EXPECT_EQ(start - base, c.start) << c.kind;
            EXPECT_EQ(end - base, c.end) << c.kind;
        }
    }
    EXPECT_EQ(tile.GetSubdivisionRgnSize(0, 0), 32u);
    EXPECT_EQ(tile.GetSubdivisionRgnSize(0, 1), 8u);  // the last one ends with the data
    const std::uint8_t* start = nullptr;
    const std::uint8_t* end = nullptr;
    EXPECT_FALSE(tile.GetSubdivisionRgnRange(start, end, 0, 2, GarminSubImage::RgnPoints));

    // Offsets that point outside the area or backwards are clipped: no range
    // leaves the subdivision, an inverted one is empty.
    struct Bad {
        int first, second;
        std::ptrdiff_t lineStart, lineEnd, polygonStart, polygonEnd;
    };
    const Bad bads[] = {
        {200, 300, 32, 32, 32, 32},
        {22, 12, 22, 22, 12, 32},
        {0, 1, 4, 4, 4, 32},
    };
    for (const Bad& b : bads) {
        HandTile h;
        std::string o = objects;
        o[0] = static_cast<char>(b.first);
        o[2] = static_cast<char>(b.second);
        h.subdivisions = {{0xD0, 0}, {0x10, static_cast<std::uint32_t>(o.size())}};
        h.objects = o + point;
        GarminSubImage& t = h.Build();
        const std::uint8_t* a = nullptr;
        const std::uint8_t* z = nullptr;
        ASSERT_TRUE(t.GetSubdivisionRgnRange(a, z, 0, 0, GarminSubImage::RgnPolylines));
        EXPECT_EQ(a - h.Objects(), b.lineStart) << b.first;
        EXPECT_EQ(z - h.Objects(), b.lineEnd) << b.first;
        ASSERT_TRUE(t.GetSubdivisionRgnRange(a, z, 0, 0, GarminSubImage::RgnPolygons));
        EXPECT_EQ(a - h.Objects(), b.polygonStart) << b.first;
        EXPECT_EQ(z - h.Objects(), b.polygonEnd) << b.first;
        // Cursors stay inside: count what they hand out.
        RgnCursor cursor;
        int n = 0;
        for (bool more = cursor.BeginPolylines(t, 0, 0); more; more = cursor.Next()) {
            EXPECT_GE(cursor.GetPosition(), h.Objects() + 4);
            EXPECT_LE(cursor.GetEnd(), h.Objects() + 32);
            ++n;
        }
        EXPECT_LE(n, 2);
    }
}

TEST(RgnObjectTest, ExtendedRangesAndTheCursorWalk)
{
    // Two subdivisions with extended points; the last one's range ends at
    // the end of its section. Subdivision 1 holds a record with an invalid
    // extra-byte head after a good one: the walk ends there.
    const std::string good = Bytes({0x05, 0x01, 1, 0, 2, 0});
    const std::string bad = Bytes({0x05, 0x81, 1, 0, 2, 0, 0x40});
    HandTile hand;
    hand.subdivisions = {{0x10, 0}, {0x10, 8}};
    hand.objects = Bytes({0x2A, 0, 0, 0, 0, 0, 0, 0}) + Bytes({0x2B, 0, 0, 0, 0, 0, 0, 0});
    hand.extendedPoints = good + good + good + bad + good;
    hand.extendedOffsets = {{0, 0, 0}, {0, 0, 12}};
    GarminSubImage& tile = hand.Build();
    const std::uint8_t* start = nullptr;
    const std::uint8_t* end = nullptr;
    ASSERT_TRUE(tile.GetExtendedRange(start, end, 0, 0, GarminSubImage::ExtendedPoints));
    EXPECT_EQ(end - start, 12);
    ASSERT_TRUE(tile.GetExtendedRange(start, end, 0, 1, GarminSubImage::ExtendedPoints));
    EXPECT_EQ(end - start, static_cast<std::ptrdiff_t>(good.size() + bad.size() + good.size()));

    struct Case {
        unsigned index;
        std::vector<std::uint32_t> types;
    };
    const Case cases[] = {
        {0, {0x2A00, 0x10501, 0x10501}},
        {1, {0x2B00, 0x10501}},  // the invalid record ends the walk
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> types;
        RgnCursor cursor;
        for (bool more = cursor.BeginPoints(tile, 0, c.index); more; more = cursor.Next())
            types.push_back(cursor.Object().GetPointType());
        EXPECT_EQ(types, c.types) << c.index;
    }
    RgnCursor cursor;
    EXPECT_FALSE(cursor.BeginPolylines(tile, 0, 0));
    EXPECT_FALSE(cursor.BeginPoints(tile, 0, 5));
    EXPECT_FALSE(cursor.Next());
}

TEST(RgnObjectTest, PointLabelsByTextOrPoiRecord)
{
    // Labels "DINER" at 1 and "CAFE" at 7; a POI record at 0x3412 names the
    // cafe. Points with the label bytes 0x12 0x34 0xC0 (POI record, subtype)
    // and 0x07 0x00 0x00 (a label) name the cafe both.
    const std::string texts = std::string(1, '\0') + "DINER" + '\0' + "CAFE" + '\0';
    std::string lbl(0x60, '\0');
    PutLE(lbl, 0, 0x60, 2);
    PutLE(lbl, 0x15, 0x60, 4);
    PutLE(lbl, 0x19, texts.size(), 4);
    lbl[0x1E] = 9;
    lbl += texts;
    const std::size_t pois = lbl.size();
    lbl += std::string(0x3412 + 3, '\0');
    PutLE(lbl, pois + 0x3412, 7, 3);
    PutLE(lbl, 0x57, pois, 4);
    PutLE(lbl, 0x5B, 0x3412 + 3, 4);
    struct Case {
        std::string record;
        bool extended;
        std::wstring label;
    };
    const Case cases[] = {
        {Bytes({0x2A, 0x12, 0x34, 0xC0, 0, 0, 0, 0, 0x0E}), false, L"Cafe"},
        {Bytes({0x2A, 0x07, 0x00, 0x00, 0, 0, 0, 0}), false, L"Cafe"},
        {Bytes({0x2A, 0x01, 0x00, 0x40, 0, 0, 0, 0}), false, L""},     // POI record 1 does not fit
        {Bytes({0x05, 0x21, 0, 0, 0, 0, 0x01, 0, 0}), true, L"Diner"},  // extended, with a label
        {Bytes({0x05, 0x01, 0, 0, 0, 0}), true, L""},                   // extended, without
    };
    for (const Case& c : cases) {
        HandTile hand;
        hand.objects = c.record;
        hand.lbl = lbl;
        GarminSubImage& tile = hand.Build();
        RgnObject object;
        object.Set(&tile, 0, tile.GetTre()->GetSubdivision(0, 0), nullptr, nullptr);
        const std::uint8_t* record = hand.Objects();
        if (c.extended)
            object.SetExtended(record, record + c.record.size());
        else
            object.SetStandard(record, record + c.record.size());
        GarminPosition p;
        GarminLabel label;
        ASSERT_TRUE(object.GetPoint(p, &label)) << c.record.size();
        EXPECT_EQ(label.text, c.label);
        std::wstring text;
        EXPECT_EQ(object.GetLabelText(text), !c.label.empty());
        EXPECT_EQ(text, c.label);
    }
}
