// The EXIF reader on TIFF blocks built here in both byte orders: what it
// keeps, and every offset, count and pointer that leads outside the block or
// back into a directory already read makes it refuse the block. Each block
// is a heap string of its exact length, so a read past it is a sanitizer
// finding.
#include "filters/photo/ExifReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// A block with an EXIF directory (DateTimeOriginal) and a GPS directory
// (latitude reference and latitude, altitude reference and altitude, and a
// processing method the reader is not asked for, with an offset far out).
struct Block {
    // True puts the most significant byte first ("MM"), false the least ("II"); Put16 and Put32 go
    // by it.
    bool big = false;
    std::string bytes;
    // Offsets of the parts.
    std::size_t ifd0 = 8;
    // Each directory takes 2 bytes of count, 12 per entry and 4 for the offset of the next one,
    // and the parts follow without gaps: 8 + 2 + 2 * 12 + 4 = 38, 38 + 2 + 12 + 4 = 56, 56 + 2 + 5
    // * 12 + 4 = 122.
    std::size_t exif = 38;
    std::size_t gps = 56;
    std::size_t data = 122;

    // Overwrites two bytes in place, so the block must already have its full length. 0x8769
    // becomes 87 69 in a big-endian block and 69 87 in a little-endian one.
    void Put16(std::size_t at, std::uint16_t v)
    {
        bytes[at + (big ? 0 : 1)] = static_cast<char>(v >> 8);
        bytes[at + (big ? 1 : 0)] = static_cast<char>(v & 0xFF);
    }
    void Put32(std::size_t at, std::uint32_t v)
    {
        // i counts from the most significant byte, which goes to the first place or,
        // little-endian, to the fourth.
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<std::size_t>(big ? i : 3 - i)] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
    }
    // The value goes in as one 32-bit number, right for offsets and longs. Text and single bytes
    // held in the entry itself must be written over it afterwards, since their place does not
    // depend on the byte order.
    void Entry(std::size_t at, std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value)
    {
        Put16(at, tag);
        Put16(at + 2, type);
        Put32(at + 4, count);
        Put32(at + 8, value);
    }
    // The place of the n-th entry of a directory.
    static std::size_t At(std::size_t directory, std::size_t n) { return directory + 2 + 12 * n; }

    // The data part holds 20 bytes of date, 24 of latitude and 8 of altitude: 122 + 52 = 174. The
    // zero fill also leaves every directory's next offset at 0, which ends the chain.
    explicit Block(bool bigEndian) : big(bigEndian), bytes(174, '\0')
    {
        bytes.replace(0, 2, big ? "MM" : "II");
        Put16(2, 42);
        Put32(4, static_cast<std::uint32_t>(ifd0));
        Put16(ifd0, 2);
        Entry(At(ifd0, 0), 0x8769, ExifReader::Long, 1, static_cast<std::uint32_t>(exif));
        Entry(At(ifd0, 1), 0x8825, ExifReader::Long, 1, static_cast<std::uint32_t>(gps));
        Put16(exif, 1);
        Entry(At(exif, 0), 0x9003, ExifReader::Ascii, 20, static_cast<std::uint32_t>(data));
        // The explicit length keeps the closing NUL, which the count of 20 includes: 19 characters
        // and one zero.
        bytes.replace(data, 20, std::string("2019:07:14 10:00:00\0", 20));
        Put16(gps, 5);
        Entry(At(gps, 0), 1, ExifReader::Ascii, 2, 0);
        // Two bytes fit in the entry's four-byte value field, which starts 8 bytes into the entry,
        // so no offset is involved.
        bytes.replace(At(gps, 0) + 8, 2, std::string("N\0", 2));
        Entry(At(gps, 1), 2, ExifReader::Rational, 3, static_cast<std::uint32_t>(data + 20));
        // Three numerator and denominator pairs: 47/1 degrees, 30/1 minutes and 36/10 seconds, or
        // 47.501 degrees.
        const std::uint32_t angle[6] = {47, 1, 30, 1, 36, 10};
        for (std::size_t i = 0; i < 6; ++i)
            Put32(data + 20 + 4 * i, angle[i]);
        Entry(At(gps, 2), 5, ExifReader::Byte, 1, 0);
        // Written as a byte, because Put32 would leave the 1 in the field's last place in a
        // big-endian block.
        bytes[At(gps, 2) + 8] = 1;
        Entry(At(gps, 3), 6, ExifReader::Rational, 1, static_cast<std::uint32_t>(data + 44));
        Put32(data + 44, 125);
        Put32(data + 48, 10);
        // A reader that checked this offset would refuse even the undamaged block; the tests that
        // expect success rely on the entry being passed over.
        Entry(At(gps, 4), 27, ExifReader::Undefined, 100, 0xFFFFFF00u);
    }
};

