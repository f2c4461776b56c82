// Elevation sheets: interpolation on nodes, grid lines and inside cells,
// heights below sea level, missing samples, the hand-over between sheets and
// the refusal of duplicate names.
#include "raster/dem/Top50dgm.h"

#include "raster/format/Top50Header.h"
#include "raster/format/Top50Sheet.h"

#include "support/raster/format/SheetFixtures.h"

#include <gtest/gtest.h>

using namespace kvtest::raster;

namespace {

// Positions of pixels of the "dem" fixture.
class DemPixels {
public:
    // EXPECT is used because gtest's ASSERT macros contain a return that a constructor does not
    // allow. A failed load is reported here and then stops Position.
    DemPixels()
    {
        const bool loaded = header_.Load(PathToWide(CopySheet(folder_, "dem", "ref")));
        EXPECT_TRUE(loaded);
    }
    // The result comes back through references because ASSERT_TRUE needs a function returning
    // void. PixelToGeo takes longitude before latitude, the reverse of the order here.
    void Position(double x, double y, double& latitude, double& longitude) const
    {
        ASSERT_TRUE(header_.PixelToGeo(x, y, longitude, latitude, true));
    }

private:
    // Declared before header_, so the folder is destroyed after it.
    kvtest::TempFolder folder_{"kv-dem-ref"};
    Top50Header header_;
};

// The height expected at a pixel position. It is a plane, which linear interpolation between nodes
// reproduces up to rounding, so one formula serves nodes, grid lines and cells. Node (2, 3) gives
// -50 + 2 + 6 = -42.
double Surface(double x, double y)
{
    return -50 + x + 2 * y;
}

} // namespace

TEST(Top50dgmTest, InterpolatesNodesLinesAndCellsAcrossSheets)
{
    kvtest::TempFolder folder("kv-dem");
    CopySheet(folder, "dem", "a");
    CopySheet(folder, "dem2", "b");
    CopySheet(folder, "map8", "map");
    Top50dgm model;
    // Three sheets lie in the folder but two are counted: the map sheet is passed over without
    // making the load fail.
    EXPECT_EQ(model.Load(PathToWide(folder.Path()), 64), 2u);
    EXPECT_EQ(model.GetSheetCount(), 2u);

    struct Case {
        const char* what;
        double x, y;
        bool answers;
    };
    // The missing sample is node (5, 5). Position (4.5, 4.5) has it as a corner of its cell, and
    // (5, 4.5) lies on the line from (5, 4) to it, so neither can be interpolated.
    const Case cases[] = {
        {"node below sea level", 2, 3, true},
        {"vertical grid line", 7, 9.25, true},
        {"horizontal grid line", 10.5, 12, true},
        {"inside a cell", 12.3, 1.7, true},
        {"cell touching the missing sample", 4.5, 4.5, false},
        {"the missing sample itself", 5, 5, false},
        {"grid line to the missing sample", 5, 4.5, false},
        {"last column: the next sheet answers", 15.5, 3.25, true},
        {"inside the next sheet only", 20.75, 8.5, true},
        {"north of both", 3, -2, false},
    };
    // One fixture header turns all pixel positions into coordinates, so x runs on past the first
    // sheet's last column into the next sheet.
    const DemPixels pixels;
    for (const Case& c : cases) {
        double lat, lon;
        pixels.Position(c.x, c.y, lat, lon);
        // A start value far from any height here: an answer of true that left h unwritten would
        // fail the comparison.
        double h = 1e9;
        EXPECT_EQ(model.GetElevation(lat, lon, h), c.answers) << c.what;
        if (c.answers) {
            EXPECT_NEAR(h, Surface(c.x, c.y), 1e-6) << c.what;
        }
    }
}

// A missing sample is a void of a sheet, not a place outside the sheets:
// the relief shading fills the one and leaves the other at 0 m.
TEST(Top50dgmTest, CoversEveryPositionOfItsSheetsMissingSamplesIncluded)
{
    kvtest::TempFolder folder("kv-dem");
    CopySheet(folder, "dem", "a");
    CopySheet(folder, "dem2", "b");
    Top50dgm model;
    ASSERT_EQ(model.Load(PathToWide(folder.Path()), 64), 2u);
    struct Case {
        const char* what;
        double x, y;
        bool answers;
        bool covers;
    };
    // The two flags differ only for the missing sample, which has no height but is covered. North
    // of both sheets neither holds.
    const Case cases[] = {
        {"inside a cell", 12.3, 1.7, true, true},
        {"the missing sample itself", 5, 5, false, true},
        {"inside the next sheet only", 20.75, 8.5, true, true},
        {"north of both", 3, -2, false, false},
    };
    const DemPixels pixels;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double lat, lon;
        pixels.Position(c.x, c.y, lat, lon);
        double h = 0;
        EXPECT_EQ(model.GetElevation(lat, lon, h), c.answers);
        EXPECT_EQ(model.Covers(lat, lon), c.covers);
    }
    model.Clear();
    double lat, lon;
    // This position was covered before Clear, so the refusal comes from the emptied model.
    pixels.Position(12.3, 1.7, lat, lon);
    EXPECT_FALSE(model.Covers(lat, lon));
}

TEST(Top50dgmTest, SheetsThatNeverAnswerOrRepeatAName)
{
    kvtest::TempFolder folder("kv-dem");
    CopySheet(folder, "dem8", "eight");
    Top50dgm model;
    // The sheet is accepted and counted although it gives no elevation below; a count of 1 does
    // not promise heights.
    EXPECT_EQ(model.Load(PathToWide(folder.Path()), 0), 1u);
    double lat, lon, h;
    // The temporary lives to the end of this statement. lat and lon are kept and used again for
    // the sheets added later.
    DemPixels().Position(3, 3, lat, lon);
    EXPECT_FALSE(model.GetElevation(lat, lon, h));

    // Of two sheets with one name only the first is taken.
    model.Clear();
    EXPECT_EQ(model.GetSheetCount(), 0u);
    auto first = std::make_unique<Top50Sheet>();
    auto second = std::make_unique<Top50Sheet>();
    ASSERT_TRUE(first->Open(PathToWide(CopySheet(folder, "dem", "first"))));
    ASSERT_TRUE(second->Open(PathToWide(CopySheet(folder, "demdup", "second"))));
    EXPECT_TRUE(model.AddSheet(first, 4));
    EXPECT_FALSE(model.AddSheet(second, 4));
    // The pointer is handed over by reference, and a refused sheet stays with the caller.
    EXPECT_NE(second, nullptr);
    ASSERT_TRUE(model.GetElevation(lat, lon, h));
    // The height is that of the first sheet, -50 + 3 + 6 = -41, so the refused duplicate has not
    // disturbed it.
    EXPECT_NEAR(h, Surface(3, 3), 1e-6);
    std::unique_ptr<Top50Sheet> none;
    // An empty pointer is refused, not dereferenced.
    EXPECT_FALSE(model.AddSheet(none, 4));
    auto map = std::make_unique<Top50Sheet>();
    ASSERT_TRUE(map->Open(PathToWide(CopySheet(folder, "map8", "map"))));
    EXPECT_FALSE(model.AddSheet(map, 4));
}
