/*
 * Exercises the parsing of the protocol list a device announces and the encoding and decoding of
 * its waypoint records, all on byte buffers with no device or link involved. The protocol tests
 * build a packet from a readable string and ask the table what it kept. The record tests encode a
 * waypoint, look at bytes at fixed offsets or decode the record again, and compare the fields that
 * the format can carry. The last test covers the text helpers for fixed-width and zero-terminated
 * strings.
 */
#include "devices/garmin/GarminProtocolTable.h"
#include "devices/garmin/GarminRecords.h"
#include "devices/link/GarminPacket.h"
#include "devices/tables/GarminTables.h"
#include "geo/model/Waypoint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace GarminRecords;

// Turns each entry into three bytes, the tag letter and then the number with its low byte first:
// "D999" gives 'D', 0xE7, 0x03, as 999 is 0x03E7. Entries must be parted by exactly one space,
// because an empty entry makes substr(1) throw.
GarminPacket ProtocolArray(const std::string& entries)
{
    // entries: "A100 D108 L1 ..." as tag and number pairs
    std::vector<std::uint8_t> data;
    std::size_t at = 0;
    while (at < entries.size()) {
        const std::size_t end = entries.find(' ', at);
        const std::string entry = entries.substr(at, end == std::string::npos ? std::string::npos : end - at);
        const unsigned number = static_cast<unsigned>(std::stoul(entry.substr(1)));
        data.push_back(static_cast<std::uint8_t>(entry[0]));
        data.push_back(static_cast<std::uint8_t>(number));
        data.push_back(static_cast<std::uint8_t>(number >> 8));
        // Steps past the space, or to the end of the string after the last entry, which ends the
        // loop.
        at = end == std::string::npos ? entries.size() : end + 1;
    }
    return GarminPacket(253, data.data(), data.size());
}

TEST(GarminProtocolTable, KeepsDataTypesOnlyBehindTheirProtocol)
{
    GarminProtocolTable table;
    // A data type belongs to the application protocol before it, and its index counts from there.
    // D105 comes before any protocol and so belongs to none, while D202, D108 and D210 become 0, 1
    // and 2 of A201.
    ASSERT_TRUE(table.Parse(ProtocolArray("D105 A100 D108 L1 D999 A201 D202 D108 D210 P0 D7 A800")));
    EXPECT_EQ(table.GetLinkProtocol(), 1);
    EXPECT_EQ(table.GetDataType(100, 0), 108);
    EXPECT_EQ(table.GetDataType(100, 1), -1);  // D999 came after L001
    EXPECT_EQ(table.GetDataType(201, 2), 210);
    EXPECT_EQ(table.GetDataType(201, 3), -1);  // D7 came after P0
    EXPECT_TRUE(table.Has(800));
    // 105 was announced as a data type, which must not make it count as a protocol.
    EXPECT_FALSE(table.Has(105));
    EXPECT_EQ(table.GetDataType(300, 0), -1);

    // More than ten data types: the rest is not kept; a partial entry is ignored.
    GarminPacket many = ProtocolArray("A301 D1 D2 D3 D4 D5 D6 D7 D8 D9 D10 D11 D12");
    // Thirteen entries take 39 bytes, so this lone tag is a fortieth byte without a number. Parse
    // still succeeds.
    many.data.push_back('A');
    ASSERT_TRUE(table.Parse(many));
    EXPECT_EQ(table.GetDataType(301, 9), 10);
    EXPECT_EQ(table.GetDataType(301, 10), -1);
    // The first array named L1 and this one names no link protocol, so 0 shows that a new Parse
    // starts from an empty table.
    EXPECT_EQ(table.GetLinkProtocol(), 0);

    // A packet with an id other than 253 is refused, and the refusal also drops what the table
    // held before.
    EXPECT_FALSE(table.Parse(GarminPacket(255)));
    EXPECT_FALSE(table.Has(301));
}

Waypoint Point(const wchar_t* name, double lat, double lon)
{
    Waypoint p;
    p.name = name;
    p.lat = lat;
    p.lon = lon;
    return p;
}

TEST(GarminRecords, WritesNamesAsEachFormatWantsThem)
{
    const Waypoint p = Point(L"abcdefgh", 47.5, 8.25);
    std::vector<std::uint8_t> record;
    // Format 103 has room for six name characters and takes them in upper case, so the last two
    // letters are lost.
    ASSERT_TRUE(EncodeWaypoint(103, p, 255, record));
    ASSERT_EQ(record.size(), 60u);
    EXPECT_EQ(std::string(record.begin(), record.begin() + 6), "ABCDEF");
    EXPECT_EQ(record[58], 10);  // no symbol: 178, written as code 10
    EXPECT_EQ(record[59], 0);

    ASSERT_TRUE(EncodeWaypoint(108, p, 255, record));
    // 48 fixed bytes, then the name with its closing zero (9) and an empty comment that is just
    // its zero (1).
    ASSERT_EQ(record.size(), 48u + 9 + 1);
    EXPECT_EQ(std::string(record.begin() + 48, record.end()), std::string("abcdefgh\0\0", 10));
    EXPECT_EQ(Get16(record.data() + 4), 178u);
    EXPECT_EQ(record[3], 0x60);
    EXPECT_EQ(Get32(record.data() + 36), 0x69045951u);  // 1.0e25: not valid

    // Variable texts are cut to what the link carries.
    Waypoint longComment = p;
    // The fixed part and the name use 57 of the 255 bytes, which leaves 198 for a comment of 400
    // characters.
    longComment.comment = std::wstring(400, L'c');
    ASSERT_TRUE(EncodeWaypoint(108, longComment, 255, record));
    EXPECT_EQ(record.size(), 255u);

    EXPECT_FALSE(EncodeWaypoint(111, p, 255, record));
}

