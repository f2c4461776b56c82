#include "garmin/img/HouseNumbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

namespace {

// Writes a bit stream least significant bit first.
class Bits {
public:
    Bits& Put(std::uint64_t value, unsigned n)
    {
        for (unsigned i = 0; i < n; ++i, ++count_) {
            if (count_ % 8 == 0)
                bytes_.push_back(0);
            if ((value >> i) & 1)
                bytes_.back() |= static_cast<std::uint8_t>(1u << (count_ % 8));
        }
        return *this;
    }
    // Field definitions: negate, signed, extra width.
    Bits& Field(bool negate, bool isSigned, unsigned extra) { return Put(negate, 1).Put(isSigned, 1).Put(extra, 4); }
    // The default header: both fields unsigned without extra width (start
    // 5 bits, length 2 bits, or lengthExtra more), initial number in 5 bits.
    Bits& Header(unsigned initial, unsigned lengthExtra = 0)
    {
        return Field(false, false, 0).Field(false, false, lengthExtra).Put(1, 1).Put(initial, 5);
    }
    Bits& Styles(unsigned left, unsigned right) { return Put(0, 2).Put(left, 2).Put(right, 2); }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    unsigned count_ = 0;
};

struct Side {
    std::int32_t style, first, last;
};

struct Expected {
    Side left, right;
    std::uint64_t interval;
};

HouseNumberList Decode(const Bits& bits, std::uint64_t limit = 10, bool parity = false)
{
    HouseNumberList list;
    NetNumberDecoder(bits.Bytes().data(), bits.Bytes().size(), limit, parity).DecodeAll(list);
    return list;
}

void ExpectRanges(const HouseNumberList& list, std::initializer_list<Expected> expected)
{
    ASSERT_EQ(list.ranges.size(), expected.size());
    std::size_t i = 0;
    for (const Expected& e : expected) {
        const HouseNumberRange& r = list.ranges[i++];
        SCOPED_TRACE(i);
        EXPECT_EQ(r.left.style, e.left.style);
        EXPECT_EQ(r.left.first, e.left.first);
        EXPECT_EQ(r.left.last, e.left.last);
        EXPECT_EQ(r.right.style, e.right.style);
        EXPECT_EQ(r.right.first, e.right.first);
        EXPECT_EQ(r.right.last, e.right.last);
        EXPECT_EQ(r.interval, e.interval);
    }
}

constexpr Side NoSide{0, -1, -1};

} // namespace

TEST(NetNumberDecoderTest, RangesParityAndRunningNumbers)
{
    // Both sides, parity flag clear: left odd, right even. First range:
    // S=0, E=1, P=0, Q=0, left delta 0, length 10; U=0, right delta 1.
    // Second: S=0, E=1, P=1, Q=1 (same length), U=1: both go on from their
    // running numbers, 11 and 12.
    Bits both;
    both.Header(1, 2).Put(1, 1);
    both.Put(0, 1).Put(1, 1).Put(0, 1).Put(0, 1).Put(0, 5).Put(10, 4).Put(0, 1).Put(1, 5);
    both.Put(1, 1);
    both.Put(0, 1).Put(1, 1).Put(1, 1).Put(1, 1).Put(1, 1);
    ExpectRanges(Decode(both), {{{2, 1, 9}, {1, 2, 10}, 0}, {{2, 11, 19}, {1, 12, 20}, 1}});
    // The parity flag swaps the sides: left even, right odd.
    ExpectRanges(Decode(both, 10, true), {{{1, 2, 10}, {2, 3, 11}, 0}, {{1, 12, 20}, {2, 13, 21}, 1}});

    // One side, first equal to raw last: 5..5 in even style gives 6..4.
    Bits equal;
    equal.Header(5).Styles(1, 0).Put(1, 1).Put(1, 1).Put(0, 1).Put(0, 2);
    ExpectRanges(Decode(equal), {{{1, 6, 4}, NoSide, 0}});

    // Both styles 0: the numbers go to the right side, style 0.
    Bits none;
    none.Header(10).Styles(0, 0).Put(1, 1).Put(0, 1).Put(0, 1).Put(3, 5).Put(3, 2);
    ExpectRanges(Decode(none), {{NoSide, {0, 13, 15}, 0}});

    // Descending: first 9, length -4 through a signed length field.
    Bits down;
    down.Field(false, false, 0).Field(false, true, 1).Put(1, 1).Put(9, 5).Styles(3, 0);
    down.Put(1, 1).Put(1, 1).Put(0, 1).Put(0b1100, 4);  // -4 in 4 bits
    ExpectRanges(Decode(down), {{{3, 9, 6}, NoSide, 0}});
}