ExifReader MakeReader()
{
    // The tags wanted from the EXIF directory, then those from the GPS directory. Several are not
    // in the block, and 27 is left out on purpose of the list.
    return ExifReader({0x9003, 0x9011}, {1, 2, 3, 4, 5, 6, 7, 29});
}

std::vector<std::uint32_t> Longs(const std::string& value)
{
    // Copies the numbers in the machine's own byte order, so equal results for both kinds of block
    // show that the reader has converted them.
    std::vector<std::uint32_t> longs(value.size() / 4);
    std::memcpy(longs.data(), value.data(), longs.size() * 4);
    return longs;
}

} // namespace

TEST(ExifReader, BothByteOrdersGiveTheSameEntries)
{
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big ? "MM" : "II");
        const Block block(big);
        ExifReader reader = MakeReader();
        ASSERT_TRUE(reader.Read(block.bytes));
        ASSERT_EQ(reader.ExifEntries().size(), 1u);
        EXPECT_EQ(reader.ExifEntries()[0].value, std::string("2019:07:14 10:00:00\0", 20));
        const std::vector<ExifEntry>& gps = reader.GpsEntries();
        ASSERT_EQ(gps.size(), 4u); // the processing method was not asked for
        EXPECT_EQ(gps[0].tag, 1);
        EXPECT_EQ(gps[0].type, ExifReader::Ascii);
        EXPECT_EQ(gps[0].value, std::string("N\0", 2));
        EXPECT_EQ(gps[1].tag, 2);
        EXPECT_EQ(gps[1].count, 3u);
        EXPECT_EQ(Longs(gps[1].value), (std::vector<std::uint32_t>{47, 1, 30, 1, 36, 10}));
        // One byte long: the value has the size its type and count give, not that of the four-byte
        // field.
        EXPECT_EQ(gps[2].value, std::string(1, '\1'));
        EXPECT_EQ(Longs(gps[3].value), (std::vector<std::uint32_t>{125, 10}));
    }
}

TEST(ExifReader, DamagedBlocksAreRefused)
{
    struct Case {
        const char* what;
        std::function<void(Block&)> damage;
    };
    // Offsets are measured against the 174 bytes: at 173 only half of a directory's count is left,
    // and a latitude at 166 has 8 of its 24 bytes. In the GPS directory nine entries end at 56 + 2
    // + 9 * 12 = 166, a tenth would end at 178.
    const Case cases[] = {
        {"no byte order", [](Block& b) { b.bytes.replace(0, 2, "IM"); }},
        {"no 42", [](Block& b) { b.Put16(2, 43); }},
        {"first directory past the end", [](Block& b) { b.Put32(4, 174); }},
        {"first directory pointer 2^32-1", [](Block& b) { b.Put32(4, 0xFFFFFFFFu); }},
        {"first directory claims 65535 entries", [](Block& b) { b.Put16(b.ifd0, 0xFFFF); }},
        {"GPS directory claims 10 entries, 9 fit", [](Block& b) { b.Put16(b.gps, 10); }},
        {"GPS directory's count past the end", [](Block& b) { b.Put32(Block::At(b.ifd0, 1) + 8, 173); }},
        {"EXIF pointer of type ASCII", [](Block& b) { b.Put16(Block::At(b.ifd0, 0) + 2, ExifReader::Ascii); }},
        {"GPS pointer of count 0", [](Block& b) { b.Put32(Block::At(b.ifd0, 1) + 4, 0); }},
        {"latitude 8 bytes from the end", [](Block& b) { b.Put32(Block::At(b.gps, 1) + 8, 166); }},
        {"latitude offset 2^32-8", [](Block& b) { b.Put32(Block::At(b.gps, 1) + 8, 0xFFFFFFF8u); }},
        // 8 times the count is 8 in 32 bits.
        {"latitude of 2^29+1 rationals", [](Block& b) { b.Put32(Block::At(b.gps, 1) + 4, 0x20000001u); }},
        // 4 times the count is 4 in 32 bits: the value would fit in the entry.
        {"altitude reference of 2^30+1 longs",
         [](Block& b) {
             // The type has to change too: with one-byte elements the product would not wrap
             // round.
             b.Put16(Block::At(b.gps, 2) + 2, ExifReader::Long);
             b.Put32(Block::At(b.gps, 2) + 4, 0x40000001u);
         }},
        {"date past the end", [](Block& b) { b.Put32(Block::At(b.exif, 0) + 4, 0x100); }},
        {"EXIF directory is the first one", [](Block& b) { b.Put32(Block::At(b.ifd0, 0) + 8, 8); }},
        {"GPS directory is the first one", [](Block& b) { b.Put32(Block::At(b.ifd0, 1) + 8, 8); }},
        {"GPS directory is the EXIF one",
         [](Block& b) { b.Put32(Block::At(b.ifd0, 1) + 8, static_cast<std::uint32_t>(b.exif)); }},
    };
    for (const bool big : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(big ? "MM: " : "II: ") + c.what);
            Block block(big);
            c.damage(block);
            ExifReader reader = MakeReader();
            EXPECT_FALSE(reader.Read(block.bytes));
            // Nothing may be kept from a refused block, even where only the GPS part is damaged
            // and the date could still be read.
            EXPECT_TRUE(reader.ExifEntries().empty());
            EXPECT_TRUE(reader.GpsEntries().empty());
            EXPECT_LE(reader.Offset(), block.bytes.size());
        }
    }
}

