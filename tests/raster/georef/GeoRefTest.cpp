// Geo-references from calibration points: the fits, their refusals with the
// codes their callers show, and the sheet headers they write.
#include "raster/format/GeoWrap.h"
#include "raster/format/Top50Header.h"
#include "raster/format/Top50HeaderIo.h"
#include "raster/georef/GeoRefPolynomial.h"
#include "raster/georef/GeoRefWebMercator.h"

#include "support/TestSupport.h"

#include "platform/files/PathBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Fields are latitude, longitude, pixel x and pixel y. Pixel rows grow southwards, so the latitude
// falls as y rises.
const GeoRefPoint Corners[] = {{50, 10, 0, 0}, {49, 11, 1000, 1000}};

} // namespace

TEST(GeoRefWebMercatorTest, FitConversionsAndScale)
{
    // Starts at a value that is not the success code, so the check also shows that the constructor
    // reports its result.
    int error = -1;
    GeoRefWebMercator ref(Corners, 2, 0, &error);
    ASSERT_EQ(error, GeoRefOk);
    EXPECT_EQ(ref.GetType(), 3);
    double lat = 0, lon = 0;
    // The middle column is halfway in longitude, but the middle row is not at 49.5: Mercator rows
    // are evenly spaced in projected northing, which grows faster than latitude.
    ASSERT_TRUE(ref.PixelToGeo(500, 500, &lat, &lon));
    EXPECT_NEAR(lat, 49.502555, 1e-6);
    EXPECT_NEAR(lon, 10.5, 1e-6);
    EXPECT_NEAR(ref.GetScale(), 420735.08, 0.01);
    int x = 0, y = 0;
    ASSERT_TRUE(ref.GeoToPixel(49, 11, &x, &y));
    EXPECT_EQ(x, 1000);
    EXPECT_EQ(y, 1000);
    // Rounding: 12.5 pixels across become 13.
    const double mx = ref.GetMetresPerPixelAcross();
    // Turns 12.5 pixels into metres, then into an angle on the sphere of radius 6378137 m, then
    // into degrees, giving about 10.0125. The extra 1e-9 below keeps floating-point error from
    // landing just under the half.
    const double halfPixelLon = 10 + 12.5 * mx / 6378137 * 180 / M_PI;
    ASSERT_TRUE(ref.GeoToPixel(50, halfPixelLon + 1e-9, &x, &y));
    EXPECT_EQ(x, 13);
    EXPECT_EQ(y, 0);

    // Moving carries the fit and its points over and leaves the source invalid. The source may
    // still be asked: it refuses to convert instead of using stale numbers.
    GeoRefWebMercator moved(std::move(ref));
    EXPECT_TRUE(moved.IsValid());
    EXPECT_FALSE(ref.IsValid());
    EXPECT_FALSE(ref.PixelToGeo(0, 0, &lat, &lon));
    EXPECT_EQ(moved.GetRefPointCount(), 2u);
}

TEST(GeoRefWebMercatorTest, Refusals)
{
    const GeoRefPoint row[] = {{50, 10, 0, 0}, {49, 11, 1000, 0}};
    const GeoRefPoint sameLatitude[] = {{50, 10, 0, 0}, {50, 11, 1000, 1000}};
    const GeoRefPoint flipped[] = {{49, 10, 0, 0}, {50, 11, 1000, 1000}};
    const GeoRefPoint north[] = {{91, 10, 0, 0}, {49, 11, 1000, 1000}};
    struct Case {
        const char* what;
        const GeoRefPoint* points;
        unsigned count;
        double meridian;
        int code;
    };
    // Bad call arguments and unusable points have separate codes, since callers show them. In the
    // flipped case latitude rises with y, which would need a negative pixel height.
    const Case cases[] = {
        {"no points", nullptr, 0, 0, GeoRefBadArguments},
        {"meridian 181", Corners, 2, 181, GeoRefBadArguments},
        {"one pixel row", row, 2, 0, GeoRefBadPoints},
        {"one latitude: no metres per pixel", sameLatitude, 2, 0, GeoRefBadPoints},
        {"negative metres per pixel", flipped, 2, 0, GeoRefBadPoints},
        {"latitude 91", north, 2, 0, GeoRefBadPoints},
    };
    for (const Case& c : cases) {
        int error = -1;
        GeoRefWebMercator ref(c.points, c.count, c.meridian, &error);
        EXPECT_EQ(error, c.code) << c.what;
        // A refused fit leaves an empty object: no points, scale 0, and no header written from it.
        EXPECT_FALSE(ref.IsValid());
        EXPECT_EQ(ref.GetRefPointCount(), 0u);
        EXPECT_EQ(ref.GetScale(), 0);
        Top50HeaderRecord header{};
        EXPECT_FALSE(ref.FillSheetHeader(&header));
    }
}

