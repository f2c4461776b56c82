#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <string>
#include <vector>

#include "geo/base/Geodesy.h"

namespace {

constexpr GeodesyMethod Ellipsoid = GeodesyMethod::Ellipsoid;
constexpr GeodesyMethod GreatCircle = GeodesyMethod::GreatCircle;
constexpr GeodesyMethod RhumbLine = GeodesyMethod::RhumbLine;
constexpr GeodesyMethod Methods[] = {Ellipsoid, GreatCircle, RhumbLine};

// |a − b| folded onto the circle, in degrees.
double AngleDiff(double a, double b)
{
    return std::fabs(std::remainder(a - b, 360.0));
}

// Reference lines made with GeographicLib by data/make_geodesics.py, in
// groups: 1000 random pairs, then lines that are hard for some formula
// (nearly east–west, tiny latitude steps, near and on the poles, over a pole,
// across the antimeridian). A method without a reference for a line has NaN.
struct ReferenceLine {
    std::string group;
    double lat1, lon1, lat2, lon2;
    double distance[3]; // per method
    double azimuth[3];
};

constexpr const char* RandomGroup = "random";

std::vector<ReferenceLine> LoadReferenceLines()
{
    const auto path = kvtest::TestDataPath("geo/base/data/geodesics.csv");
    std::ifstream in(path);
    std::vector<ReferenceLine> lines;
    std::string group = RandomGroup;
    std::string text;
    const std::string groupTag = "# group ";
    while (std::getline(in, text)) {
        if (text.rfind(groupTag, 0) == 0) {
            group = text.substr(groupTag.size());
            continue;
        }
        if (text.empty() || text[0] == '#')
            continue;
        ReferenceLine line{};
        line.group = group;
        double* fields[] = {&line.lat1,        &line.lon1,       &line.lat2,        &line.lon2,
                            &line.distance[0], &line.azimuth[0], &line.distance[1], &line.azimuth[1],
                            &line.distance[2], &line.azimuth[2]};
        const char* p = text.data();
        const char* const end = text.data() + text.size();
        bool ok = true;
        for (std::size_t i = 0; i < std::size(fields) && ok; ++i) {
            if (i > 0)
                ok = p < end && *p++ == ',';
            const auto [next, error] = std::from_chars(p, end, *fields[i]);
            ok = ok && error == std::errc();
            p = next;
        }
        if (ok && p == end)
            lines.push_back(line);
        else
            ADD_FAILURE() << "unreadable reference line: " << text;
    }
    return lines;
}

class GeodesyReference : public ::testing::TestWithParam<GeodesyMethod> {
protected:
    static void SetUpTestSuite() { s_lines = LoadReferenceLines(); }
    static std::vector<ReferenceLine> s_lines;
};

std::vector<ReferenceLine> GeodesyReference::s_lines;

std::string MethodName(const ::testing::TestParamInfo<GeodesyMethod>& info)
{
    switch (info.param) {
    case GeodesyMethod::Ellipsoid: return "Ellipsoid";
    case GeodesyMethod::GreatCircle: return "GreatCircle";
    case GeodesyMethod::RhumbLine: return "RhumbLine";
    }
    return "Unknown";
}

// Tolerances: the ellipsoid series is good to a tenth of a millimetre; the
// sphere has closed forms, held to a millimetre.
double DistanceTolerance(GeodesyMethod method) { return method == Ellipsoid ? 1e-4 : 1e-3; }

// Every group of the table is there, in full.
void ExpectAllGroups(const std::vector<ReferenceLine>& lines)
{
    std::map<std::string, std::size_t> sizes;
    for (const ReferenceLine& line : lines)
        ++sizes[line.group];
    EXPECT_EQ(sizes[RandomGroup], 1000u) << "data/geodesics.csv missing or incomplete";
    for (const char* group : {"nearly east-west", "tiny latitude step", "near the poles", "over a pole", "across 180"})
        EXPECT_EQ(sizes[group], 200u) << group;
    EXPECT_GE(sizes["pinned"], 5u);
}

::testing::Message Describe(const ReferenceLine& line)
{
    return ::testing::Message() << std::setprecision(17) << line.group << ": " << line.lat1 << ", " << line.lon1
                                << " -> " << line.lat2 << ", " << line.lon2;
}

} // namespace

