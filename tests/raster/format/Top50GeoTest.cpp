// The geographic set-up of sheets, checked against PROJ's own definitions of
// the projections (EPSG codes and geocentric datum shifts) as the oracle.
#include "raster/format/Top50Header.h"

#include "support/raster/format/SheetFixtures.h"

#include <gtest/gtest.h>

#include <proj.h>

#include <cmath>
#include <cstring>
#include <random>

using namespace kvtest::raster;

namespace {

// PROJ as the oracle: a transformation between two CRS in longitude,
// latitude order.
class Oracle {
public:
    // Transforms between two coordinate systems named by code. radians_ stays false here, so Run
    // passes angles through in degrees in both directions.
    Oracle(const char* from, const char* to)
    {
        ctx_ = proj_context_create();
        PJ* raw = proj_create_crs_to_crs(ctx_, from, to, nullptr);
        // EPSG:4326 has latitude as its first axis. The normalised copy puts longitude first, so
        // that lp.lam and lp.phi mean the same for both kinds of oracle. It is a new object, which
        // is why raw is destroyed on its own.
        pj_ = proj_normalize_for_visualization(ctx_, raw);
        proj_destroy(raw);
    }
    // A pipeline or projection in PROJ's string form (angles in radians).
    explicit Oracle(const char* pipeline)
    {
        ctx_ = proj_context_create();
        pj_ = proj_create(ctx_, pipeline);
        radians_ = true;
    }
    ~Oracle()
    {
        // The transformation was created in ctx_, so it has to go before the context does.
        proj_destroy(pj_);
        proj_context_destroy(ctx_);
    }
    bool Ok() const { return pj_ != nullptr; }
    // Takes and gives degrees at the angular end of a projection: the input when running forward,
    // the output when running inverse. The other end is in metres and stays as it is. c is a
    // height in metres, which only the datum shift needs.
    PJ_COORD Run(PJ_DIRECTION dir, double a, double b, double c = 0) const
    {
        const bool angularIn = radians_ && (dir == PJ_FWD);
        PJ_COORD in = proj_coord(angularIn ? proj_torad(a) : a, angularIn ? proj_torad(b) : b, c, 0);
        PJ_COORD out = proj_trans(pj_, dir, in);
        // A pipeline that ends in angles when run forward, as the one in the Potsdam test does, is
        // not converted here; its caller turns the radians into degrees.
        if (radians_ && dir == PJ_INV) {
            out.v[0] = proj_todeg(out.v[0]);
            out.v[1] = proj_todeg(out.v[1]);
        }
        return out;
    }

private:
    PJ_CONTEXT* ctx_ = nullptr;
    PJ* pj_ = nullptr;
    bool radians_ = false;
};

// Gives a zeroed record of 4 x 4 tiles of 256 pixels, so a sheet of 1024 x 1024 pixels with 8 bits
// each, and no reference point yet. The meaning of meridian depends on the projection: 32 is a UTM
// zone, 9 a Gauss-Krueger central meridian in degrees, 28 a BMN code.
Top50HeaderRecord BaseRecord(std::uint32_t projection, std::uint32_t datum, int meridian, double mpp)
{
    Top50HeaderRecord r{};
    std::strcpy(r.name, "geo");
    r.tileWidth = 256;
    r.tileHeight = 256;
    r.tilesAcross = 4;
    r.tilesDown = 4;
    r.bitsPerPixel = 8;
    r.compression = 2;
    // Works from the tile fields, so it has to follow them.
    DeriveTop50Sizes(r);
    r.projection = projection;
    r.datum = datum;
    r.meridian = static_cast<std::int16_t>(meridian);
    r.metresPerPixelEast = r.metresPerPixelNorth = mpp;
    return r;
}

// Appends a reference point. The order of c1 and c2 follows the kind: latitude then longitude for
// Top50CoordLatLon, easting then northing for the grid kinds. The datum is copied from the record
// as it is now, so it must be set before this call.
void AddPoint(Top50HeaderRecord& r, int px, int py, int kind, double c1, double c2)
{
    r.refPoints[r.refPointCount++] = {px, py, kind, static_cast<std::int32_t>(r.datum), c1, c2};
}

// Sends the record through a file, so that the writer and the reader both take part. False means
// that either of them failed.
bool Load(Top50Header& header, const Top50HeaderRecord& record)
{
    kvtest::TempFolder folder("kv-raster");
    const std::wstring path = PathToWide(folder.Path("g.mph"));
    return WriteTop50HeaderFile(record, path) && header.Load(path);
}

} // namespace

