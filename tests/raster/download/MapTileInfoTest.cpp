// The Web Mercator tile window: its pixel window and tiles, the wrap at the
// date line, rows outside the world, the refusals, the geo-reference against
// PROJ's spherical Mercator, and the zoom-scale table.
#include "raster/download/MapTileInfo.h"
#include "raster/download/MapTileQuery.h"
#include "raster/download/ZoomScale.h"
#include "raster/georef/GeoRefWebMercator.h"

#include <proj.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <numbers>

namespace {

// The values of -99 make an output that was never written stand out from a real column, row or
// offset.
struct Offset {
    bool accepted = false;
    int column = -99, row = -99, x = -99, y = -99;
};

Offset TileAt(const MapTileInfoWebMercator& info, int column, int row)
{
    Offset o;
    o.accepted = info.GetTileOffset(column, row, &o.column, &o.row, &o.x, &o.y);
    return o;
}

} // namespace

TEST(MapTileInfo, WindowAtTheWorldCentre)
{
    int error = -1;
    // At zoom 1 the world is 2 x 2 tiles of 256 pixels, so a 512 pixel window around its centre,
    // pixel 256, runs from 0 to 512. Right, bottom and the end column and row are exclusive.
    MapTileInfoWebMercator info(0, 0, 512, 512, 1, &error);
    ASSERT_EQ(error, 0);
    ASSERT_TRUE(info.IsValid());
    EXPECT_EQ(info.GetLeft(), 0);
    EXPECT_EQ(info.GetRight(), 512);
    EXPECT_EQ(info.GetTop(), 0);
    EXPECT_EQ(info.GetBottom(), 512);
    EXPECT_EQ(info.GetFirstColumn(), 0);
    EXPECT_EQ(info.GetEndColumn(), 2);
    EXPECT_EQ(info.GetFirstRow(), 0);
    EXPECT_EQ(info.GetEndRow(), 2);
    EXPECT_EQ(info.GetTileCount(), 4);
    const Offset tile = TileAt(info, 1, 1);
    ASSERT_TRUE(tile.accepted);
    EXPECT_EQ(tile.column, 1);
    EXPECT_EQ(tile.row, 1);
    // The offset is the tile's place in the picture: 1 * 256 minus the left edge, 0.
    EXPECT_EQ(tile.x, 256);
    EXPECT_EQ(tile.y, 256);
    EXPECT_FALSE(TileAt(info, 2, 0).accepted);
}

TEST(MapTileInfo, ColumnsWrapAtTheDateLineAndRowsStopAtTheWorld)
{
    int error = -1;
    // At zoom 2 the world is 1024 pixels wide and longitude -170 lies near pixel 28. Half the
    // window reaches back to about -228, which is in column -1.
    MapTileInfoWebMercator west(0, -170, 512, 512, 2, &error);
    ASSERT_EQ(error, 0);
    ASSERT_TRUE(west.IsValid());
    ASSERT_EQ(west.GetFirstColumn(), -1);
    const Offset wrapped = TileAt(west, -1, 1);
    ASSERT_TRUE(wrapped.accepted);
    // The column to ask for wraps, -1 + 4 = 3, while the offset keeps the unwrapped -1, so the
    // tile is drawn left of column 0.
    EXPECT_EQ(wrapped.column, 3);
    EXPECT_EQ(wrapped.x, -256 - west.GetLeft());
    EXPECT_EQ(TileAt(west, 0, 1).x, -west.GetLeft());

    // Near the poles the window reaches past the world; those rows are not asked for.
    MapTileInfoWebMercator north(84, 0, 512, 512, 1, &error);
    ASSERT_TRUE(north.IsValid());
    // Latitude 84 lies about 16 pixels below the world's top edge, so the window starts near -240.
    // This makes sure that row -1 is inside the window and is refused because of the world's edge.
    ASSERT_LT(north.GetFirstRow(), 0);
    EXPECT_FALSE(TileAt(north, 0, -1).accepted);
    EXPECT_TRUE(TileAt(north, 0, 0).accepted);
    MapTileInfoWebMercator south(-84, 0, 512, 512, 1, &error);
    ASSERT_TRUE(south.IsValid());
    // Zoom 1 has rows 0 and 1 only, so row 2 is in the window but outside the world.
    ASSERT_GT(south.GetEndRow(), 2);
    EXPECT_TRUE(TileAt(south, 0, 1).accepted);
    EXPECT_FALSE(TileAt(south, 0, 2).accepted);
}

TEST(MapTileInfo, ArgumentsAreBoundedOrRefused)
{
    int error = -1;
    MapTileInfoWebMercator deep(10, 10, 100, 100, 25, &error);
    EXPECT_EQ(error, 0);
    // A zoom that is too high is lowered to 21 and is no error.
    EXPECT_EQ(deep.GetZoom(), 21);
    MapTileInfoWebMercator negative(10, 10, -300, 200, 5, &error);
    EXPECT_EQ(error, 0);
    int width = 0, height = 0;
    negative.GetPixelSize(&width, &height);
    // A negative width counts by its absolute value, whereas a width or height of zero is refused
    // below.
    EXPECT_EQ(width, 300);
    EXPECT_EQ(height, 200);
    for (const auto& [w, h] : {std::pair{0, 100}, std::pair{100, 0}}) {
        // Reset each time, so the 1 must come from this constructor and not from the round before.
        error = -1;
        MapTileInfoWebMercator empty(10, 10, w, h, 5, &error);
        EXPECT_EQ(error, 1);
        EXPECT_FALSE(empty.IsValid());
    }
    // Windows of more tiles than an int holds count as INT_MAX: a product
    // that wrapped would let a download of 2^32 tiles (counted 0) or of
    // 2.4 * 10^9 tiles (counted negative) pass any tile limit.
    for (const int side : {1 << 24, 3 << 22, 1 << 26}) {
        MapTileInfoWebMercator huge(0, 0, side, side, 21, &error);
        ASSERT_TRUE(huge.IsValid()) << side;
        // Widened before the multiplication, so the test's own product cannot overflow.
        const long long tiles = static_cast<long long>(huge.GetEndRow() - huge.GetFirstRow()) *
                                (huge.GetEndColumn() - huge.GetFirstColumn());
        ASSERT_GT(tiles, INT_MAX) << side;
        EXPECT_EQ(huge.GetTileCount(), INT_MAX) << side;
    }
    // A pole cannot be projected.
    error = -1;
    MapTileInfoWebMercator pole(90, 0, 100, 100, 3, &error);
    EXPECT_EQ(error, 1);
    EXPECT_FALSE(pole.IsValid());
}