TEST(NetNumberDecoderTest, RedefinitionsSkipsAndTheIntervalLimit)
{
    // Both fields redefined (start negated, length 3 bits wide) for one
    // record; the next record reads with the old definitions.
    Bits redefine;
    redefine.Header(20).Styles(3, 0);
    redefine.Put(0b010, 3).Put(0, 1).Field(true, false, 0);  // start field
    redefine.Put(0b010, 3).Put(1, 1).Field(false, false, 1); // length field
    redefine.Put(1, 1).Put(0, 1).Put(0, 1).Put(2, 5).Put(5, 3);   // -2, length 5
    redefine.Put(1, 1).Put(1, 1).Put(0, 1).Put(3, 2);             // length 3
    ExpectRanges(Decode(redefine), {{{3, 18, 22}, NoSide, 0}, {{3, 23, 25}, NoSide, 1}});

    // A skip of 2 moves the next range to interval 3; a skip past the
    // limit ends the stream.
    Bits skip;
    skip.Header(1).Styles(3, 0).Put(0b110, 3).Put(0, 1).Put(2, 5);
    skip.Put(1, 1).Put(1, 1).Put(0, 1).Put(2, 2);
    skip.Put(0b110, 3).Put(1, 1).Put(500, 10);
    skip.Put(1, 1).Put(1, 1).Put(0, 1).Put(2, 2);
    ExpectRanges(Decode(skip), {{{3, 1, 2}, NoSide, 3}});

    // The limit stops after its number of ranges.
    Bits many;
    many.Header(1).Styles(3, 0);
    for (int i = 0; i < 5; ++i)
        many.Put(1, 1).Put(1, 1).Put(0, 1).Put(1, 2);
    EXPECT_EQ(Decode(many, 3).ranges.size(), 3u);

    // A stream cut inside a range still appends it, with zeros.
    Bits cut;
    cut.Header(4).Styles(3, 0).Put(1, 1).Put(0, 1).Put(0, 1);
    ExpectRanges(Decode(cut), {{{3, 4, 4}, NoSide, 0}});
    // Nothing at all.
    EXPECT_TRUE(Decode(Bits()).ranges.empty());
}