TEST(Top50GeoTest, UtmSheetAgainstEpsg32632)
{
    kvtest::TempFolder folder("kv-raster");
    Top50Header header;
    ASSERT_TRUE(header.Load(PathToWide(CopySheet(folder, "map8", "s"))));
    EXPECT_DOUBLE_EQ(header.GetOriginX(), 500000);
    EXPECT_DOUBLE_EQ(header.GetOriginY(), 5500000);
    Oracle oracle("EPSG:32632", "EPSG:4326");
    ASSERT_TRUE(oracle.Ok());

    // A fixed seed gives the same pixels in every run, so a failure can be repeated.
    std::mt19937 rng(32);
    // ux and uy stay within the 48 x 16 pixels of the sheet. far reaches 20000 pixels, or 200 km
    // at 10 m a pixel, to either side, and so needs the unbounded form of the calls.
    std::uniform_real_distribution<double> ux(0, 48), uy(0, 16), far(-2e4, 2e4);
    struct Pixel {
        double x, y;
        bool unbounded;
    };
    std::vector<Pixel> pixels = {{0, 0, false}, {47.999, 15.999, false}, {0, 15.5, false}, {-1e4, 3e4, true}};
    for (int i = 0; i < 200; ++i)
        pixels.push_back({ux(rng), uy(rng), false});
    for (int i = 0; i < 50; ++i)
        pixels.push_back({far(rng), far(rng), true});
    for (const Pixel& p : pixels) {
        double lon, lat;
        ASSERT_TRUE(header.PixelToGeo(p.x, p.y, lon, lat, p.unbounded)) << p.x << "," << p.y;
        // Northing falls as y grows: pixel (-1e4, 3e4) is easting 500000 - 100000 = 400000 and
        // northing 5500000 - 300000 = 5200000.
        const PJ_COORD want = oracle.Run(PJ_FWD, 500000 + 10 * p.x, 5500000 - 10 * p.y);
        // 1e-8 degrees is about a millimetre on the ground.
        EXPECT_NEAR(lon, want.lp.lam, 1e-8);
        EXPECT_NEAR(lat, want.lp.phi, 1e-8);
        double x, y;
        // Goes back from the header's own answer, not the oracle's, so this checks that the two
        // directions undo each other, here to 0.1 mm.
        ASSERT_TRUE(header.GeoToPixel(lon, lat, x, y, p.unbounded));
        EXPECT_NEAR(x, p.x, 1e-5);
        EXPECT_NEAR(y, p.y, 1e-5);
    }
    // The sheet ends before pixel 48.
    double lon, lat, x, y;
    EXPECT_FALSE(header.PixelToGeo(48, 0, lon, lat, false));
    // Besides checking the unbounded form, this fills lon and lat with the position of pixel 48,
    // which the next call must refuse when bounded.
    EXPECT_TRUE(header.PixelToGeo(48, 0, lon, lat, true));
    EXPECT_FALSE(header.GeoToPixel(lon, lat, x, y, false));
    EXPECT_FALSE(header.PixelToGeo(0, -0.001, lon, lat, false));

    int column, row, index;
    ASSERT_TRUE(header.PixelToTile(47, 9, column, row, index));
    EXPECT_EQ(column, 2);
    EXPECT_EQ(row, 1);
    // The index is 31, not the 5 that counting three tiles to a row would give: it does not follow
    // from column and row by plain row order.
    EXPECT_EQ(index, 15 + 16 * 1);
    EXPECT_FALSE(header.PixelToTile(47, 16, column, row, index));
}