TEST_P(GeodesyReference, InverseAgreesWithGeographicLib)
{
    ExpectAllGroups(s_lines);
    const int m = static_cast<int>(GetParam());
    std::size_t checked = 0;
    for (const ReferenceLine& line : s_lines) {
        if (std::isnan(line.distance[m]))
            continue;
        ++checked;
        GeodesicSolution solution;
        ASSERT_TRUE(SolveInverse(solution, line.lon1, line.lat1, line.lon2, line.lat2, GetParam()));
        SCOPED_TRACE(Describe(line));
        EXPECT_NEAR(solution.distance, line.distance[m], DistanceTolerance(GetParam()));
        // 1e-8°, or on short lines a micrometre across at the far end.
        EXPECT_LT(AngleDiff(solution.azimuthDeg, line.azimuth[m]), std::max(1e-8, 1e-6 / line.distance[m] * GeoRadToDeg));
        EXPECT_NEAR(solution.azimuth * GeoRadToDeg, solution.azimuthDeg, 1e-12);
        EXPECT_GE(solution.azimuthDeg, 0.0);
        EXPECT_LE(solution.azimuthDeg, 360.0);
        EXPECT_DOUBLE_EQ(solution.lat1, line.lat1 * GeoDegToRad);
        EXPECT_DOUBLE_EQ(solution.lon2, line.lon2 * GeoDegToRad);
    }
    EXPECT_GT(checked, 1900u);
}

