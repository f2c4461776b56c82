/*
 * Checks reading and writing of bit fields that ignore byte borders. BitReader takes fields from
 * the top of each byte (Msb) or from the bottom (Lsb), and both kinds of read advance one shared
 * position that AlignToByte and SeekBack also move. BitWriter packs from the top, so its output is
 * read back with the Msb calls. Failures and exact ends are checked along with the values.
 */
#include "geo/base/BitReader.h"
#include "geo/base/BitWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// In bits: 10110101 00111100. The expected values below are cut from this pattern.
const std::uint8_t Bytes[] = {0xB5, 0x3C};

} // namespace

TEST(BitReaderTest, FieldsAcrossBytesInBothOrders)
{
    struct Case {
        bool msb;
        std::uint64_t expected[3];
    };
    // Msb splits the bits as 101, 1010100, 111100, which is 5, 0x54, 0x3C. Lsb takes the low 101
    // first, then the remaining 10110 with the two low zeros of 0x3C above it (0x16), then 001111
    // (0x0F).
    const Case cases[] = {
        {true, {5, 0x54, 0x3C}},
        {false, {5, 0x16, 0x0F}},
    };
    const unsigned widths[] = {3, 7, 6};
    for (const Case& c : cases) {
        BitReader reader(Bytes, 2);
        for (int i = 0; i < 3; ++i) {
            std::uint64_t v = 99;
            ASSERT_TRUE(c.msb ? reader.ReadBitsMsb(v, widths[i]) : reader.ReadBitsLsb(v, widths[i]));
            EXPECT_EQ(v, c.expected[i]) << (c.msb ? "msb " : "lsb ") << i;
        }
        EXPECT_EQ(reader.GetBitsLeft(), 0u);
        // Preset again because a failed read of this form sets its output to 0, unlike the 8-bit
        // forms tested further down.
        std::uint64_t v = 99;
        EXPECT_FALSE(c.msb ? reader.ReadBitsMsb(v, 1) : reader.ReadBitsLsb(v, 1));
        EXPECT_EQ(v, 0u);
        // Zero bits always succeed, even at the end.
        EXPECT_TRUE(c.msb ? reader.ReadBitsMsb(v, 0) : reader.ReadBitsLsb(v, 0));
        EXPECT_EQ(c.msb ? reader.ReadBitMsb() : reader.ReadBitLsb(), 0u);
    }
}

TEST(BitReaderTest, SingleBitsPeekAndWideReads)
{
    // Bit by bit in both orders gives the byte's bits from either end.
    BitReader msb(Bytes, 1), lsb(Bytes, 1);
    unsigned fromTop = 0, fromBottom = 0;
    for (int i = 0; i < 8; ++i) {
        const unsigned peekM = msb.PeekBitMsb();
        const unsigned bitM = msb.ReadBitMsb();
        EXPECT_EQ(peekM, bitM);
        fromTop = (fromTop << 1) | bitM;
        const unsigned peekL = lsb.PeekBitLsb();
        const unsigned bitL = lsb.ReadBitLsb();
        EXPECT_EQ(peekL, bitL);
        fromBottom |= bitL << i;
    }
    EXPECT_EQ(fromTop, 0xB5u);
    EXPECT_EQ(fromBottom, 0xB5u);

    const std::uint8_t nine[9] = {0x81, 2, 3, 4, 5, 6, 7, 8, 0xFF};
    BitReader wide(nine, 9);
    std::uint64_t v = 0;
    ASSERT_TRUE(wide.ReadBitsMsb(v, 4));
    ASSERT_TRUE(wide.ReadBitsMsb(v, 64));
    // After four bits, a 64-bit field touches nine bytes: the low nibble 1 of 0x81, seven whole
    // bytes, then the high nibble of 0xFF.
    EXPECT_EQ(v, 0x102030405060708Full);
    BitReader wideLsb(nine, 9);
    ASSERT_TRUE(wideLsb.ReadBitsLsb(v, 4));
    ASSERT_TRUE(wideLsb.ReadBitsLsb(v, 64));
    // Here the high nibble 8 of 0x81 comes lowest, the next bytes follow from bit 4 upward, and
    // the low nibble of 0xFF ends on top.
    EXPECT_EQ(v, 0xF080706050403020ull | 0x08ull);
    EXPECT_FALSE(wideLsb.ReadBitsLsb(v, 5));
    EXPECT_EQ(wideLsb.GetBitsLeft(), 4u);

    // The 8-bit forms keep their output on failure.
    BitReader small(Bytes, 1);
    std::uint8_t b = 0x77;
    // Nine bits exceed the output byte as well as the input. The full read that follows succeeds,
    // so the failure consumed nothing.
    EXPECT_FALSE(small.ReadBitsMsb8(b, 9));
    EXPECT_EQ(b, 0x77);
    ASSERT_TRUE(small.ReadBitsLsb8(b, 8));
    EXPECT_EQ(b, 0xB5);
    EXPECT_FALSE(small.ReadBitsMsb8(b, 1));
    EXPECT_EQ(b, 0xB5);
}

