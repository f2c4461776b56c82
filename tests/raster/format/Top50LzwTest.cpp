// The tile codec: stream heads of the run table, round trips of typical and
// extreme tiles, bounded output, and hostile streams.
#include "raster/format/Top50Lzw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Codec {
    std::unique_ptr<Top50LzwEncoderState> enc = std::make_unique<Top50LzwEncoderState>();
    std::unique_ptr<Top50LzwDecoderState> dec = std::make_unique<Top50LzwDecoderState>();

    Bytes Encode(const Bytes& in)
    {
        const std::size_t n = Top50LzwEncode(*enc, nullptr, 0, in.data(), in.size());
        Bytes out(n + 1, 0xAA);
        EXPECT_EQ(Top50LzwEncode(*enc, out.data(), n, in.data(), in.size()), n);
        EXPECT_EQ(out[n], 0xAA);
        out.resize(n);
        return out;
    }
    Bytes Decode(const Bytes& stream, std::size_t capacity)
    {
        Bytes out(capacity);
        const std::size_t n = Top50LzwDecode(*dec, out.data(), capacity, stream.data(), stream.size());
        out.resize(std::min(n, capacity));
        return out;
    }
};

Bytes Random(std::mt19937& rng, std::size_t n, unsigned colours)
{
    Bytes b(n);
    for (auto& v : b)
        v = static_cast<std::uint8_t>(rng() % colours);
    return b;
}


// A 24-bit tile of 256 × 256 pixels: 0 smooth gradients with noise, 1 flat
// areas crossed by lines (long runs), 2 pseudo-random colours from a small set.
Bytes Tile(int kind)
{
    std::mt19937 rng(11 + kind);
    Bytes b(256 * 256 * 3);
    for (std::size_t p = 0; p < 256 * 256; ++p) {
        const unsigned x = p % 256;
        const unsigned y = p / 256;
        for (unsigned c = 0; c < 3; ++c) {
            unsigned v = 0;
            if (kind == 0)
                v = (x * (c + 1) + y * (3 - c)) / 3 + rng() % 4;
            else if (kind == 1)
                v = (x % 61 == 0 || y % 47 == 0) ? 40 * c : 200 + ((x / 64 + y / 64) % 3) * c;
            else
                v = (rng() % 6) * 51;
            b[3 * p + c] = static_cast<std::uint8_t>(v);
        }
    }
    return b;
}

std::uint64_t Fnv(const Bytes& bytes)
{
    std::uint64_t h = 14695981039346656037ull;
    for (const std::uint8_t v : bytes)
        h = (h ^ v) * 1099511628211ull;
    return h;
}
} // namespace

TEST(Top50LzwTest, RoundTripOfTypicalAndExtremeTiles)
{
    std::mt19937 rng(50);
    struct Case {
        const char* what;
        Bytes tile;
    };
    std::vector<Case> cases;
    cases.push_back({"one byte", {42}});
    cases.push_back({"two equal bytes", {9, 9}});
    cases.push_back({"odd 4-bit tile 7x3", Random(rng, 11, 256)});
    cases.push_back({"one colour 256x256", Bytes(65536, 0xC3)});
    cases.push_back({"random, full palette", Random(rng, 65536, 256)});
    cases.push_back({"random, 4 colours", Random(rng, 65536, 4)});
    cases.push_back({"random, 2 colours, odd size", Random(rng, 301 * 7, 2)});
    Bytes stripes(256 * 256);
    for (std::size_t i = 0; i < stripes.size(); ++i)
        stripes[i] = static_cast<std::uint8_t>((i % 256) / 5 * 3);
    cases.push_back({"vertical stripes", stripes});
    Bytes runs;
    for (int len = 2; len <= 300; ++len)
        runs.insert(runs.end(), static_cast<std::size_t>(len), static_cast<std::uint8_t>(len * 7));
    cases.push_back({"runs of every length", runs});
    Bytes sixteen(24 * 200 * 3);
    for (std::size_t i = 0; i < sixteen.size(); ++i)
        sixteen[i] = static_cast<std::uint8_t>(i % 3 == 0 ? rng() % 3 : 200);
    cases.push_back({"24-bit like", sixteen});

    Codec codec;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes stream = codec.Encode(c.tile);
        ASSERT_FALSE(stream.empty());
        EXPECT_EQ(codec.Decode(stream, c.tile.size()), c.tile);
        // The full length is reported even when only part of it fits.
        Bytes small(c.tile.size() / 2 + 1, 0x55);
        const std::size_t cap = c.tile.size() / 2;
        EXPECT_EQ(Top50LzwDecode(*codec.dec, small.data(), cap, stream.data(), stream.size()), c.tile.size());
        EXPECT_EQ(small[cap], 0x55);
        EXPECT_TRUE(std::equal(small.begin(), small.begin() + static_cast<long>(cap), c.tile.begin()));
    }
}