TEST_P(GeodesyReference, DirectReachesTheReferenceEnd)
{
    ExpectAllGroups(s_lines);
    const int m = static_cast<int>(GetParam());
    for (const ReferenceLine& line : s_lines) {
        if (std::isnan(line.distance[m]))
            continue;
        double lon2 = 0.0, lat2 = 0.0;
        const double returned = GeoDestination(line.lon1, line.lat1, line.distance[m], line.azimuth[m], lon2, lat2, GetParam());
        SCOPED_TRACE(Describe(line));
        EXPECT_EQ(returned, lon2);
        // Within a millimetre of the reference end (a pole has every longitude).
        EXPECT_LT(GreatCircleDistance(lon2, lat2, line.lon2, line.lat2), 1e-3);
        if (line.group == RandomGroup) {
            EXPECT_NEAR(lat2, line.lat2, 1e-8);
            EXPECT_LT(AngleDiff(lon2, line.lon2), 1e-8);
        }
        EXPECT_GE(lon2, -180.0);
        EXPECT_LT(lon2, 180.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Methods, GeodesyReference, ::testing::ValuesIn(Methods), MethodName);

TEST(Geodesy, PinnedLines)
{
    struct Case {
        const char* what;
        GeodesyMethod method;
        double lat1, lon1, lat2, lon2;
        double distance, distanceTolerance, azimuth;
    };
    const Case cases[] = {
        // On the equator cos²α is 0 and cos 2σm must be taken as 0.
        {"equator", Ellipsoid, 0, 0, 0, 10, 1113194.908, 5e-4, 90},
        {"equator westward", Ellipsoid, 0, 10, 0, 0, 1113194.908, 5e-4, 270},
        // GeodSolve -i: 47.5 8.25 47.56356102427518 8.34396445284464
        {"short line", Ellipsoid, 47.5, 8.25, 47.56356102427518, 8.34396445284464, 10000.0, 1e-4, 45},
        {"meridian", Ellipsoid, 0, 0, 1, 0, 110574.3885578, 1e-4, 0},
        // Nearly antipodal: the iteration does not settle and the sphere answers.
        {"near antipode", Ellipsoid, 0, 0, 0.5, 179.7, 19936806.680, 1e-3, 30.963},
        {"near antipode on the equator", Ellipsoid, 0, 0, 0, 179.5, 19946040.0, 1e-3, 90},
        {"quadrant", GreatCircle, 0, 0, 90, 0, 10000800.0, 1e-6, 0},
        {"half equator", GreatCircle, 0, -90, 0, 90, 20001600.0, 1e-6, 90},
        // The rhumb line takes the short way across the antimeridian, both ways.
        {"rhumb east across 180", RhumbLine, 10, 179, 10, -179, 218863.675, 1e-3, 90},
        {"rhumb west across 180", RhumbLine, 10, -179, 10, 179, 218863.675, 1e-3, 270},
        // Along a parallel (q = cos φ1): the arc of the parallel.
        {"rhumb parallel", RhumbLine, 60, 0, 60, 10, 10000800.0 / 9.0 * 0.5, 1e-6, 90},
        // Along a meridian: the same as the great circle.
        {"rhumb meridian", RhumbLine, -30, 20, 40, 20, 10000800.0 / 90.0 * 70.0, 1e-6, 0},
        {"rhumb meridian south", RhumbLine, 40, 20, -30, 20, 10000800.0 / 90.0 * 70.0, 1e-6, 180},
        // From pole to pole (GeodSolve -i 90 0 -90 0; the sphere: half a meridian).
        {"pole to pole", Ellipsoid, 90, 0, -90, 0, 20003931.4586254470, 1e-4, 180},
        {"pole to pole, sphere", GreatCircle, 90, 0, -90, 0, 20001600.0, 1e-6, 180},
        {"rhumb pole to pole", RhumbLine, 90, 0, -90, 0, 20001600.0, 1e-6, 180},
        // A rhumb line to a pole is the meridian, whatever longitude the pole is given.
        {"rhumb onto a pole", RhumbLine, 0, 100, 90, 30, 10000800.0, 1e-6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double distance = -1.0, azimuth = -1.0;
        GeoDistanceAzimuth(c.lon1, c.lat1, c.lon2, c.lat2, distance, azimuth, c.method);
        EXPECT_NEAR(distance, c.distance, c.distanceTolerance);
        EXPECT_NEAR(azimuth, c.azimuth, 1e-3);
        EXPECT_EQ(GeoDistance(c.lon1, c.lat1, c.lon2, c.lat2, c.method), distance);
    }
}

TEST(Geodesy, UnsettledEllipsoidGivesTheGreatCircleExactly)
{
    for (const auto& [lat2, lon2] : {std::pair{0.5, 179.7}, std::pair{0.0, 179.5}}) {
        GeodesicSolution ellipsoid, sphere;
        SolveInverse(ellipsoid, 0, 0, lon2, lat2, Ellipsoid);
        SolveInverse(sphere, 0, 0, lon2, lat2, GreatCircle);
        EXPECT_EQ(ellipsoid.distance, sphere.distance);
        EXPECT_EQ(ellipsoid.azimuthDeg, sphere.azimuthDeg);
        EXPECT_EQ(GreatCircleDistance(0, 0, lon2, lat2), sphere.distance);
    }
}

// The distances to a fixed position are GreatCircleDistance's to the last
// bit (a route search orders its states by them), both ways round, over the
// reference lines and on the positions themselves.
TEST(Geodesy, DistancesToAFixedPositionAreTheGreatCircleDistances)
{
    const std::vector<ReferenceLine> lines = LoadReferenceLines();
    ASSERT_GT(lines.size(), 1000u);
    for (const ReferenceLine& l : lines) {
        SCOPED_TRACE(::testing::Message() << std::setprecision(17) << l.group << ": " << l.lat1 << " " << l.lon1
                                          << " -> " << l.lat2 << " " << l.lon2);
        const GreatCircleTarget second(l.lon2, l.lat2), first(l.lon1, l.lat1);
        EXPECT_EQ(second.DistanceFrom(l.lon1, l.lat1), GreatCircleDistance(l.lon1, l.lat1, l.lon2, l.lat2));
        EXPECT_EQ(first.DistanceFrom(l.lon2, l.lat2), GreatCircleDistance(l.lon2, l.lat2, l.lon1, l.lat1));
        EXPECT_EQ(second.DistanceFrom(l.lon2, l.lat2), 0.0);
    }
}

TEST(Geodesy, IdenticalPositionsGiveZero)
{
    for (GeodesyMethod method : Methods)
        for (const auto& [lat, lon] : {std::pair{0.0, 0.0}, std::pair{47.5, 8.25}, std::pair{-89.0, 179.0}, std::pair{90.0, 0.0}}) {
            SCOPED_TRACE(::testing::Message() << "method " << static_cast<int>(method) << " at " << lat << ", " << lon);
            GeodesicSolution solution;
            solution.distance = solution.azimuth = solution.azimuthDeg = 99.0;
            SolveInverse(solution, lon, lat, lon, lat, method);
            EXPECT_EQ(solution.distance, 0.0);
            EXPECT_EQ(solution.azimuth, 0.0);
            EXPECT_EQ(solution.azimuthDeg, 0.0);
        }
}

TEST(Geodesy, AzimuthFromAPole)
{
    for (GeodesyMethod method : {Ellipsoid, GreatCircle}) {
        SCOPED_TRACE(static_cast<int>(method));
        double distance, azimuth;
        GeoDistanceAzimuth(30, -90, 30, 0, distance, azimuth, method);
        EXPECT_EQ(azimuth, 360.0); // not 0
        EXPECT_GT(distance, 9.9e6);
        GeoDistanceAzimuth(-45, 90, 100, 10, distance, azimuth, method);
        EXPECT_EQ(azimuth, 180.0);
        EXPECT_GT(distance, 8.8e6);
    }
}

TEST(Geodesy, UnknownMethodComputesNothing)
{
    const auto unknown = static_cast<GeodesyMethod>(3);
    GeodesicSolution solution;
    solution.distance = 5.0;
    solution.azimuthDeg = 7.0;
    EXPECT_FALSE(SolveInverse(solution, 0, 0, 1, 1, unknown));
    EXPECT_EQ(solution.distance, 5.0);
    EXPECT_EQ(solution.azimuthDeg, 7.0);
    EXPECT_EQ(GeoDistance(0, 0, 1, 1, unknown), 0.0);
    EXPECT_EQ(GeoDistance(0, 0, 1, 1, static_cast<GeodesyMethod>(-1)), 0.0);

    double lon2 = 9.0, lat2 = 9.0;
    EXPECT_EQ(GeoDestination(8.25, 47.5, 1000.0, 45.0, lon2, lat2, unknown), 0.0);
    EXPECT_EQ(lon2, 0.0);
    EXPECT_EQ(lat2, 0.0);
    EXPECT_FALSE(SolveDirect(solution, 8.25, 47.5, 1000.0, 45.0, unknown));
}

TEST(Geodesy, DirectOnTheEllipsoid)
{
    GeodesicSolution solution;
    ASSERT_TRUE(SolveDirect(solution, 8.25, 47.5, 10000.0, 45.0, Ellipsoid));
    EXPECT_NEAR(solution.lat2 * GeoRadToDeg, 47.56356102, 1e-8);
    EXPECT_NEAR(solution.lon2 * GeoRadToDeg, 8.34396445, 1e-8);
    // The inputs stay in the record; the final azimuth is not computed.
    EXPECT_EQ(solution.distance, 10000.0);
    EXPECT_EQ(solution.azimuthDeg, 45.0);
    EXPECT_DOUBLE_EQ(solution.azimuth, 45.0 * GeoDegToRad);
    EXPECT_DOUBLE_EQ(solution.lat1, 47.5 * GeoDegToRad);
}

TEST(Geodesy, DestinationLongitudeStaysInRange)
{
    // Across the antimeridian eastward and westward, and a full lap of the sphere.
    struct Case {
        double lon1, lat1, distance, azimuth;
    };
    const Case cases[] = {
        {179.9, 0.0, 100000.0, 90.0},
        {-179.9, 0.0, 100000.0, 270.0},
        {179.0, 10.0, 218863.675, 90.0},
        {0.0, 0.0, 2 * 20001600.0, 90.0},
        {-180.0, 0.0, 0.0, 0.0},
        {180.0, 45.0, 10.0, 0.0},
    };
    for (GeodesyMethod method : Methods)
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "method " << static_cast<int>(method) << " from " << c.lon1);
            double lon2 = 0.0, lat2 = 0.0;
            GeoDestination(c.lon1, c.lat1, c.distance, c.azimuth, lon2, lat2, method);
            EXPECT_GE(lon2, -180.0);
            EXPECT_LT(lon2, 180.0);
        }

    double lon2 = 0.0, lat2 = 0.0;
    GeoDestination(179.0, 10.0, 218863.675, 90.0, lon2, lat2, RhumbLine);
    EXPECT_NEAR(lon2, -179.0, 1e-8);
    EXPECT_NEAR(lat2, 10.0, 1e-12);
}

TEST(Geodesy, RhumbLinePastAPoleEndsOnThePole)
{
    GeodesicSolution solution;
    // 60° of latitude northward from 45°N cannot be covered.
    EXPECT_FALSE(SolveDirect(solution, 8.0, 45.0, 10000800.0 / 90.0 * 60.0, 30.0, RhumbLine));
    EXPECT_DOUBLE_EQ(solution.lat2 * GeoRadToDeg, 90.0);
    EXPECT_DOUBLE_EQ(solution.lon2 * GeoRadToDeg, 8.0);
    EXPECT_FALSE(SolveDirect(solution, -20.0, -45.0, 10000800.0 / 90.0 * 60.0, 180.0, RhumbLine));
    EXPECT_DOUBLE_EQ(solution.lat2 * GeoRadToDeg, -90.0);

    double lon2 = 0.0, lat2 = 0.0;
    GeoDestination(8.0, 45.0, 1e8, 10.0, lon2, lat2, RhumbLine);
    EXPECT_FALSE(std::isnan(lon2));
    EXPECT_DOUBLE_EQ(lat2, 90.0);

    // Up to the pole exactly is still a destination.
    EXPECT_TRUE(SolveDirect(solution, 8.0, 0.0, 10000800.0, 0.0, RhumbLine));
    EXPECT_NEAR(solution.lat2 * GeoRadToDeg, 90.0, 1e-9);
}

TEST(Geodesy, FloorModIsHalfOpen)
{
    const double twoPi = 2.0 * GeoPi;
    EXPECT_DOUBLE_EQ(FloorMod(-30.0, 360.0), 330.0);
    EXPECT_DOUBLE_EQ(FloorMod(725.0, 360.0), 5.0);
    EXPECT_EQ(FloorMod(0.0, twoPi), 0.0);
    // a tiny negative angle would round onto 2π itself
    const double r = FloorMod(-1e-17, twoPi);
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, twoPi);
}