TEST(GeoRefPolynomialTest, FitsAndRefusals)
{
    const GeoRefPoint three[] = {{50, 10, 0, 0}, {50, 11, 1000, 0}, {49, 10, 0, 800}};
    int error = -1;
    GeoRefPolynomial affine(three, 3, 1, &error);
    ASSERT_EQ(error, GeoRefOk);
    EXPECT_EQ(affine.GetCoefficientCount(), 3);
    for (const GeoRefPoint& p : three) {
        double lat, lon;
        ASSERT_TRUE(affine.PixelToGeo(p.x, p.y, &lat, &lon));
        EXPECT_NEAR(lat, p.latitude, 1e-9);
        EXPECT_NEAR(lon, p.longitude, 1e-9);
        int x, y;
        // Truncation toward zero: nudge the position to just short of the pixel.
        ASSERT_TRUE(affine.GeoToPixel(p.latitude - 1e-7, p.longitude + 1e-7, &x, &y));
        // The nudge of 1e-7 degrees moves the position 0.0001 pixels right and 0.00008 pixels
        // down, so truncation lands on the pixel itself and a tiny error cannot turn 1000 into
        // 999.
        EXPECT_EQ(x, p.x);
        EXPECT_EQ(y, p.y);
    }
    // 12.9 pixels become 12.
    int x, y;
    ASSERT_TRUE(affine.GeoToPixel(50, 10 + 12.9 / 1000, &x, &y));
    // GeoRefWebMercator would round this to 13; the two classes differ in how they reach whole
    // pixels.
    EXPECT_EQ(x, 12);

    // An affine fit of the first three points puts pixel (1000, 800) at 49, 11. The fourth point
    // is at 49.1, 10.8, so order 1 gains a fourth coefficient to pass through it.
    const GeoRefPoint four[] = {{50, 10, 0, 0}, {50, 11, 1000, 0}, {49, 10, 0, 800}, {49.1, 10.8, 1000, 800}};
    GeoRefPolynomial bilinear(four, 4, 1, &error);
    ASSERT_EQ(error, GeoRefOk);
    EXPECT_EQ(bilinear.GetCoefficientCount(), 4);
    EXPECT_GT(bilinear.GetScale(), 0);

    std::vector<GeoRefPoint> grid;
    // Integer division and remainder make i / 4 the row and i % 4 the column; the term with i * i
    // shifts longitudes unevenly by up to 0.004 degrees. Point 5 is at 49.9, 10.104 and pixel
    // (300, 300).
    for (int i = 0; i < 16; ++i)
        grid.push_back({50 - i / 4 * 0.1, 10 + i % 4 * 0.1 + (i * i % 7) * 0.001, i % 4 * 300, i / 4 * 300});
    const GeoRefPoint line[] = {{50, 10, 100, 0}, {49.9, 10.3, 400, 100}, {49.7, 10.9, 1000, 300}};
    const GeoRefPoint north[] = {{91, 10, 0, 0}, {50, 11, 1000, 0}, {49, 10, 0, 800}};
    struct Case {
        const char* what;
        const GeoRefPoint* points;
        unsigned count;
        unsigned order;
        int code;
        int type;
    };
    // A third-order polynomial in x and y has 10 coefficients, so 9 points cannot settle it while
    // 16 can. The collinear points step 300 by 100 and 600 by 200 pixels, which leaves the
    // direction across the line open. The type is 0 when the input is refused and 1 once a fit was
    // tried, even a singular one.
    const Case cases[] = {
        {"order 0", three, 3, 0, GeoRefBadArguments, 0},
        {"order 4", three, 3, 4, GeoRefBadArguments, 0},
        {"no points", three, 0, 1, GeoRefBadArguments, 0},
        {"latitude 91", north, 3, 1, GeoRefBadPoints, 0},
        {"three collinear points", line, 3, 1, GeoRefSingular, 1},
        {"order 3 from 9 points", grid.data(), 9, 3, GeoRefSingular, 1},
        {"order 2 from a 4 x 4 grid", grid.data(), 16, 2, GeoRefOk, 1},
        {"order 3 from a 4 x 4 grid", grid.data(), 16, 3, GeoRefOk, 1},
    };
    for (const Case& c : cases) {
        GeoRefPolynomial ref(c.points, c.count, c.order, &error);
        EXPECT_EQ(error, c.code) << c.what;
        EXPECT_EQ(ref.GetType(), c.type) << c.what;
        EXPECT_EQ(ref.IsValid(), c.code == GeoRefOk) << c.what;
    }
}

