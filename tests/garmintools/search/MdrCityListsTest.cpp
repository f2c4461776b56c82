/*
 * Builds small city sections in memory and checks two readers of them: one hands out the cities
 * group by group, the other finds the range of streets that belongs to each city record. Both are
 * first read from a table, with a callback that can cancel, and then asked by record position. The
 * groups remember what they have handed out, so the order of the Collect calls changes their
 * results.
 */
#include "garmintools/search/MdrCityGroups.h"
#include "garmintools/search/MdrStreetLists.h"

#include "garmin/img/GarminSubImage.h"
#include "support/garmintools/search/MdrBuilder.h"
#include "support/garmintools/search/MdrTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

using kvtest::search::Bytes;
using kvtest::search::MdrBuilder;
using kvtest::search::Table;

using Positions = std::vector<std::uint64_t>;

// City records (6 bytes: map index, local index, label with the group flag,
// street list start) over a section 20 of ten records.
Bytes CitySection(const std::vector<bool>& flags, const std::vector<std::uint8_t>& streetStarts)
{
    MdrBuilder mdr;
    // Ten records of one byte each, so that valid street positions run from 0 to 9 and the last
    // list ends at 10.
    mdr.Section(20, 1, 0, Bytes(10, 0));
    Bytes cities;
    for (std::size_t i = 0; i < flags.size(); ++i) {
        // Records without a given start get 0, which means none; the group tests can thus pass an
        // empty list.
        const std::uint8_t start = i < streetStarts.size() ? streetStarts[i] : 0;
        // The group flag is the top bit of the label's third byte.
        cities.insert(cities.end(), {1, 1, 0, 0, static_cast<std::uint8_t>(flags[i] ? 0x80 : 0), start});
    }
    mdr.Section(5, 6, 0, cities);
    return mdr.bytes;
}

} // namespace

TEST(MdrCityGroupsTest, EachCollectionTakesItsGroupsAndEachRecordOnce)
{
    // Ten records; groups begin at 2, 5 and 6. Records 0 and 1 come before
    // the first flag.
    const Table t(CitySection({false, false, true, false, false, true, true, false, false, false}, {}));
    struct Case {
        const char* name;
        std::vector<std::uint64_t> from;  // one collection after the other
        std::vector<Positions> taken;
    };
    // The groups are 2 to 4, 5 alone, and 6 to 9. Record 3 has no flag, so collecting from it
    // takes 3 and 4 and runs on into the group at 5. Starting at 0 afterwards takes 0, 1 and the
    // next group, of which only 2 is left.
    const Case cases[] = {
        {"a record with the flag takes its group", {2, 5, 6}, {{2, 3, 4}, {5}, {6, 7, 8, 9}}},
        {"a record without takes the rest of its group and the next group", {3, 0}, {{3, 4, 5}, {0, 1, 2}}},
        {"the last group runs to the section's end", {7, 9, 6}, {{7, 8, 9}, {}, {6}}},
        {"what was taken is not handed out again",
         {0, 2, 1, 4, 3, 6, 5},
         {{0, 1, 2, 3, 4}, {}, {}, {5}, {}, {6, 7, 8, 9}, {}}},
        {"beyond the section nothing", {10, 99}, {{}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, because records once taken stay taken.
        MdrCityGroups groups;
        EXPECT_FALSE(groups.IsRead());
        ASSERT_TRUE(groups.Read(t.table, [] { return false; }));
        ASSERT_EQ(c.from.size(), c.taken.size());
        for (std::size_t i = 0; i < c.from.size(); ++i) {
            Positions positions;
            groups.Collect(c.from[i], positions);
            EXPECT_EQ(positions, c.taken[i]) << "from " << c.from[i];
        }
    }

    // A flag on the first record leaves no group before it.
    const Table first(CitySection({true, false, true}, {}));
    MdrCityGroups groups;
    ASSERT_TRUE(groups.Read(first.table, [] { return false; }));
    Positions positions;
    // The groups are 0 to 1 and 2 alone. From 1 the rest of its group and the next one are taken,
    // which leaves only record 0 for the second call.
    groups.Collect(1, positions);
    EXPECT_EQ(positions, (Positions{1, 2}));
    positions.clear();
    groups.Collect(0, positions);
    EXPECT_EQ(positions, (Positions{0}));

    // A cancel while reading leaves nothing read.
    MdrCityGroups cancelled;
    EXPECT_FALSE(cancelled.Read(t.table, [] { return true; }));
    EXPECT_FALSE(cancelled.IsRead());
}

TEST(MdrStreetListsTest, ListsEndAtTheNextOtherStartAndNeverOverlap)
{
    using List = std::pair<std::uint64_t, std::uint64_t>;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> starts;  // 1-based, 0 for none
        std::vector<List> lists;
    };
    // Starts are 1-based, lists 0-based with an exclusive end. Start 1 followed by 4 gives 0 to 3;
    // the last start, 7, runs to the section's end at 10. In the third case 2 is lifted to 5, so
    // the first two lists are empty and the third runs from 4 to 7, where start 8 begins.
    const Case cases[] = {
        {"a group's records share a list; records without a start are passed",
         {1, 1, 0, 4, 4, 0, 7},
         {{0, 3}, {0, 3}, {0, 0}, {3, 6}, {3, 6}, {0, 0}, {6, 10}}},
        {"a start beyond the section is empty", {1, 12}, {{0, 10}, {11, 11}}},
        {"a start going back is lifted to the highest before",
         {5, 2, 5, 0, 8},
         {{4, 4}, {4, 4}, {4, 7}, {0, 0}, {7, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No record has the group flag: the starts alone decide the lists.
        const Table t(CitySection(std::vector<bool>(c.starts.size(), false), c.starts));
        MdrStreetLists lists;
        EXPECT_FALSE(lists.IsRead());
        ASSERT_TRUE(lists.Read(t.table, [] { return false; }));
        for (std::size_t i = 0; i < c.starts.size(); ++i) {
            const List list = lists.Of(i);
            // An empty list may have any bounds as long as its start is not below its end, so only
            // lists with streets are compared exactly.
            if (c.lists[i].first == c.lists[i].second)
                EXPECT_GE(list.first, list.second) << i;
            else
                EXPECT_EQ(list, c.lists[i]) << i;
        }
        // One past the last record gives an empty list.
        EXPECT_EQ(lists.Of(c.starts.size()), (List{0, 0}));
    }
}