TEST(Top50LzwTest, RunTableHeads)
{
    Codec codec;
    // One colour: 257 pieces of 255 and one of 1 give the single entry (byte, 255).
    const Bytes one = codec.Encode(Bytes(65536, 0x3E));
    ASSERT_GE(one.size(), 4u);
    EXPECT_EQ(one[0], 1);
    EXPECT_EQ(one[1], 0x3E);
    EXPECT_EQ(one[2], 255);
    EXPECT_LT(one.size(), 300u);

    // No equal neighbours: no runs, one zero byte, then 9-bit codes from the
    // first byte on.
    Bytes distinct;
    for (int i = 0; i < 200; ++i)
        distinct.push_back(static_cast<std::uint8_t>(i));
    const Bytes plain = codec.Encode(distinct);
    EXPECT_EQ(plain[0], 0);
    EXPECT_EQ(plain.size(), 1 + (200 * 9 + 7) / 8);

    // A previous length of 128 or more never uses the one-bit form: two runs
    // of 200 write both lengths in full; two runs of 100 write the second as
    // a single 1 bit.
    struct Case {
        int length;
        std::uint8_t fifth;
    };
    for (const Case& c : {Case{200, 200}, Case{100, 0x80}}) {
        Bytes two(static_cast<std::size_t>(c.length), 4);
        two.insert(two.end(), static_cast<std::size_t>(c.length), 9);
        const Bytes s = codec.Encode(two);
        ASSERT_GT(s.size(), 5u);
        EXPECT_EQ(s[0], 2);
        EXPECT_EQ(s[1], 4);
        EXPECT_EQ(s[2], c.length);
        EXPECT_EQ(s[3], 9);
        EXPECT_EQ(s[4], c.fifth) << c.length;
        EXPECT_EQ(codec.Decode(s, two.size()), two);
    }

    // 255 runs of two: entry lengths after the first cost nothing, so the
    // table is 8 + 16 + 254 * 8 bits (257 bytes). The first dictionary code
    // is 511; codes are 9 bits until code 512 is assigned with the second
    // code written, then 10 bits from the next byte boundary.
    Bytes pairs;
    for (int v = 0; v < 255; ++v)
        pairs.insert(pairs.end(), 2, static_cast<std::uint8_t>(v));
    const Bytes full = codec.Encode(pairs);
    EXPECT_EQ(full[0], 255);
    EXPECT_EQ(full.size(), 257 + 3 + (253 * 10 + 7) / 8);
    EXPECT_EQ(full[257], 0x80);  // symbol 256 in 9 bits: 1 0000 0000
    EXPECT_EQ(codec.Decode(full, pairs.size()), pairs);
}