TEST(Top50GeoTest, GaussKruegerOriginFromANeighbouringStrip)
{
    // Meridian 9 (strip 3), but the reference point's easting 4 400 000
    // lies in strip 4.
    Top50HeaderRecord r = BaseRecord(Top50ProjGaussKrueger, Top50DatumWgs84, 9, 2.5);
    AddPoint(r, 512, 512, Top50CoordGk, 4400000, 5400000);
    Top50Header header;
    ASSERT_TRUE(Load(header, r));
    // The oracle reads the point in strip 4 itself, 100 km west of that strip's central meridian
    // 12, where the false easting 4500000 carries the strip number. The header has to reach the
    // same position although its sheet is laid out on meridian 9.
    Oracle strip4("+proj=tmerc +ellps=WGS84 +lon_0=12 +x_0=4500000");
    const PJ_COORD want = strip4.Run(PJ_INV, 4400000, 5400000);
    double lon, lat;
    ASSERT_TRUE(header.PixelToGeo(512, 512, lon, lat, false));
    EXPECT_NEAR(lon, want.lp.lam, 1e-8);
    EXPECT_NEAR(lat, want.lp.phi, 1e-8);

    // In its own strip the point is taken as it stands.
    r = BaseRecord(Top50ProjGaussKrueger, Top50DatumWgs84, 9, 2.5);
    AddPoint(r, 0, 0, Top50CoordGk, 3400000, 5400000);
    ASSERT_TRUE(Load(header, r));
    EXPECT_DOUBLE_EQ(header.GetOriginX(), 3400000);
    Oracle strip3("+proj=tmerc +ellps=WGS84 +lon_0=9 +x_0=3500000");
    // Pixel (100, 50) lies 250 m east and 125 m south of the reference point: easting 3400250,
    // northing 5399875.
    const PJ_COORD own = strip3.Run(PJ_INV, 3400000 + 2.5 * 100, 5400000 - 2.5 * 50);
    ASSERT_TRUE(header.PixelToGeo(100, 50, lon, lat, false));
    EXPECT_NEAR(lon, own.lp.lam, 1e-8);
    EXPECT_NEAR(lat, own.lp.phi, 1e-8);
}

TEST(Top50GeoTest, LambertBmnAndWebMercatorSheets)
{
    // Lambert: metres per pixel from scale and resolution, 100000 / 5000.
    Top50HeaderRecord r = BaseRecord(Top50ProjLambert, Top50DatumWgs84, 0, 0);
    r.lambertParallel1 = 48;
    r.lambertParallel2 = 52;
    r.lambertMeridian = 10;
    r.scale = 100000;
    r.pixelsPerMm = 5;
    AddPoint(r, 100, 100, Top50CoordLatLon, 50, 10.5);
    Top50Header header;
    ASSERT_TRUE(Load(header, r));
    EXPECT_DOUBLE_EQ(header.GetMetresPerPixelEast(), 20);
    Oracle lcc("+proj=lcc +ellps=WGS84 +lat_1=48 +lat_2=52 +lon_0=10");
    // The oracle wants longitude first, the reverse of the reference point's order. Its northing
    // origin does not matter, since ref and the shifted point below are in the same frame and only
    // their difference counts.
    const PJ_COORD ref = lcc.Run(PJ_FWD, 10.5, 50);
    // From the reference pixel (100, 100) to (1000, 400) are 900 pixels east and 300 south, at 20
    // m each: 18 km and 6 km.
    const PJ_COORD want = lcc.Run(PJ_INV, ref.xy.x + 20 * 900, ref.xy.y - 20 * 300);
    double lon, lat;
    ASSERT_TRUE(header.PixelToGeo(1000, 400, lon, lat, false));
    EXPECT_NEAR(lon, want.lp.lam, 1e-8);
    EXPECT_NEAR(lat, want.lp.phi, 1e-8);
    // No finite, positive resolution: no sheet.
    for (double ppmm : {0.0, -5.0, std::nan("")}) {
        // The rest of r is what has just loaded, so the resolution alone causes the refusal.
        r.pixelsPerMm = ppmm;
        EXPECT_FALSE(Load(header, r)) << ppmm;
    }

    // BMN: the point on the central meridian of each code.
    struct Bmn {
        int code;
        double easting;
        double meridian;
    };
    for (const Bmn& b : {Bmn{28, 150000, 10.333333}, Bmn{31, 450000, 13.333333}, Bmn{34, 750000, 16.333333}}) {
        r = BaseRecord(Top50ProjBmn, Top50DatumWgs84, b.code, 5);
        AddPoint(r, 10, 10, Top50CoordBmn, b.easting, 300000);
        ASSERT_TRUE(Load(header, r)) << b.code;
        ASSERT_TRUE(header.PixelToGeo(10, 10, lon, lat, false));
        EXPECT_NEAR(lon, b.meridian, 1e-9) << b.code;
        // The easting of the central meridian differs by code (150, 450 and 750 km), so the oracle
        // leaves it out and is asked at easting 0. With y_0 = -5000000 the northing 300000 means
        // 5300 km from the equator. std::to_string writes six decimals, just those the meridians
        // have.
        Oracle tm(("+proj=tmerc +ellps=WGS84 +y_0=-5000000 +lon_0=" + std::to_string(b.meridian)).c_str());
        EXPECT_NEAR(lat, tm.Run(PJ_INV, 0, 300000).lp.phi, 1e-8);
    }
    // 30 is none of the three codes above, so there is no central meridian to use.
    r = BaseRecord(Top50ProjBmn, Top50DatumWgs84, 30, 5);
    AddPoint(r, 10, 10, Top50CoordBmn, 150000, 300000);
    EXPECT_FALSE(Load(header, r));

    // Web Mercator, central meridian 0, on the sphere of EPSG:3857.
    r = BaseRecord(Top50ProjWebMercator, Top50DatumWgs84, 0, 100);
    AddPoint(r, 3, 1, Top50CoordLatLon, 48, 11);
    ASSERT_TRUE(Load(header, r));
    Oracle merc("EPSG:3857", "EPSG:4326");
    // This oracle runs from metres to degrees, so PJ_INV gives the metres here, the opposite of
    // the oracles built from a projection string.
    const PJ_COORD origin = merc.Run(PJ_INV, 11, 48);
    std::mt19937 rng(100);
    std::uniform_real_distribution<double> u(0, 1024);
    for (int i = 0; i < 100; ++i) {
        const double x = u(rng), y = u(rng);
        const PJ_COORD w = merc.Run(PJ_FWD, origin.xy.x + 100 * (x - 3), origin.xy.y - 100 * (y - 1));
        ASSERT_TRUE(header.PixelToGeo(x, y, lon, lat, false));
        EXPECT_NEAR(lon, w.lp.lam, 1e-8);
        EXPECT_NEAR(lat, w.lp.phi, 1e-8);
    }
}

