/*
 * Checks the table of geodetic datums and the shift of positions from each datum to WGS 84. The
 * first test pins row positions, names and ellipsoid figures. The second feeds the axes,
 * flattening and dX, dY, dZ of each row both to GeocentricShift and to an equivalent PROJ
 * pipeline, and compares the two results as ground distances. The last leaves the table aside and
 * drives GeocentricShift with extreme shifts, where only the range of the latitude is checked.
 */
#include "geo/calc/DatumTable.h"

#include "geo/base/Geodesy.h"
#include "geo/base/NumberText.h"
#include "geo/base/TextConvert.h"
#include "geo/calc/GeocentricShift.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Fixed notation with ten decimals, so that rounding in the PROJ pipeline text stays far below the
// 2 m limit of the comparison.
std::string C(double value) { return WideToUtf8(FormatFixed(value, 10)); }

// Three significant digits for the recorded properties: 0.012345 becomes 0.0123.
std::string G(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", value);
    return text;
}

} // namespace

TEST(DatumTableTest, RowsAndEllipsoids)
{
    // An assertion rather than an expectation, because the fixed row numbers below are
    // dereferenced without a null check.
    ASSERT_EQ(GetDatumCount(), 129u);
    EXPECT_EQ(GetDatum(129), nullptr);
    EXPECT_EQ(GetWgs84DatumIndex(), 126u);
    EXPECT_STREQ(GetDatum(0)->datumName, L"Adindan");
    EXPECT_STREQ(GetDatum(10)->datumName, L"Astro Beacon \"E\"");
    EXPECT_STREQ(GetDatum(128)->datumName, L"Zanderij");
    // Rows share ellipsoids, so the set counts distinct names: 129 rows use 19 of them.
    std::set<std::wstring> ellipsoids;
    for (std::size_t i = 0; i < GetDatumCount(); ++i)
        ellipsoids.insert(GetDatum(i)->ellipsoidName);
    EXPECT_EQ(ellipsoids.size(), 19u);

    const EllipsoidParams& wgs84 = *GetDatum(126);
    EXPECT_EQ(FormatFixed(wgs84.GetSemiMajorAxis(), 3), L"6378137.000");
    // The semi-minor axis follows from the other two figures: 6378137 * (1 - 1 / 298.2572236) =
    // 6356752.3142.
    EXPECT_EQ(FormatFixed(wgs84.GetSemiMinorAxis(), 4), L"6356752.3142");
    EXPECT_EQ(FormatFixed(wgs84.GetInverseFlattening(), 7), L"298.2572236");
    // Bessel 1841 and International 1924 by their defining numbers.
    EXPECT_NEAR(GetDatum(94)->GetSemiMajorAxis(), 6377397.155, 1e-3);
    EXPECT_NEAR(GetDatum(94)->GetInverseFlattening(), 299.1528128, 1e-6);
    EXPECT_NEAR(GetDatum(40)->GetSemiMajorAxis(), 6378388.0, 1e-9);
    EXPECT_NEAR(GetDatum(40)->GetInverseFlattening(), 297.0, 1e-6);
}