TEST(Top50LzwTest, CutStreamEndsAtLastWholeCode)
{
    Codec codec;
    Bytes distinct;
    for (int i = 0; i < 200; ++i)
        distinct.push_back(static_cast<std::uint8_t>(255 - i));
    const Bytes stream = codec.Encode(distinct);
    for (std::size_t cut = 1; cut < stream.size(); ++cut) {
        const Bytes part(stream.begin(), stream.begin() + static_cast<long>(cut));
        const Bytes out = codec.Decode(part, distinct.size());
        const std::size_t codes = (cut - 1) * 8 / 9;
        ASSERT_EQ(out.size(), codes) << cut;
        EXPECT_TRUE(std::equal(out.begin(), out.end(), distinct.begin()));
    }
}

TEST(Top50LzwTest, OutputBeyondCapacityIsCountedNotWritten)
{
    std::mt19937 rng(7);
    Codec codec;
    const Bytes tile = Random(rng, 4096, 256);
    const std::size_t full = Top50LzwEncode(*codec.enc, nullptr, 0, tile.data(), tile.size());
    Bytes out(64, 0x77);
    EXPECT_EQ(Top50LzwEncode(*codec.enc, out.data(), 10, tile.data(), tile.size()), full);
    for (std::size_t i = 10; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0x77) << i;
    EXPECT_EQ(Top50LzwEncode(*codec.enc, out.data(), 10, nullptr, 0), 0u);
    EXPECT_EQ(Top50LzwDecode(*codec.dec, out.data(), 10, nullptr, 0), 0u);
}

TEST(Top50LzwTest, HostileStreamsStayInsideTheirBuffers)
{
    std::mt19937 rng(1234);
    Codec codec;
    std::vector<Bytes> streams = {
        codec.Encode(Random(rng, 2000, 256)),
        codec.Encode(Random(rng, 4000, 5)),
        codec.Encode(Bytes(65536, 1)),
    };
    Bytes runs;
    for (int len = 2; len <= 255; ++len)
        runs.insert(runs.end(), static_cast<std::size_t>(len), static_cast<std::uint8_t>(len));
    streams.push_back(codec.Encode(runs));

    const std::size_t capacity = 4096;
    for (const Bytes& s : streams) {
        // Every prefix, each into a buffer of its own exact size.
        for (std::size_t cut = 0; cut <= s.size(); ++cut) {
            auto heap = std::make_unique<std::uint8_t[]>(cut ? cut : 1);
            std::copy(s.begin(), s.begin() + static_cast<long>(cut), heap.get());
            auto out = std::make_unique<std::uint8_t[]>(capacity);
            Top50LzwDecode(*codec.dec, out.get(), capacity, heap.get(), cut);
        }
        // Random byte changes.
        for (int round = 0; round < 2500; ++round) {
            Bytes bad = s;
            const int flips = 1 + static_cast<int>(rng() % 4);
            for (int f = 0; f < flips; ++f)
                bad[rng() % bad.size()] = static_cast<std::uint8_t>(rng());
            auto heap = std::make_unique<std::uint8_t[]>(bad.size());
            std::copy(bad.begin(), bad.end(), heap.get());
            auto out = std::make_unique<std::uint8_t[]>(capacity);
            Top50LzwDecode(*codec.dec, out.get(), capacity, heap.get(), bad.size());
        }
    }
}

namespace {

// Bytes with no equal neighbours in which no pair of neighbours repeats: no
// runs and no dictionary hits, so every byte is written as one code and every
// code but the last adds an entry.
Bytes UnrepeatedPairs(std::size_t n)
{
    std::vector<std::vector<bool>> used(256, std::vector<bool>(256, false));
    Bytes b = {0};
    while (b.size() < n) {
        const unsigned a = b.back();
        unsigned next = (a + 1) % 256;
        while (used[a][next] || next == a)
            next = (next + 1) % 256;
        used[a][next] = true;
        b.push_back(static_cast<std::uint8_t>(next));
    }
    return b;
}

// Stream bytes for the given number of codes from code 256 on (no run
// table): 257 codes of 9 bits, 512 of 10, 1024 of 11 (each width starting on
// a byte), then 12 bits each.
std::size_t StreamBytes(std::size_t codes)
{
    std::size_t bytes = 1;
    const std::size_t widths[3][2] = {{257, 9}, {512, 10}, {1024, 11}};
    for (const auto& [count, width] : widths) {
        const std::size_t n = std::min(codes, count);
        bytes += (n * width + 7) / 8;
        codes -= n;
    }
    return bytes + (codes * 12 + 7) / 8;
}

} // namespace