TEST(Top50GeoTest, AReferencePointOutsideItsProjectionsRangeDoesNotPlaceTheSheet)
{
    struct Case {
        const char* what;
        std::uint32_t projection;
        int meridian;
        int kind;
        double first, second;
        bool opens;
    };
    // UTM northings are held to 10000 km from the equator on both sides. An easting of 920857 is
    // 421 km from the central meridian and opens; 1100000 and -200000 are 600 and 700 km away and
    // do not. The BMN northing of 6000 km fails because it stands for 11000 km from the equator,
    // and 1e8 lies beyond the half circumference of some 20037 km that Web Mercator spans.
    const Case cases[] = {
        {"UTM", Top50ProjUtm, 32, Top50CoordUtm, 500000, 5500000, true},
        {"UTM, zone 32 at 15 E 51 N", Top50ProjUtm, 32, Top50CoordUtm, 920857, 5666978, true},
        {"UTM northing 3.99e252", Top50ProjUtm, 32, Top50CoordUtm, 500000, 3.99e252, false},
        {"UTM northing beyond the pole", Top50ProjUtm, 32, Top50CoordUtm, 500000, 10000001, false},
        {"UTM northing south of the equator", Top50ProjUtm, 32, Top50CoordUtm, 500000, -3760000, true},
        {"UTM northing beyond the south pole", Top50ProjUtm, 32, Top50CoordUtm, 500000, -10000001, false},
        {"UTM easting 1 100 km", Top50ProjUtm, 32, Top50CoordUtm, 1100000, 5500000, false},
        {"UTM easting -200 km", Top50ProjUtm, 32, Top50CoordUtm, -200000, 5500000, false},
        {"UTM easting not a number", Top50ProjUtm, 32, Top50CoordUtm, std::nan(""), 5500000, false},
        {"UTM from 50 N 10 E", Top50ProjUtm, 32, Top50CoordLatLon, 50, 10, true},
        {"UTM from 50 N 40 E, far out of the zone", Top50ProjUtm, 32, Top50CoordLatLon, 50, 40, false},
        {"latitude 95", Top50ProjUtm, 32, Top50CoordLatLon, 95, 10, false},
        {"longitude 190", Top50ProjUtm, 32, Top50CoordLatLon, 50, 190, false},
        {"Gauss-Krueger", Top50ProjGaussKrueger, 9, Top50CoordGk, 3400000, 5400000, true},
        {"Gauss-Krueger northing 1e300", Top50ProjGaussKrueger, 9, Top50CoordGk, 3400000, 1e300, false},
        {"Gauss-Krueger easting of strip 9 on a strip-3 sheet", Top50ProjGaussKrueger, 9, Top50CoordGk, 9400000,
         5400000, false},
        {"Gauss-Krueger easting 3e9", Top50ProjGaussKrueger, 9, Top50CoordGk, 3e9, 5400000, false},
        {"BMN", Top50ProjBmn, 28, Top50CoordBmn, 150000, 300000, true},
        {"BMN northing 6 000 km", Top50ProjBmn, 28, Top50CoordBmn, 150000, 6000000, false},
        {"Web Mercator", Top50ProjWebMercator, 0, Top50CoordLatLon, 48, 11, true},
        {"Web Mercator easting 1e8", Top50ProjWebMercator, 0, Top50CoordUtm, 1e8, 0, false},
    };
    for (const Case& c : cases) {
        Top50HeaderRecord r = BaseRecord(c.projection, Top50DatumWgs84, c.meridian, 2.5);
        AddPoint(r, 512, 512, c.kind, c.first, c.second);
        Top50Header header;
        EXPECT_EQ(Load(header, r), c.opens) << c.what;
    }
}

