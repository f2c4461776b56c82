#include "mapview/core/LabelRectList.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <random>
#include <vector>

namespace {

std::size_t CountByHand(const std::vector<Rect>& placed, const Rect& rect)
{
    std::size_t count = 0;
    for (const Rect& r : placed)
        count += rect.Intersected(r).IsEmpty() ? 0 : 1;
    return count;
}

TEST(LabelRectList, CountsEachOverlappingRectangleOnce)
{
    LabelRectList list;
    list.push_back(Rect{0, 0, 200, 30});     // filed under four cells
    list.push_back(Rect{-70, -70, -60, -60}); // left and above the origin
    list.push_back(Rect{50, 50, 50, 80});     // empty: overlaps nothing
    list.push_back(Rect{190, 20, 260, 40});
    struct Case {
        Rect query;
        std::size_t overlaps;
    } cases[] = {
        {{0, 0, 400, 100}, 2},
        {{199, 29, 200, 30}, 2},     // the last pixel of the first, inside the fourth
        {{200, 0, 300, 19}, 0},      // right edges are exclusive
        {{-65, -65, -64, -64}, 1},   // in a cell at negative coordinates
        {{-60, -60, 0, 0}, 0},       // touches the second at its corner only
        {{40, 20, 60, 90}, 1},       // over the empty one and the first
        {{195, 25, 195, 90}, 0},     // an empty query
        {{-100000, -100000, 100000, 100000}, 3}, // more cells than are looked up one by one
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.CountOverlaps(c.query), c.overlaps)
            << c.query.left << "," << c.query.top << "," << c.query.right << "," << c.query.bottom;
    EXPECT_EQ(list.size(), 4u);
    EXPECT_EQ(list[3], (Rect{190, 20, 260, 40}));
}

TEST(LabelRectList, AgreesWithCountingEveryRectangle)
{
    // Labels of all sizes over and beyond a window, large ones and ones far
    // out included, queried between additions as a paint does.
    std::mt19937 random(20);
    std::uniform_int_distribution<int> position(-300, 2300);
    std::uniform_int_distribution<int> extent(-5, 120);
    std::uniform_int_distribution<int> kind(0, 19);
    LabelRectList list;
    std::vector<Rect> placed;
    auto randomRect = [&]() {
        Rect r;
        r.left = position(random);
        r.top = position(random);
        switch (kind(random)) {
        case 0: // far out
            r.left = INT_MAX - 100;
            r.top = INT_MIN;
            r.right = INT_MAX;
            r.bottom = INT_MIN + 50;
            return r;
        case 1: // large
            r.right = r.left + 3000;
            r.bottom = r.top + 900;
            return r;
        default:
            r.right = r.left + extent(random);
            r.bottom = r.top + extent(random);
            return r;
        }
    };
    for (int round = 0; round < 3000; ++round) {
        const Rect query = randomRect();
        ASSERT_EQ(list.CountOverlaps(query), CountByHand(placed, query)) << "round " << round;
        const Rect added = randomRect();
        list.push_back(added);
        placed.push_back(added);
    }
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.CountOverlaps(Rect{0, 0, 2000, 2000}), 0u);
}

} // namespace