TEST(NetIndexRunDecoderTest, RunsAssignSidesAndDefaults)
{
    auto list = [](std::initializer_list<std::uint64_t> intervals, bool leftSide = true) {
        HouseNumberList l;
        for (std::uint64_t i : intervals) {
            HouseNumberRange r;
            if (leftSide)
                r.left = {3, 1, 9, 0, 0};
            r.right = {3, 2, 10, 0, 0};
            r.interval = i;
            l.ranges.push_back(r);
        }
        return l;
    };

    // 0xE5 0x61: kind 3, length 37, covering intervals 0 to 37.
    HouseNumberList l = list({0, 37, 38});
    const std::vector<std::uint8_t> wide{0xE5, 0x61, 7, 8};
    EXPECT_EQ(NetIndexRunDecoder(wide.data(), wide.size(), 20, NetIndexRunDecoder::City).Decode(l), 1u);
    EXPECT_EQ(l.ranges[0].left.city, 7u);
    EXPECT_EQ(l.ranges[0].right.city, 8u);
    EXPECT_EQ(l.ranges[1].left.city, 7u);
    EXPECT_EQ(l.ranges[2].left.city, 0u);
    EXPECT_EQ(l.defaultCity, 0u);  // the first range has a left side

    // Runs follow each other; kind 1 sets the left, kind 6 clears the
    // right; 2-byte indexes for a table of more than 255 entries.
    l = list({0, 1, 2});
    const std::vector<std::uint8_t> runs{0x00, 0x05, 0x01, 0x20 | 0x00, 0x09, 0x01, 0xC0};
    EXPECT_EQ(NetIndexRunDecoder(runs.data(), runs.size(), 300, NetIndexRunDecoder::Zip).Decode(l), 3u);
    EXPECT_EQ(l.ranges[0].left.zip, 0x105u);
    EXPECT_EQ(l.ranges[0].right.zip, 0x105u);
    EXPECT_EQ(l.ranges[1].left.zip, 0x109u);
    EXPECT_EQ(l.ranges[1].right.zip, 0x105u);
    EXPECT_EQ(l.ranges[2].left.zip, 0x109u);  // kind 6: the right index is 0, so the side stays
    EXPECT_EQ(l.ranges[2].right.zip, 0u);
    // The same runs on ranges listed out of the order of their intervals:
    // each range takes the run of its interval.
    l = list({2, 0, 1});
    EXPECT_EQ(NetIndexRunDecoder(runs.data(), runs.size(), 300, NetIndexRunDecoder::Zip).Decode(l), 3u);
    EXPECT_EQ(l.ranges[1].left.zip, 0x105u);
    EXPECT_EQ(l.ranges[1].right.zip, 0x105u);
    EXPECT_EQ(l.ranges[2].left.zip, 0x109u);
    EXPECT_EQ(l.ranges[2].right.zip, 0x105u);
    EXPECT_EQ(l.ranges[0].left.zip, 0x109u);
    EXPECT_EQ(l.ranges[0].right.zip, 0u);

    // Defaults: a first range without left side, or none in interval 0.
    struct Case {
        const char* name;
        HouseNumberList ranges;
        std::vector<std::uint8_t> block;
        std::uint64_t defaultZip;
    };
    const Case cases[] = {
        {"first range with a left side", list({0}), {0x00, 4}, 0},
        {"first range without a left side", list({0}, false), {0x00, 4}, 4},
        {"first range past interval 0", list({1}), {0x00, 4}, 4},
        {"no ranges: the right index", HouseNumberList(), {0x40, 6}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HouseNumberList target = c.ranges;
        NetIndexRunDecoder(c.block.data(), c.block.size(), 10, NetIndexRunDecoder::Zip).Decode(target);
        EXPECT_EQ(target.defaultZip, c.defaultZip);
    }

    // Headers and indexes cut by the block's end end the decoding.
    for (const std::vector<std::uint8_t>& cut :
         {std::vector<std::uint8_t>{0xE5}, std::vector<std::uint8_t>{0xE5, 0x61, 7}, std::vector<std::uint8_t>{0x00}}) {
        HouseNumberList target = list({0});
        const std::vector<std::uint8_t> exact(cut);  // no spare capacity to read into
        EXPECT_EQ(NetIndexRunDecoder(exact.data(), exact.size(), 300, NetIndexRunDecoder::City).Decode(target), 0u);
        EXPECT_EQ(target.ranges[0].left.city, 0u);
    }
}

TEST(NetNumberDecoderTest, ArbitraryBlocksStayInsideTheirBytes)
{
    // Random number streams and run blocks of every short length: each is
    // read within its exact bytes (the sanitizers watch), and decoding ends.
    std::mt19937 random(20261214);
    for (int round = 0; round < 3000; ++round) {
        const std::size_t length = static_cast<std::size_t>(round % 40);
        std::vector<std::uint8_t> bytes(length);
        for (std::uint8_t& b : bytes)
            b = static_cast<std::uint8_t>(random());
        HouseNumberList list;
        NetNumberDecoder(bytes.data(), bytes.size(), 1 + random() % 1025, (round & 1) != 0).DecodeAll(list);
        EXPECT_LE(list.ranges.size(), 1025u);
        NetIndexRunDecoder(bytes.data(), bytes.size(), random() % 600, NetIndexRunDecoder::City).Decode(list);
        NetIndexRunDecoder(bytes.data(), bytes.size(), random() % 600, NetIndexRunDecoder::Zip).Decode(list);
    }
}