TEST(MapTileInfo, PicturePixelsMeetTheirGlobalPixelsPositions)
{
    PJ_CONTEXT* context = proj_context_create();
    // On a sphere of radius 1 the projected coordinates run from -pi to pi across the world, which
    // makes the conversion to pixels a single factor.
    PJ* merc = proj_create(context, "+proj=merc +a=1 +b=1");
    ASSERT_NE(merc, nullptr);
    struct Case {
        double lat, lon;
        int w, h, zoom;
    } const cases[] = {
        {47.3, 8.5, 700, 500, 12}, {-33.9, 151.2, 1000, 800, 16}, {0, -179.9, 600, 300, 3}, {60, 179, 2000, 900, 8},
    };
    for (const Case& c : cases) {
        int error = -1;
        MapTileInfoWebMercator info(c.lat, c.lon, c.w, c.h, c.zoom, &error);
        ASSERT_EQ(error, 0) << c.lat << " " << c.lon;
        const GeoRefWebMercator* ref = info.GetGeoRef();
        ASSERT_NE(ref, nullptr);
        // Global pixels per projected unit: the world's width of 256 * 2^zoom pixels over 2 * pi,
        // about 326 at zoom 3.
        const double k = 256.0 * (1 << c.zoom) / (2 * std::numbers::pi);
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{c.w - 1, 0}, std::pair{c.w / 3, c.h / 2},
                                   std::pair{c.w - 1, c.h - 1}}) {
            // Adding the window's left and top turns picture pixels into global ones. y is
            // subtracted because pixel rows count down from the north while the projection counts
            // up.
            PJ_COORD global = proj_coord((x + info.GetLeft()) / k - std::numbers::pi,
                                         std::numbers::pi - (y + info.GetTop()) / k, 0, 0);
            const PJ_COORD geo = proj_trans(merc, PJ_INV, global);
            double expectedLon = proj_todeg(geo.lp.lam);
            // Brings the longitude into -180 up to but not including 180: 190 becomes 190 - 360 *
            // 1 = -170.
            expectedLon -= 360.0 * std::floor((expectedLon + 180.0) / 360.0);
            double lat = 0, lon = 0;
            ASSERT_TRUE(ref->PixelToGeo(x, y, &lat, &lon));
            EXPECT_NEAR(lat, proj_todeg(geo.lp.phi), 1e-7) << c.lat << " " << c.lon << " " << x << "," << y;
            double dLon = lon - expectedLon;
            // Near the date line equal positions can read 180 and -180. Taking off whole turns
            // makes such a difference of 360 count as 0.
            dLon -= 360.0 * std::round(dLon / 360.0);
            EXPECT_NEAR(dLon, 0, 1e-7) << c.lat << " " << c.lon << " " << x << "," << y;
        }
    }
    // The projection belongs to the context, so it is destroyed first.
    proj_destroy(merc);
    proj_context_destroy(context);
}

TEST(MapTileQuery, SetNormalisesTheCentre)
{
    MapTileQuery query;
    query.Set(95, 190, 10, 20, 3);
    // Latitude is clamped, 95 to 90, but longitude wraps, 190 to -170.
    EXPECT_EQ(query.latitude, 90);
    EXPECT_EQ(query.longitude, -170);
    EXPECT_EQ(query.width, 10);
    query.Set(std::nan(""), 180, 1, 1, 0);
    // A latitude that is not a number becomes 0. Longitude 180 becomes -180, so the upper end is
    // not part of the range.
    EXPECT_EQ(query.latitude, 0);
    EXPECT_EQ(query.longitude, -180);
}

TEST(ZoomScale, TableAndNearestLevel)
{
    // A level below 0 gets the scale of level 0.
    for (const auto& [zoom, scale] : {std::pair{-1, 400000000.0}, {0, 400000000.0}, {6, 6400000.0}, {16, 6400.0},
                                      {18, 1600.0}, {19, 800.0}, {20, 400.0}, {21, 200.0}})
        EXPECT_EQ(ZoomLevelToScale(zoom), scale) << zoom;
    // The level is not simply the one with the smallest difference in scale: 1000 belongs to level
    // 18 (1600), although level 19 has 800. A scale from the table leads back to its own level, as
    // 6400 to 16.
    for (const auto& [scale, zoom] : {std::pair{75000.0, 12}, {65000.0, 13}, {1000.0, 18}, {300000000.0, 0},
                                      {200000000.0, 1}, {6400.0, 16}, {150000.0, 11}})
        EXPECT_EQ(ScaleToZoomLevel(scale), zoom) << scale;
}