TEST(Top50GeoTest, APixelBeyondTheProjectionsRangeHasNoPosition)
{
    kvtest::TempFolder folder("kv-raster");
    Top50Header header;
    ASSERT_TRUE(header.Load(PathToWide(CopySheet(folder, "map8", "s"))));
    // 10 m a pixel from (500 km, 5 500 km) of zone 32.
    struct Case {
        double x, y;
        bool answers;
    };
    // The first eight rows sit one pixel to either side of the limits. Easting may be 500 km from
    // the central meridian: x = 49999 gives 999990, x = 50001 gives 1000010. Northing may be 10000
    // km from the equator: y = -449999 gives 9999990, y = 1550001 gives -10000010.
    const Case cases[] = {
        {-49999, 0, true}, {49999, 0, true}, {0, 1549999, true}, {0, -449999, true},
        {-50001, 0, false}, {50001, 0, false}, {0, 1550001, false}, {0, -450001, false},
        {0, -3.99e251, false}, {1e300, 0, false},
    };
    for (const Case& c : cases) {
        double lon = 0, lat = 0;
        // Unbounded, so that a refusal comes from the projection's range and not from the sheet's
        // edge.
        EXPECT_EQ(header.PixelToGeo(c.x, c.y, lon, lat, true), c.answers) << c.x << ", " << c.y;
    }
}

TEST(Top50GeoTest, PotsdamSheetIsItsWgs84TwinShiftedAt300Metres)
{
    // Both sheets put the point (50 N, 10 E) of their own datum at pixel
    // (400, 300): the POTSDAM sheet's answer there is that position moved to
    // WGS 84 at 300 m height.
    Top50HeaderRecord potsdam = BaseRecord(Top50ProjUtm, Top50DatumPotsdam, 32, 10);
    AddPoint(potsdam, 400, 300, Top50CoordLatLon, 50, 10);
    Top50HeaderRecord wgs = potsdam;
    // Only the sheet's datum changes; the copied point keeps the Potsdam code. That b still
    // answers exactly 50 N, 10 E shows that the sheet's datum decides about the shift.
    wgs.datum = Top50DatumWgs84;
    Top50Header a, b;
    ASSERT_TRUE(Load(a, potsdam));
    ASSERT_TRUE(Load(b, wgs));
    EXPECT_TRUE(a.HasDatumShift());
    EXPECT_FALSE(b.HasDatumShift());
    double lonA, latA, lonB, latB;
    ASSERT_TRUE(a.PixelToGeo(400, 300, lonA, latA, false));
    ASSERT_TRUE(b.PixelToGeo(400, 300, lonB, latB, false));
    EXPECT_NEAR(lonB, 10, 1e-9);
    EXPECT_NEAR(latB, 50, 1e-9);
    // Longitude, latitude and height on the Bessel ellipsoid become geocentric metres, are moved
    // by (606, 23, 413), and are turned back into angles on WGS 84.
    Oracle shift("+proj=pipeline +step +proj=cart +ellps=bessel +step +proj=helmert +x=606 +y=23 +z=413 "
                 "+step +inv +proj=cart +ellps=WGS84");
    ASSERT_TRUE(shift.Ok());
    const PJ_COORD want = shift.Run(PJ_FWD, 10, 50, 300);
    // Run leaves the forward result of a pipeline in radians. The tolerance is some 0.2 m, wider
    // than elsewhere, because the header's Molodensky formulas only approximate the geocentric
    // way.
    EXPECT_NEAR(lonA, proj_todeg(want.lp.lam), 2e-6);
    EXPECT_NEAR(latA, proj_todeg(want.lp.phi), 2e-6);
    // 1e-4 degrees is about 7 m here, so a sheet that skipped the shift could not pass.
    EXPECT_GT(std::fabs(lonA - lonB), 1e-4);
    double x, y;
    ASSERT_TRUE(a.GeoToPixel(lonA, latA, x, y, false));
    // The Molodensky shift and its inverse agree to some centimetres.
    EXPECT_NEAR(x, 400, 1e-2);
    EXPECT_NEAR(y, 300, 1e-2);
}
