#include "garmintools/router/GarminRouter.h"
#include "garmintools/router/NodHeader.h"

#include "garmin/img/GarminSubImage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void Set(Bytes& b, std::size_t at, std::uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A NOD subfile with one node (wide offsets) at the start of its node
// section, its table header one block further, and one boundary record
// pointing at it whose latitude is stored as given.
Bytes Nod(std::int32_t boundaryLatitude)
{
    Bytes b(320, 0);
    Set(b, 0x15, 128, 4);  // node section
    Set(b, 0x19, 128, 4);
    Set(b, 0x31, 300, 4);  // boundary section: one record
    Set(b, 0x35, 9, 4);
    b[128] = 0;     // table pointer: the next block
    b[129] = 0x20;  // wide offsets
    Set(b, 130, static_cast<std::uint16_t>(-5), 2);  // longitude offset
    Set(b, 132, 7, 2);                               // latitude offset
    Set(b, 192 + 1, 1000, 3);                        // table centre longitude
    Set(b, 192 + 4, 0x123456, 3);                    // table centre latitude
    Set(b, 300, 995, 3);
    Set(b, 303, static_cast<std::uint32_t>(boundaryLatitude), 3);
    Set(b, 306, 0, 3);
    return b;
}

} // namespace

TEST(NodHeaderTest, SectionsNodePositionAndBoundaryBias)
{
    const std::int32_t nodeLatitude = 0x123456 + 7;
    struct Case {
        const char* name;
        std::int32_t stored;
        bool bias;
    };
    const Case cases[] = {{"signed latitude", nodeLatitude, false}, {"biased latitude", nodeLatitude - 0x800000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes nod = Nod(c.stored);
        GarminSubImage tile(0);
        ASSERT_TRUE(tile.Attach(GarminNod, nod.data(), nod.size()));
        NodHeader view;
        ASSERT_TRUE(view.Init(&tile));
        EXPECT_EQ(view.GetBoundaryCount(), 1u);
        EXPECT_TRUE(view.HoldsNode(view.GetNode(0)));
        EXPECT_FALSE(view.HoldsNode(view.GetNode(128)));
        std::int32_t lat = 0, lon = 0;
        ASSERT_TRUE(view.GetNodePosition24(view.GetNode(0), lat, lon));
        EXPECT_EQ(lat, nodeLatitude);
        EXPECT_EQ(lon, 995);
        EXPECT_EQ(view.HasLatitudeBias(), c.bias);
    }
}

TEST(NodHeaderTest, ShortOrMissingSubfilesHoldNoNode)
{
    Bytes shortNod = Nod(0);
    shortNod.resize(126);
    GarminSubImage tile(0);
    ASSERT_TRUE(tile.Attach(GarminNod, shortNod.data(), shortNod.size()));
    NodHeader view;
    EXPECT_FALSE(view.Init(&tile));
    EXPECT_FALSE(view.HoldsNode(view.GetNode(0)));
    EXPECT_FALSE(view.Init(nullptr));

    // The router registers a tile with a NOD subfile once, even one whose
    // view holds nothing; a tile without one never.
    GarminRouter router;
    EXPECT_TRUE(router.AddTile(tile));
    EXPECT_FALSE(router.AddTile(tile));
    ASSERT_NE(router.FindTile(tile), nullptr);
    EXPECT_FALSE(router.FindTile(tile)->HoldsNode(router.FindTile(tile)->GetNode(0)));
    GarminSubImage plain(0);
    EXPECT_FALSE(router.AddTile(plain));
    EXPECT_EQ(router.GetTileCount(), 1u);
    router.Clear();
    EXPECT_EQ(router.GetTileCount(), 0u);
}
