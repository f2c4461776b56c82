// Damaged routing data: the NOD subfile of a real map cut short or with its
// node section overwritten by random bytes decodes without a sanitizer
// report, without an endless walk and without an arc that leaves the node
// section.
#include "garmintools/router/NodHeader.h"

#include "garmin/img/GarminSubImage.h"
#include "garmin/set/GarminMapSet.h"
#include "support/TestSupport.h"
#include "support/garmintools/router/NodProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using kvtest::router::NodProbeCounts;
using kvtest::router::ProbeNod;

namespace {

// The NOD subfile of the routing town, copied.
std::vector<std::uint8_t> TownNod()
{
    GarminMapSet map;
    EXPECT_TRUE(map.Open(kvtest::TestDataPath("data/garmin/routing_town.img").wstring(), L"", false));
    const GarminSubfileView* nod = map.GetTiles().empty() ? nullptr : map.GetTiles().front()->GetNod();
    if (!nod)
        return {};
    return std::vector<std::uint8_t>(nod->data, nod->data + nod->size);
}

NodProbeCounts Probe(const std::vector<std::uint8_t>& bytes)
{
    GarminSubImage tile(0);
    NodHeader view;
    if (!tile.Attach(GarminNod, bytes.data(), bytes.size()) || !view.Init(&tile))
        return {};
    return ProbeNod(view);
}

} // namespace

TEST(BadNodTest, TheIntactSubfileHasNoFault)
{
    const std::vector<std::uint8_t> nod = TownNod();
    ASSERT_GT(nod.size(), 300u);
    const NodProbeCounts c = Probe(nod);
    EXPECT_EQ(c.faults, 0u);
    EXPECT_EQ(c.walked, 29u);
    // The road kinds of the town's block groups: its one-way row, its toll
    // road and the columns closed to bicycles and to pedestrians are there.
    EXPECT_TRUE(c.kindsComplete);
    auto has = [&](auto test) { return std::any_of(c.kinds.begin(), c.kinds.end(), test); };
    EXPECT_TRUE(has([](std::uint16_t k) { return (k >> 8) & NodArc::OneWay; }));
    EXPECT_TRUE(has([](std::uint16_t k) { return (k >> 8) & NodArc::Toll; }));
    EXPECT_TRUE(has([](std::uint16_t k) { return k & NodArc::NoBicycles; }));
    EXPECT_TRUE(has([](std::uint16_t k) { return k & NodArc::NoPedestrians; }));
    EXPECT_TRUE(std::is_sorted(c.kinds.begin(), c.kinds.end()));
    EXPECT_EQ(std::adjacent_find(c.kinds.begin(), c.kinds.end()), c.kinds.end());
}

TEST(BadNodTest, CutSubfilesStayInsideWhatIsLeft)
{
    const std::vector<std::uint8_t> nod = TownNod();
    ASSERT_FALSE(nod.empty());
    for (std::size_t length : {nod.size() / 2, nod.size() * 3 / 4, nod.size() - 1, std::size_t{200}, std::size_t{127}}) {
        SCOPED_TRACE(length);
        // A copy of exactly that length, so that the sanitizer sees a read
        // past its end.
        const std::vector<std::uint8_t> cut(nod.begin(), nod.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_EQ(Probe(cut).faults, 0u);
    }
}

TEST(BadNodTest, RandomNodeSectionsStayInsideTheSection)
{
    const std::vector<std::uint8_t> nod = TownNod();
    ASSERT_FALSE(nod.empty());
    const std::uint32_t start = nod[0x15] | (nod[0x16] << 8) | (nod[0x17] << 16);
    const std::uint32_t length = nod[0x19] | (nod[0x1A] << 8) | (nod[0x1B] << 16);
    ASSERT_LE(start + length, nod.size());
    std::mt19937 random(52);
    std::size_t arcs = 0;
    for (int round = 0; round < 200; ++round) {
        std::vector<std::uint8_t> bad = nod;
        // Whole section random in some rounds, a few bytes in the others.
        const std::size_t changes = round % 4 == 0 ? length : 1 + random() % 8;
        for (std::size_t i = 0; i < changes; ++i) {
            const std::size_t at = round % 4 == 0 ? start + i : start + random() % length;
            bad[at] = static_cast<std::uint8_t>(random());
        }
        const NodProbeCounts c = Probe(bad);
        ASSERT_EQ(c.faults, 0u) << "round " << round;
        arcs += c.arcs;
    }
    EXPECT_GT(arcs, 0u);
}

TEST(BadNodTest, AnArcListLongerThan255RecordsHasNoArcs)
{
    // One node with 280 arc records to itself, the last one marked: more
    // records than a node may have.
    std::vector<std::uint8_t> b(128 + 24 * 64, 0);
    b[0x15] = 128;
    b[0x19] = 0x00, b[0x1A] = 0x06;  // 24 blocks
    std::size_t at = 128;
    b[at] = 22, b[at + 1] = 0x40;  // table 23 blocks on
    at += 5;
    for (int i = 0; i < 280; ++i) {
        // Internal destination back to the node, road 0, length 1; later
        // records continue the first.
        b[at++] = 0x00;
        b[at++] = i == 279 ? 0x80 : 0x00;
        b[at++] = 0x00;
        if (i == 0)
            b[at++] = 0;  // road index
        b[at++] = 1;      // length
        if (i == 0)
            b[at++] = 0x10;  // heading
    }
    ASSERT_LT(at, 128u + 23 * 64);
    b[128 + 23 * 64 + 7] = 1;  // one road
    GarminSubImage tile(0);
    NodHeader view;
    ASSERT_TRUE(tile.Attach(GarminNod, b.data(), b.size()));
    ASSERT_TRUE(view.Init(&tile));
    NodArc arcs[4];
    EXPECT_EQ(view.ReadNodeArcs(view.GetNode(0), arcs, 4), 0u);
    std::size_t end = 0;
    EXPECT_FALSE(view.GetNodeRecordEnd(view.GetNode(0), end));
    // The same list ended within bounds is read.
    b[128 + 5 + 1] |= 0x80;
    EXPECT_EQ(view.ReadNodeArcs(view.GetNode(0), arcs, 4), 1u);
}