// Every datum's shift to WGS 84 against PROJ's three-parameter Helmert
// transformation (through earth-centred coordinates, the operation
// +towgs84 stands for) at height 0, over all latitudes: the poles, points a
// few metres from them, where a shift of hundreds of metres turns the
// longitude by a large angle, and both sides of the date line. The way back
// gives the point again.
TEST(DatumTableTest, ShiftToWgs84AgreesWithProj)
{
    // The fixed seed repeats the same points on every run of a build, so a failure can be
    // reproduced.
    std::mt19937 random(20261213);
    std::uniform_real_distribution<double> lat(-90.0, 90.0);
    std::uniform_real_distribution<double> lon(-180.0, 180.0);
    std::uniform_real_distribution<double> fromPole(0.0, 0.5);
    std::vector<std::pair<double, double>> points = {
        {0, 0},         {90, 0},          {-90, 0},          {90, 180},    {-90, -180},    {90, -45.5},
        {-90, 123.25},  {89.99999, 180},  {-89.99999, -180}, {89.9, -179.9}, {0, 180},     {0, -180},
        {80, 180},      {-80, -180},      {45, 179.999},     {-30, -179.999}};
    for (int i = 0; i < 40; ++i)
        points.emplace_back(lat(random), lon(random));
    // Even i lies up to half a degree from the north pole, odd i from the south pole: a draw of
    // 0.2 gives 89.8 or -89.8.
    for (int i = 0; i < 20; ++i)
        points.emplace_back((i % 2 == 0 ? 90.0 : -90.0) - (i % 2 == 0 ? 1 : -1) * fromPole(random), lon(random));

    PJ_CONTEXT* context = proj_context_create();
    ASSERT_NE(context, nullptr);
    const EllipsoidParams& wgs84 = *GetDatum(GetWgs84DatumIndex());
    double worst = 0.0;
    double worstHeight = 0.0;
    double worstBack = 0.0;
    for (std::size_t d = 0; d < GetDatumCount(); ++d) {
        const EllipsoidParams& datum = *GetDatum(d);
        SCOPED_TRACE(testing::PrintToString(std::wstring(datum.datumName)));
        // The steps run in order: degrees to radians, geodetic to earth-centred on the datum's own
        // ellipsoid, translation by the shift, back to geodetic on WGS 84, radians to degrees. The
        // unit steps convert the horizontal pair only, so the height stays in metres throughout.
        const std::string pipeline = "+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad "
                                     "+step +proj=cart +a=" + C(datum.GetSemiMajorAxis()) +
                                     " +rf=" + C(datum.GetInverseFlattening()) +
                                     " +step +proj=helmert +x=" + C(datum.dX) + " +y=" + C(datum.dY) +
                                     " +z=" + C(datum.dZ) + " +step +inv +proj=cart +ellps=WGS84"
                                     " +step +proj=unitconvert +xy_in=rad +xy_out=deg";
        PJ* helmert = proj_create(context, pipeline.c_str());
        ASSERT_NE(helmert, nullptr) << pipeline;
        const GeocentricShift shift(datum.GetSemiMajorAxis(), datum.GetFlattening(), wgs84.GetSemiMajorAxis(),
                                    wgs84.GetFlattening(), datum.dX, datum.dY, datum.dZ);
        for (const auto& [la, lo] : points) {
            // The pipeline takes longitude first, and its last step makes lam and phi come out in
            // degrees, not radians.
            const PJ_COORD expected = proj_trans(helmert, PJ_FWD, proj_coord(lo, la, 0, 0));
            double x = lo * GeoDegToRad;
            double y = la * GeoDegToRad;
            double h = 0.0;
            // Forward works in place on longitude and latitude in radians; h receives the height
            // that the change of ellipsoid and the shift produce.
            ASSERT_TRUE(shift.Forward(x, y, h));
            EXPECT_LE(std::fabs(y), GeoPi / 2);
            // Compared as metres on the ground, because degrees mislead here: 180 and -180 are the
            // same meridian, and near a pole a large longitude difference is a short way.
            const double metres = GeoDistance(x * GeoRadToDeg, y * GeoRadToDeg, expected.lpz.lam,
                                              expected.lpz.phi, GeodesyMethod::Ellipsoid);
            EXPECT_LT(metres, 2.0) << la << ", " << lo;
            EXPECT_LT(std::fabs(h - expected.lpz.z), 2.0) << la << ", " << lo;
            worst = std::max(worst, metres);
            worstHeight = std::max(worstHeight, std::fabs(h - expected.lpz.z));

            // Starts from the results of Forward, including h, so it must lead back to the
            // original point at height 0.
            ASSERT_TRUE(shift.Inverse(x, y, h));
            const double back = GeoDistance(x * GeoRadToDeg, y * GeoRadToDeg, lo, la, GeodesyMethod::Ellipsoid);
            EXPECT_LT(back, 0.001) << la << ", " << lo;
            EXPECT_LT(std::fabs(h), 0.001) << la << ", " << lo;
            worstBack = std::max(worstBack, back);
        }
        proj_destroy(helmert);
    }
    proj_context_destroy(context);
    // The largest deviations go into the test report, which shows how much of each limit is used
    // even when the test passes.
    RecordProperty("worst_metres", G(worst));
    RecordProperty("worst_height_metres", G(worstHeight));
    RecordProperty("worst_round_trip_metres", G(worstBack));
}

// A shift that carries a point near the centre, within e2 * a of the axis
// where the normals of the surface cross, or one onto a disc-like target,
// still gives a latitude within the poles, both ways.
TEST(DatumTableTest, ShiftedLatitudeStaysWithinThePoles)
{
    const double a = 6378137.0;
    const double f = 1.0 / 298.257223563;
    // About 0.99995, which leaves a semi-minor axis of a * (1 - f) = 298.257 m.
    const double disc = (a - 298.257) / a; // a flattening typed as the semi-minor axis
    struct Case {
        double targetF;
        double lat;
        double lon;
        double dx;
        double dy;
        double dz;
    };
    // At 0, 0 a point lies at (a, 0, 0), so a dx of -a + 1000 leaves it 1000 m from the axis. The
    // first five cases end between 5 m and 30 km from it, inside e2 * a, which is about 42.7 km.
    const Case cases[] = {
        {f, 0.0, 0.0, -a + 1000.0, 0.0, 0.0},
        {f, 0.0, 0.0, -a + 1000.0, 0.0, 300.0},
        {f, 0.0, 0.0, -a + 30000.0, 0.0, -2000.0},
        {f, 0.0, 90.0, 0.0, -a + 5.0, 1.0},
        {f, 0.0, 180.0, a - 1000.0, 0.0, 0.0},
        {f, 89.0, 0.0, 0.0, 0.0, -6356752.0},
        {disc, 7.5, 9.5, 0.0, 1.0, 0.0},
        {disc, 7.5, 9.5, 0.0, -1.0, 0.0},
        {disc, -60.0, -120.0, -a + 1000.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.lat) + ", " + testing::PrintToString(c.lon) + " moved by " +
                     testing::PrintToString(c.dx) + ", " + testing::PrintToString(c.dy) + ", " +
                     testing::PrintToString(c.dz));
        const GeocentricShift shift(a, f, a, c.targetF, c.dx, c.dy, c.dz);
        double lon = c.lon * GeoDegToRad;
        double lat = c.lat * GeoDegToRad;
        double h = 0.0;
        // A refused conversion is accepted; the bound applies only when a result is reported.
        if (shift.Forward(lon, lat, h)) {
            EXPECT_LE(std::fabs(lat), GeoPi / 2);
        }
        // Forward has overwritten the variables, so Inverse gets the original point again and is
        // tested on its own, not as a round trip.
        lon = c.lon * GeoDegToRad;
        lat = c.lat * GeoDegToRad;
        h = 0.0;
        if (shift.Inverse(lon, lat, h)) {
            EXPECT_LE(std::fabs(lat), GeoPi / 2);
        }
    }
}
