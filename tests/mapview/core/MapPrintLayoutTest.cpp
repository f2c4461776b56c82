// How a printed map spreads over its pages.
#include "mapview/core/MapPrintLayout.h"

#include <gtest/gtest.h>

namespace {

// A page of 3000 x 2000 device pixels at 300 per inch, which is 960 x 640 pixels at the 96 per
// inch used for the screen below.
const MapPrintDevice Landscape300{3000, 2000, 300, 300};

struct LayoutCase {
    const char* name;
    Rect client;
    Rect drawRect;
    int tilesAcross;
    int tilesDown;
    bool keep;
    // Expected:
    int across;
    int down;
    // The drawing rectangle the layout settled on, which is the whole page when the requested one
    // is too large or empty.
    Rect page;
    Size map;
    // The part of the map that one page shows, in the same view pixels as map. With 2 x 2 pages
    // that is 1000 / 2 = 500 across and 500 * 2000 / 3000 = 333 down.
    Size window;
    // The map's printed size in screen pixels, over all its pages. The 2 x 2 row with keep gives
    // 500 * 640 / 333 = 961 down and not 960, because the window height was rounded first.
    Size items;
};

TEST(MapPrintLayoutTest, SpreadsTheViewOverThePages)
{
    const Rect whole{0, 0, 3000, 2000};
    // In the row with 3 down, 1000 / 3 is rounded up to 334, and 334 * 3000 / 2000 makes the
    // window 501 wide. The map of 500 therefore prints 500 * 960 / 501 = 958 wide.
    const LayoutCase cases[] = {
        // The width limits (2000 / 500 > 3000 / 1000): more map below the view.
        {"one page", {0, 0, 1000, 500}, whole, 1, 1, false, 1, 1, whole, {1000, 667}, {1000, 667}, {960, 640}},
        // Keeping the aspect prints exactly the view.
        {"one page, keep", {0, 0, 1000, 500}, whole, 1, 1, true, 1, 1, whole, {1000, 500}, {1000, 667}, {960, 480}},
        // Two by two: a page shows a quarter of the view's width.
        {"2 x 2", {0, 0, 1000, 500}, whole, 2, 2, false, 2, 2, whole, {1000, 666}, {500, 333}, {1920, 1280}},
        {"2 x 2, keep", {0, 0, 1000, 500}, whole, 2, 2, true, 2, 2, whole, {1000, 500}, {500, 333}, {1920, 961}},
        // The height limits a tall view.
        {"tall view", {0, 0, 500, 1000}, whole, 1, 1, false, 1, 1, whole, {1500, 1000}, {1500, 1000}, {960, 640}},
        {"tall view, keep", {0, 0, 500, 1000}, whole, 1, 1, true, 1, 1, whole, {500, 1000}, {1500, 1000}, {320, 640}},
        {"tall view, keep, 3 down", {0, 0, 500, 1000}, whole, 1, 3, true, 1, 3, whole, {500, 1000}, {501, 334}, {958, 1916}},
        // Tile counts of 0 or less count as 1.
        {"no tiles", {0, 0, 1000, 500}, whole, 0, -3, false, 1, 1, whole, {1000, 667}, {1000, 667}, {960, 640}},
        // A drawing rectangle counts only with width and height within the page.
        {"margins", {0, 0, 1000, 500}, {150, 100, 2850, 1900}, 1, 1, false, 1, 1, {150, 100, 2850, 1900},
         {1000, 667}, {1000, 667}, {864, 576}},
        {"wider than the page", {0, 0, 1000, 500}, {0, 0, 3001, 2000}, 1, 1, false, 1, 1, whole, {1000, 667},
         {1000, 667}, {960, 640}},
        {"without height", {0, 0, 1000, 500}, {100, 100, 2000, 100}, 1, 1, false, 1, 1, whole, {1000, 667},
         {1000, 667}, {960, 640}},
        {"without width", {0, 0, 1000, 500}, {100, 100, 100, 900}, 1, 1, false, 1, 1, whole, {1000, 667},
         {1000, 667}, {960, 640}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        MapPrintLayout layout;
        // A failed ASSERT ends the test together with the rows after it, since there would be no
        // layout to compare.
        ASSERT_TRUE(CalcMapPrintLayout(c.client, c.drawRect, Landscape300, 96, 96, c.tilesAcross, c.tilesDown, c.keep,
                                       &layout));
        EXPECT_EQ(layout.pagesAcross, c.across);
        EXPECT_EQ(layout.pagesDown, c.down);
        EXPECT_EQ(layout.page, c.page);
        // Stays 0, 0 in the margins row as well: the offset of 150, 100 appears in page alone.
        EXPECT_EQ(layout.mapOrigin, (Point{0, 0}));
        EXPECT_EQ(layout.mapExtent, c.map);
        EXPECT_EQ(layout.pageWindow, c.window);
        EXPECT_EQ(layout.itemOrigin, (Point{0, 0}));
        EXPECT_EQ(layout.itemExtent, c.items);
    }
}

TEST(MapPrintLayoutTest, PageInScreenPixelsFollowsBothResolutions)
{
    MapPrintLayout layout;
    // The empty drawing rectangle counts as the whole page. Across, 4960 * 96 / 600 = 793.6
    // becomes 794; down, 7016 * 120 / 600 = 1403.2 becomes 1403.
    ASSERT_TRUE(CalcMapPrintLayout({0, 0, 1000, 500}, {}, MapPrintDevice{4960, 7016, 600, 600}, 96, 120, 1, 1, false,
                                   &layout));
    EXPECT_EQ(layout.pageScreen, (Size{794, 1403}));
}

TEST(MapPrintLayoutTest, RefusesWhatHasNoArea)
{
    MapPrintLayout layout;
    // One bad argument at a time: client width, client height, page width, device resolution,
    // screen resolution and, last, a null output.
    EXPECT_FALSE(CalcMapPrintLayout({0, 0, 0, 500}, {}, Landscape300, 96, 96, 1, 1, false, &layout));
    EXPECT_FALSE(CalcMapPrintLayout({0, 0, 1000, 0}, {}, Landscape300, 96, 96, 1, 1, false, &layout));
    EXPECT_FALSE(CalcMapPrintLayout({0, 0, 1000, 500}, {}, MapPrintDevice{0, 2000, 300, 300}, 96, 96, 1, 1, false,
                                    &layout));
    EXPECT_FALSE(CalcMapPrintLayout({0, 0, 1000, 500}, {}, MapPrintDevice{3000, 2000, 0, 300}, 96, 96, 1, 1, false,
                                    &layout));
    EXPECT_FALSE(CalcMapPrintLayout({0, 0, 1000, 500}, {}, Landscape300, 0, 96, 1, 1, false, &layout));
    EXPECT_FALSE(CalcMapPrintLayout({0, 0, 1000, 500}, {}, Landscape300, 96, 96, 1, 1, false, nullptr));
}

} // namespace