TEST(ExifReader, CutBlocksAreRefused)
{
    for (const bool big : {false, true}) {
        const Block block(big);
        // Stops at 173 bytes. The altitude ends exactly at 174, so even the loss of the last byte
        // must be noticed.
        for (std::size_t length = 0; length < block.bytes.size(); ++length) {
            SCOPED_TRACE(length);
            const std::string cut = block.bytes.substr(0, length);
            ExifReader reader = MakeReader();
            EXPECT_FALSE(reader.Read(cut));
        }
    }
}

TEST(ExifReader, WhatTheReaderDoesNotFollowIsNoDamage)
{
    struct Case {
        const char* what;
        std::function<void(Block&)> change;
        std::size_t exif;
        std::size_t gps;
    };
    // The two numbers are the EXIF and GPS entries kept. Entry 2 of the first directory lies just
    // behind its two real ones, at 34, where the next directory's offset is. An unknown type costs
    // only its own entry, 4 - 1 = 3.
    const Case cases[] = {
        {"next directory loops back", [](Block& b) { b.Put32(Block::At(b.ifd0, 2), 8); }, 1, 4},
        {"no GPS directory (pointer 0)", [](Block& b) { b.Put32(Block::At(b.ifd0, 1) + 8, 0); }, 1, 0},
        {"no directories at all", [](Block& b) { b.Put16(b.ifd0, 0); }, 0, 0},
        {"latitude of an unknown type", [](Block& b) { b.Put16(Block::At(b.gps, 1) + 2, 14); }, 1, 3},
        // The same tag twice: the later entry counts.
        {"latitude reference twice",
         [](Block& b) {
             // Takes the slot of the processing method, so the directory still has five entries
             // and nothing else moves.
             b.Entry(Block::At(b.gps, 4), 1, ExifReader::Ascii, 2, 0);
             b.bytes.replace(Block::At(b.gps, 4) + 8, 2, std::string("S\0", 2));
         },
         1, 4},
    };
    for (const bool big : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(big ? "MM: " : "II: ") + c.what);
            Block block(big);
            c.change(block);
            ExifReader reader = MakeReader();
            ASSERT_TRUE(reader.Read(block.bytes));
            EXPECT_EQ(reader.ExifEntries().size(), c.exif);
            EXPECT_EQ(reader.GpsEntries().size(), c.gps);
        }
    }
    // The counts above cannot tell which of the two references was kept, so the value is looked at
    // here.
    Block twice(true);
    twice.Entry(Block::At(twice.gps, 4), 1, ExifReader::Ascii, 2, 0);
    twice.bytes.replace(Block::At(twice.gps, 4) + 8, 2, std::string("S\0", 2));
    ExifReader reader = MakeReader();
    ASSERT_TRUE(reader.Read(twice.bytes));
    // The kept reference stands last, after the altitude, and not in the place of the first one.
    EXPECT_EQ(reader.GpsEntries().back().tag, 1);
    EXPECT_EQ(reader.GpsEntries().back().value, std::string("S\0", 2));
}