TEST(BitReaderTest, AlignAndSeekBack)
{
    BitReader reader(Bytes, 2);
    reader.AlignToByte();  // a fresh byte: nothing happens
    EXPECT_EQ(reader.GetBitsLeft(), 16u);
    std::uint64_t v = 0;
    ASSERT_TRUE(reader.ReadBitsMsb(v, 3));
    reader.AlignToByte();
    EXPECT_EQ(reader.GetBitsLeft(), 8u);
    ASSERT_TRUE(reader.ReadBitsMsb(v, 8));
    EXPECT_EQ(v, 0x3Cu);
    reader.AlignToByte();  // exhausted: nothing happens
    EXPECT_EQ(reader.GetBitsLeft(), 0u);

    // Back by exactly what was consumed returns to the start; one more fails.
    EXPECT_FALSE(reader.SeekBack(17));
    EXPECT_EQ(reader.GetBitsLeft(), 0u);
    // The 16 bits are 3 read, 5 skipped by AlignToByte and 8 read: skipped bits count as consumed.
    ASSERT_TRUE(reader.SeekBack(16));
    ASSERT_TRUE(reader.ReadBitsMsb(v, 3));
    EXPECT_EQ(v, 5u);
    ASSERT_TRUE(reader.SeekBack(1));
    ASSERT_TRUE(reader.ReadBitsMsb(v, 8));
    EXPECT_EQ(v, 0xD4u);  // 110101 of 0xB5 after its first two bits, then 00 of 0x3C
}

TEST(BitWriterTest, StoresWhatFitsAndCountsTheRest)
{
    std::uint8_t buffer[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    BitWriter writer(buffer, 2);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[2], 0xEE);  // beyond the capacity: untouched
    // Succeeds although only 16 of the 20 bits have room; the count still covers all of them,
    // rounded up to 3 bytes.
    EXPECT_TRUE(writer.WriteBits(0xABCDE, 20));
    EXPECT_EQ(buffer[0], 0xAB);
    EXPECT_EQ(buffer[1], 0xCD);
    EXPECT_EQ(buffer[2], 0xEE);
    EXPECT_EQ(writer.GetByteCount(), 3u);

    std::uint8_t one = 0xFF;
    BitWriter five(&one, 1);
    EXPECT_TRUE(five.WriteBits(5, 3));
    EXPECT_TRUE(five.WriteBits(0, 0));
    five.AlignToByte();
    EXPECT_EQ(five.GetByteCount(), 1u);
    EXPECT_EQ(one, 0xA0);
    five.AlignToByte();
    EXPECT_EQ(five.GetByteCount(), 1u);

    // Without a buffer the writer measures.
    BitWriter measure(nullptr, 0);
    measure.WriteBits(1, 1);
    measure.WriteBits(~0ull, 64);
    // 65 bits round up to 9 bytes.
    EXPECT_EQ(measure.GetByteCount(), 9u);
}

TEST(BitWriterTest, WhatIsWrittenReadsBack)
{
    // The widths add up to 151 bits, so 19 bytes. The last field starts at bit 87, the final bit
    // of a byte, and so spans nine bytes.
    const std::vector<std::pair<std::uint64_t, unsigned>> fields = {
        {1, 1}, {0x5A, 7}, {0, 3}, {0x1FFFF, 17}, {0x123456789ABCDEFull, 57}, {3, 2}, {~0ull, 64}};
    std::uint8_t buffer[32];
    BitWriter writer(buffer, sizeof buffer);
    for (const auto& [value, n] : fields)
        writer.WriteBits(value, n);
    BitReader reader(buffer, writer.GetByteCount());
    for (const auto& [value, n] : fields) {
        std::uint64_t v = 0;
        ASSERT_TRUE(reader.ReadBitsMsb(v, n));
        EXPECT_EQ(v, value) << n;
    }
}
