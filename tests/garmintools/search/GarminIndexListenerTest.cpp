/*
 * Opens real map sets with a listener attached and checks the index that this fills. A set with a
 * search index must give a product whose tiles can be looked up by map index; closing the set must
 * empty the index again, and opening maps without a search index must leave it empty.
 */
#include "garmintools/search/GarminIndexListener.h"

#include "garmin/set/GarminMapSet.h"
#include "garmintools/search/GarminIndex.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::wstring Data(const char* name) { return kvtest::TestDataPath(std::string("data/garmin/") + name).wstring(); }

} // namespace

TEST(GarminIndexListenerTest, SearchIndexOfTheLoadedMaps)
{
    // The gmapsupp holds two tiles, their MPS map list and a search index.
    GarminIndex index;
    GarminIndexListener listener(index);
    GarminMapSet set;
    set.AddListener(&listener);
    ASSERT_TRUE(set.Open(Data("gmapsupp.img"), L"", false));
    ASSERT_TRUE(index.HasProducts());
    const GarminIndex::Product& product = *index.GetProducts().front();
    ASSERT_EQ(product.tiles.size(), 2u);
    std::vector<std::string> names;
    for (std::uint32_t i = 1; i <= 2; ++i) {
        const GarminSubImage* tile = GarminIndex::TileOfMapIndex(product, i);
        ASSERT_NE(tile, nullptr);
        names.push_back(tile->GetTileName());
    }
    // The test leaves open which tile has which map index, so the names are sorted before the
    // comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"00000002", "10000001"}));
    // Map indexes count from 1: with two tiles, 0 and 3 are the nearest values outside.
    EXPECT_EQ(GarminIndex::TileOfMapIndex(product, 0), nullptr);
    EXPECT_EQ(GarminIndex::TileOfMapIndex(product, 3), nullptr);
    set.Close();
    EXPECT_FALSE(index.HasProducts());

    // Maps without a search index give no product.
    ASSERT_TRUE(set.Open(Data("townutf8.img") + L"|" + Data("folder"), L"", false));
    EXPECT_FALSE(index.HasProducts());
}