TEST(Geodesy, CrossTrackAngle)
{
    const double deg = GeoDegToRad;
    struct Case {
        const char* what;
        double latA, lonA, latB, lonB, latP, lonP;
        double angle, fraction;
    };
    const Case cases[] = {
        {"P at A", 0, 0, 0, 10, 0, 0, 0.0, 0.0},
        {"P at B", 0, 0, 0, 10, 0, 10, 0.0, 1.0},
        {"P on the segment", 0, 0, 0, 10, 0, 2.5, 0.0, 0.25},
        {"foot within", 0, 0, 0, 10, 1, 5, 1 * deg, 0.5},
        {"foot within, south", 0, 0, 0, 10, -2, 7.5, 2 * deg, 0.75},
        {"foot beyond B", 0, 0, 0, 10, 1, 15, std::acos(std::cos(1 * deg) * std::cos(5 * deg)), 1.0},
        {"foot before A", 0, 0, 0, 10, 1, -5, std::acos(std::cos(1 * deg) * std::cos(5 * deg)), 0.0},
        // Feet far off the segment: the nearer end wins (170° to A against 180° to B;
        // 95° to B against 105° to A).
        {"far side nearer A", 0, 0, 0, 10, 0, -170, 170 * deg, 0.0},
        {"far side nearer B", 0, 0, 0, 10, 0, 105, 95 * deg, 1.0},
        {"P at the pole of the circle", 0, 0, 0, 10, 90, 0, GeoPi / 2, 0.5},
        {"A equals B", 10, 10, 10, 10, 12, 10, 2 * deg, 0.0},
        {"A and B antipodal", 0, 0, 0, 180, 0, 45, 0.0, 0.25},
        {"meridian segment", 10, 20, 50, 20, 30, 21, std::asin(std::cos(30 * deg) * std::sin(1 * deg)),
         (std::atan2(std::sin(30 * deg), std::cos(30 * deg) * std::cos(1 * deg)) - 10 * deg) / (40 * deg)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double fraction = -1.0;
        const double angle = CrossTrackAngle(c.latA, c.lonA, c.latB, c.lonB, c.latP, c.lonP, &fraction);
        EXPECT_NEAR(angle, c.angle, 1e-12);
        EXPECT_NEAR(fraction, c.fraction, 1e-12);
        EXPECT_EQ(CrossTrackAngle(c.latA, c.lonA, c.latB, c.lonB, c.latP, c.lonP), angle);
    }
}

// Segments of a few centimetres, as a track logged while standing has them:
// the fraction is a number from 0 to 1, not the quotient of two arc cosines
// that have both rounded to 0. Angle and foot are good to about 1e-8 rad this
// close to zero, so the foot's place along the segment is checked to that.
// References with 50 digits (mpmath): the foot of P on the circle through A
// and B.
TEST(Geodesy, CrossTrackFractionOfShortSegments)
{
    struct Case {
        const char* what;
        double latA, lonA, latB, lonB, latP, lonP;
        double angle, fraction;
    };
    const Case cases[] = {
        {"2 cm along a meridian", 47, 8, 47.0000002, 8, 47.0000001, 8.000001, 1.1903116854014091523e-8,
         0.50000002176347146539},
        {"2 mm along a meridian", 47, 8, 47.00000002, 8, 47.00000001, 8.00001, 1.1903116874064536519e-7,
         0.50002176347147017403},
        {"1 cm along the equator", 10, 20, 10, 20.0000001, 10.00001, 20.00000005, 1.7453292519936784188e-7, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double fraction = -1.0;
        const double angle = CrossTrackAngle(c.latA, c.lonA, c.latB, c.lonB, c.latP, c.lonP, &fraction);
        EXPECT_NEAR(angle, c.angle, 2e-8);
        ASSERT_GE(fraction, 0.0);
        ASSERT_LE(fraction, 1.0);
        const double segment = GreatCircleDistance(c.lonA, c.latA, c.lonB, c.latB) / GeoSphereRadius;
        EXPECT_NEAR(fraction * segment, c.fraction * segment, 2e-8);
    }
}