TEST(GeoRefTest, SheetHeadersLoadWithTheirCalibration)
{
    // Forty points of one Web Mercator grid.
    int error = -1;
    const GeoRefPoint corners[] = {{50.2, 9, 0, 0}, {49.6, 9.8, 1000, 1000}};
    GeoRefWebMercator grid(corners, 2, 9.6, &error);
    ASSERT_EQ(error, GeoRefOk);
    std::vector<GeoRefPoint> many;
    for (int i = 0; i < 40; ++i) {
        // The term (i % 5) * 7 moves the points off a straight line, which would make the
        // polynomial fit singular. Point 3 is at pixel (75, 81). Latitude and longitude are filled
        // in by the grid, so both fits can be measured against known positions.
        GeoRefPoint p{0, 0, i * 25, i * 20 + (i % 5) * 7};
        ASSERT_TRUE(grid.PixelToGeo(p.x, p.y, &p.latitude, &p.longitude));
        many.push_back(p);
    }
    GeoRefWebMercator merc(many.data(), 40, 9.6, &error);
    ASSERT_EQ(error, GeoRefOk);
    GeoRefPolynomial poly(many.data(), 40, 2, &error);
    ASSERT_EQ(error, GeoRefOk);

    kvtest::TempFolder folder("kv-georef");
    for (const IGeoRef* ref : {static_cast<const IGeoRef*>(&merc), static_cast<const IGeoRef*>(&poly)}) {
        Top50HeaderRecord r{};
        r.tileWidth = r.tileHeight = 256;
        r.tilesAcross = r.tilesDown = 4;
        r.bitsPerPixel = 8;
        DeriveTop50Sizes(r);
        // Must be set before FillSheetHeader, which works out the pixels per millimetre from it:
        // at 1:50000 a millimetre is 50 m, divided by the metres per pixel.
        r.scale = 50000;
        ASSERT_TRUE(ref->FillSheetHeader(&r));
        // The header has room for 32 calibration points, so of the 40 only 32 are stored and index
        // 31 is the last one filled.
        EXPECT_EQ(r.refPointCount, 32u);
        EXPECT_EQ(r.geoReferenced, 1u);
        EXPECT_EQ(r.datum, 2u);
        EXPECT_EQ(r.refPoints[31].kind, Top50CoordLatLon);
        EXPECT_EQ(r.projection, ref == &merc ? 100u : 7u);
        if (ref == &merc) {
            // The central meridian of 9.6 is rounded to whole degrees, not cut off to 9.
            EXPECT_EQ(r.meridian, 10);
            EXPECT_NEAR(r.pixelsPerMm, 50000 / merc.GetMetresPerPixelDown() / 1000, 1e-12);
        } else {
            // A second-order polynomial in two variables has six terms: 1, x, y, x², xy and y².
            EXPECT_EQ(r.coefficientsPerRow, 6);
            EXPECT_EQ(r.coefficientRows, 4);
        }
        // The header converts as the geo-reference does.
        const std::wstring path = PathToWide(folder.Path("g.mph"));
        ASSERT_TRUE(WriteTop50HeaderFile(r, path));
        Top50Header header;
        ASSERT_TRUE(header.Load(path));
        double lat, lon, hlat, hlon;
        ASSERT_TRUE(ref->PixelToGeo(300, 400, &lat, &lon));
        // The header returns longitude before latitude, the geo-reference latitude first. Both are
        // plain doubles, so swapping them would compile.
        ASSERT_TRUE(header.PixelToGeo(300, 400, hlon, hlat, false));
        // The header's central meridian is whole degrees; on the sphere that
        // moves eastings, not the positions of pixels.
        EXPECT_NEAR(hlat, lat, 1e-6);
        EXPECT_NEAR(hlon, lon, 1e-6);
    }
}

TEST(GeoWrapTest, LatitudeAndLongitude)
{
    struct Case {
        double in;
        double out;
    };
    // The range includes -180 but not 180, so each meridian has one value: 540 and 180 both become
    // -180, and 725 loses two turns to give 5. NaN becomes 0.
    for (const Case& c : {Case{540, -180}, {180, -180}, {-180, -180}, {-190, 170}, {179.5, 179.5}, {NAN, 0}, {725, 5}}) {
        double v = c.in;
        WrapLongitude(v);
        EXPECT_EQ(v, c.out) << c.in;
    }
    for (const Case& c : {Case{91, 90}, {-95, -90}, {NAN, 0}, {45, 45}}) {
        double v = c.in;
        ClampLatitude(v);
        EXPECT_EQ(v, c.out) << c.in;
    }
    // Latitude stops at the pole while longitude goes round: 100 becomes 90, and 190 - 360 gives
    // -170.
    double lat = 100, lon = 190;
    ClampLatLon(lat, lon);
    EXPECT_EQ(lat, 90);
    EXPECT_EQ(lon, -170);
}