TEST(GarminRecords, SymbolCodesAndDisplayModesMapBothWays)
{
    const GarminSymbolTable symbols;
    struct Case {
        int number;
        int code;
    };
    // 12345 has no code of its own and falls back to 10, the code of symbol 178. The way back does
    // the same: the unknown code 99 gives 178.
    for (const Case c : {Case{0, 6}, Case{8196, 15}, Case{179, 12}, Case{178, 10}, Case{12345, 10}})
        EXPECT_EQ(SymbolNumberToCode(c.number), c.code) << c.number;
    EXPECT_EQ(SymbolCodeToNumber(99), 178);

    Waypoint p = Point(L"X", 1, 2);
    // The waypoint holds the symbol's index in the table, not the device's number, and a negative
    // index means no symbol.
    p.symbol = static_cast<std::int16_t>(symbols.FindByNumber(8196));
    ASSERT_GE(p.symbol, 0);
    p.displayMode = 1;
    std::vector<std::uint8_t> record;
    for (const int format : {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 150, 151, 152, 154, 155}) {
        SCOPED_TRACE(format);
        ASSERT_TRUE(EncodeWaypoint(format, p, 255, record));
        // A fresh waypoint for each format, so that a value decoded by an earlier one cannot hide
        // a field that this format leaves unset.
        Waypoint back;
        ASSERT_TRUE(DecodeWaypoint(format, record.data(), record.size(), back));
        EXPECT_EQ(back.name, L"X");
        EXPECT_NEAR(back.lat, 1, 1e-6);
        EXPECT_NEAR(back.lon, 2, 1e-6);
        const bool hasSymbol = format != 100 && format != 150 && format != 151 && format != 152;
        // A one-byte symbol field cannot hold 8196.
        const int expected = !hasSymbol ? -1 : format == 101 ? symbols.FindByNumber(178) : p.symbol;
        EXPECT_EQ(back.symbol, expected);
        const bool hasDisplay = format == 103 || format == 104 || format == 107 || format == 108 || format == 109 ||
                                format == 110 || format == 155;
        EXPECT_EQ(back.displayMode, hasDisplay ? 1 : -1);
        // Shorter than its format: not read.
        EXPECT_FALSE(DecodeWaypoint(format, record.data(), format >= 108 && format <= 110 ? 40 : record.size() - 1, back));
    }
}

TEST(GarminRecords, RefusesPositionsOffTheGlobeAndKeepsAltitudes)
{
    std::vector<std::uint8_t> record;
    Waypoint p = Point(L"HIGH", 10, 20);
    p.elevation = 1234.5;
    ASSERT_TRUE(EncodeWaypoint(108, p, 255, record));
    Waypoint back;
    ASSERT_TRUE(DecodeWaypoint(108, record.data(), record.size(), back));
    EXPECT_FLOAT_EQ(static_cast<float>(back.elevation), 1234.5f);
    // Format 108 keeps the fraction of the altitude, but 151 stores whole numbers, so 1234.5 comes
    // back as 1234.
    ASSERT_TRUE(EncodeWaypoint(151, p, 255, record));
    ASSERT_TRUE(DecodeWaypoint(151, record.data(), record.size(), back));
    EXPECT_EQ(back.elevation, 1234.0);

    // Latitude of 2^30 + 1 semicircles: beyond 90 degrees.
    ASSERT_TRUE(EncodeWaypoint(110, p, 255, record));
    Put32(record, 24, (1u << 30) + 1);
    EXPECT_FALSE(DecodeWaypoint(110, record.data(), record.size(), back));
    ASSERT_TRUE(EncodeWaypoint(100, p, 255, record));
    // The same check at the south end, below -90 degrees. The cast keeps the two's complement bits
    // of the negative value, and the latitude of format 100 starts right after the six name bytes.
    Put32(record, 6, static_cast<std::uint32_t>(-(1 << 30) - 5));
    EXPECT_FALSE(DecodeWaypoint(100, record.data(), record.size(), back));
}

TEST(GarminRecords, FixedFieldsLoseTrailingSpacesAndZeros)
{
    // Spaces and zeros are mixed at the end, so trimming one kind and then the other once would
    // not be enough. The space between A and B has to stay.
    const std::uint8_t field[8] = {'A', ' ', 'B', ' ', 0, ' ', 0, 0};
    EXPECT_EQ(GetFixed(field, 8), L"A B");
    // No zero follows "two": the end of the buffer closes the last string.
    const std::uint8_t text[] = {'o', 'n', 'e', 0, 't', 'w', 'o'};
    const std::vector<std::wstring> strings = GetStrings(text, sizeof text, 0);
    ASSERT_EQ(strings.size(), 2u);
    EXPECT_EQ(strings[1], L"two");
    // Windows-1252 on the device.
    std::vector<std::uint8_t> out;
    // The u umlaut becomes the single byte 0xFC, where UTF-8 would need two, and a closing zero is
    // added.
    AppendString(out, L"Zürich");
    EXPECT_EQ(out, (std::vector<std::uint8_t>{'Z', 0xFC, 'r', 'i', 'c', 'h', 0}));
}

} // namespace