// The 3840 dictionary codes 256 to 4095 are all taken after 3841 codes; from
// then on codes stay 12 bits, no entry is added, and the entries made before
// are still found.
TEST(Top50LzwTest, TheDictionaryStaysAsItIsOnceFull)
{
    Codec codec;
    const Bytes fill = UnrepeatedPairs(3841);
    const Bytes beyond = UnrepeatedPairs(3842);
    // After the full dictionary: the last pair again (not added, two codes),
    // then the first pair (code 256, one code): 3 codes for 4 bytes.
    Bytes repeat = beyond;
    const std::uint8_t a = beyond[3840];
    const std::uint8_t b = beyond[3841];
    repeat.insert(repeat.end(), {a, b, beyond[0], beyond[1]});
    // The joins (b, a) and (b, first byte) must be new pairs for the count.
    for (std::size_t i = 0; i + 1 < beyond.size(); ++i) {
        ASSERT_FALSE(beyond[i] == b && beyond[i + 1] == a) << i;
        ASSERT_FALSE(beyond[i] == b && beyond[i + 1] == beyond[0]) << i;
    }
    ASSERT_NE(b, beyond[0]);

    struct Case {
        const char* what;
        const Bytes& tile;
        std::size_t codes;
    };
    for (const Case& c : {Case{"filled by the last code", fill, 3841}, Case{"one code beyond", beyond, 3842},
                          Case{"old entry used, new pair not kept", repeat, 3842 + 3}}) {
        SCOPED_TRACE(c.what);
        const Bytes stream = codec.Encode(c.tile);
        ASSERT_EQ(stream[0], 0);
        EXPECT_EQ(stream.size(), StreamBytes(c.codes));
        EXPECT_EQ(codec.Decode(stream, c.tile.size()), c.tile);
    }

    // The decoder keeps the full dictionary too: in a stream of the full
    // dictionary followed by code 4095 twice, both stand for the entry
    // made last (its last two bytes), and a further code 4095 does not
    // read as anything newer.
    Bytes stream = codec.Encode(fill);
    ASSERT_EQ(stream.size(), StreamBytes(3841)); // ends on a byte: 2048 codes of 12 bits
    stream.insert(stream.end(), {0xFF, 0xFF, 0xFF});
    Bytes expected = fill;
    expected.insert(expected.end(), {fill[3839], fill[3840], fill[3839], fill[3840]});
    EXPECT_EQ(codec.Decode(stream, expected.size() + 8), expected);
}

// The encoder's exact bytes, recorded from the plain encoder before its
// lookups and bit writing were made faster: sheets written by any version
// must stay byte for byte the same. The stream of a noisy tile is longer
// than the tile; written maps keep such tiles raw.
TEST(Top50LzwTest, EncodedBytesStayAsRecorded)
{
    Codec codec;
    const struct {
        std::size_t bytes;
        std::uint64_t digest;
    } rows[] = {{282019, 0xb800f6d323ab5d4eull}, {3923, 0xe86fb4e4a1d44b83ull}, {74469, 0xb38e356633177e7dull}};
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        const Bytes tile = Tile(kind);
        const Bytes stream = codec.Encode(tile);
        EXPECT_EQ(stream.size(), rows[kind].bytes);
        EXPECT_EQ(Fnv(stream), rows[kind].digest);
        EXPECT_EQ(codec.Decode(stream, tile.size()), tile);
    }
}
