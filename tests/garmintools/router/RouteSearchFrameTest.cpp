#include "garmintools/router/RouteSearchFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

namespace {

using Key = RouteSearchFrame::Key;

// Keys of nodes with few and with many arcs, the source node among them,
// in an order that interleaves the nodes and grows a node's arc indices
// after other nodes were placed.
std::vector<Key> ScrambledKeys()
{
    std::vector<Key> keys;
    const unsigned arcs[] = {1, 4, 5, 9, 64, 255};
    for (NodNode node = 0; node < 600; ++node)
        for (unsigned j = 0; j < arcs[node % 6]; j += 1 + node % 3)
            keys.emplace_back(node == 1 ? 0x7FFFFFFF : node * 40, static_cast<std::uint8_t>(j));
    std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
    return keys;
}

} // namespace

// Every key finds its own entry and cost, whatever was placed around it;
// keys never inserted find nothing; removing some leaves the others, and
// the sorted list holds exactly the entries left, in key order.
TEST(RouteSearchFrameTest, KeysFindTheirEntriesThroughGrowthAndRemoval)
{
    RouteEntryPool pool(0);
    std::map<Key, RouteSearchEntry*> placed;
    {
        RouteSearchFrame frame(pool);
        const std::vector<Key> keys = ScrambledKeys();
        std::uint64_t g = 1;
        for (const Key& key : keys) {
            ASSERT_EQ(frame.Find(key), nullptr);
            placed[key] = frame.Insert(key, g++);
        }
        ASSERT_EQ(frame.GetCount(), keys.size());
        for (const auto& [key, entry] : placed) {
            RouteSearchFrame::Cell* cell = frame.Find(key);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->entry, entry);
            EXPECT_EQ(cell->g, entry->g);
        }
        for (const Key& missing : {Key{40, 1}, Key{80, 254}, Key{41, 0}, Key{0, 5}, Key{1, 0}})
            EXPECT_EQ(frame.Find(missing), nullptr) << missing.first << " " << int(missing.second);

        std::size_t removed = 0;
        frame.RemoveIf([&](const Key& key, RouteSearchEntry* entry) {
            EXPECT_EQ(placed.at(key), entry);
            if (entry->g % 3)
                return false;
            pool.Release(entry);
            placed.erase(key);
            ++removed;
            return true;
        });
        EXPECT_EQ(frame.GetCount(), keys.size() - removed);
        std::size_t visited = 0;
        frame.ForEach([&](const Key& key, RouteSearchEntry* entry) {
            EXPECT_EQ(placed.at(key), entry);
            ++visited;
        });
        EXPECT_EQ(visited, placed.size());
        const auto sorted = frame.SortedEntries();
        ASSERT_EQ(sorted.size(), placed.size());
        auto it = placed.begin();
        for (const auto& [key, entry] : sorted) {
            EXPECT_EQ(key, it->first);
            EXPECT_EQ(entry, it->second);
            ++it;
        }
        // A removed key can be taken again.
        const Key again = keys.front();
        if (!frame.Find(again)) {
            EXPECT_NE(frame.Insert(again, 5), nullptr);
        }
        EXPECT_EQ(pool.GetLive(), frame.GetCount());
    }
    // The frame hands its entries back when it goes.
    EXPECT_EQ(pool.GetLive(), 0u);
}

// A node's estimate stays with the node through the table's growth, next
// to its entries or without any; a node known only by its estimate holds
// no entry.
TEST(RouteSearchFrameTest, EstimatesStayWithTheirNodes)
{
    RouteEntryPool pool(0);
    RouteSearchFrame frame(pool);
    const std::vector<Key> keys = ScrambledKeys();
    for (NodNode node = 0; node < 3000; node += 7)
        frame.EstimateOf(node * 40 + 3) = node;
    std::size_t inserted = 0;
    for (const Key& key : keys) {
        if (!frame.Find(key)) {
            frame.Insert(key, 1);
            ++inserted;
        }
        frame.EstimateOf(key.first) = key.first + 1;
    }
    for (NodNode node = 0; node < 3000; node += 7) {
        EXPECT_EQ(frame.EstimateOf(node * 40 + 3), node);
        EXPECT_EQ(frame.Find(Key{node * 40 + 3, 0}), nullptr);
    }
    for (const Key& key : keys)
        EXPECT_EQ(frame.EstimateOf(key.first), key.first + 1);
    EXPECT_EQ(frame.EstimateOf(123457), RouteSearchFrame::NoEstimate);
    EXPECT_EQ(frame.GetCount(), inserted);
    EXPECT_EQ(frame.SortedEntries().size(), inserted);
}
