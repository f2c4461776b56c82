/*
 * Checks that a map's tile with routing data reaches the router through the listener when the map
 * opens, and leaves it when the map closes.
 */
#include "garmintools/router/GarminRouterListener.h"

#include "garmin/set/GarminMapSet.h"
#include "garmintools/router/GarminRouter.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring Data(const char* name) { return kvtest::TestDataPath(std::string("data/garmin/") + name).wstring(); }

} // namespace

TEST(GarminRouterListenerTest, TilesWithRoutingDataAreRegisteredWithTheRouter)
{
    GarminRouter router;
    GarminRouterListener listener(router);
    GarminMapSet map;
    // Attached before Open, so that the listener is in place when the tile is loaded.
    map.AddListener(&listener);
    ASSERT_TRUE(map.Open(Data("townutf8.img"), L"", false));
    ASSERT_EQ(router.GetTileCount(), 1u);
    const NodHeader* nod = router.FindTile(*map.GetTiles().front());
    ASSERT_NE(nod, nullptr);
    EXPECT_GT(nod->GetNodeSectionSize(), 0u);
    map.Close();
    EXPECT_EQ(router.GetTileCount(), 0u);
}
