// UTM and Gauss-Krueger sheets against PROJ's own command-line tool: for
// seeded random pixels the loaded header's pixel -> longitude/latitude and
// back agree with cs2cs applied to the pixel's projected coordinates, also at
// a zone edge, at 83 degrees north, south of the equator and for a sheet whose
// reference point lies in the neighbouring Gauss-Krueger strip.
//
// Tolerances: 1e-8 degrees (about 1 mm) for positions, 0.002 pixels (1 cm at
// 5 m per pixel) for pixels; with a datum shift, which the program computes
// by the Molodensky formulae and cs2cs exactly, 1e-6 degrees and 0.02 pixels
// (10 cm).
#include "raster/format/Top50Header.h"

#include "support/raster/creator/GridSheets.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <locale>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace kvtest::raster;

namespace {

constexpr const char* Cs2csPath = "/usr/bin/cs2cs";
constexpr double DegreeTolerance = 1e-8;
constexpr double PixelTolerance = 0.002;
constexpr double ShiftedDegreeTolerance = 1e-6;
constexpr double ShiftedPixelTolerance = 0.02;
// WGS 84 positions; the shift parameter makes cs2cs apply a source grid's
// datum shift.
constexpr const char* LongLat = "+proj=longlat +ellps=WGS84 +towgs84=0,0,0";

struct Pair {
    double a;
    double b;
};

// Runs cs2cs from one definition to another over the points; empty on failure.
std::vector<Pair> Cs2cs(const std::string& from, const std::string& to, const std::vector<Pair>& in)
{
    const kvtest::TempFolder folder("kv-cs2cs");
    // Numbers in the C locale both ways, whatever locale the test runs in.
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text.precision(17);
    for (const Pair& p : in)
        text << p.a << ' ' << p.b << " 300\n";  // the height datum shifts assume
    const std::string input = folder.Write("in.txt", text.str());
    const std::string command =
        "LC_ALL=C " + std::string(Cs2csPath) + " -f %.12f " + from + " +to " + to + " < " + input;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {};
    std::vector<Pair> out;
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) {
        std::istringstream fields(line);
        fields.imbue(std::locale::classic());
        Pair p{};
        if (fields >> p.a >> p.b)
            out.push_back(p);
    }
    if (pclose(pipe) != 0 || out.size() != in.size())
        return {};
    return out;
}

struct OracleCase {
    const char* what;
    GridSheet sheet;
    std::string grid;  // the sheet's grid as PROJ parameters, written out here
    // For a reference point in another grid: that grid's parameters, and the
    // pixel and coordinates of the point.
    std::string pointGrid;
    Pair pointPixel{};
    Pair pointCoordinates{};
};

GridSheet Sheet(std::uint32_t projection, int meridian, double east, double north,
                std::uint32_t datum = Top50DatumWgs84)
{
    GridSheet s;
    s.name = "oracle";
    s.projection = projection;
    s.meridian = meridian;
    s.datum = datum;
    s.east = east;
    s.north = north;
    return s;
}

std::vector<OracleCase> Cases()
{
    std::vector<OracleCase> cases = {
        {"UTM zone 32 on its central meridian", Sheet(Top50ProjUtm, 32, 497000, 5540000),
         "+proj=utm +zone=32 +ellps=WGS84", "", {}, {}},
        {"UTM zone 32 across 12 degrees east, its zone edge", Sheet(Top50ProjUtm, 32, 721000, 5324000),
         "+proj=utm +zone=32 +ellps=WGS84", "", {}, {}},
        {"UTM zone 33 across 12 degrees east, its zone edge", Sheet(Top50ProjUtm, 33, 273500, 5324000),
         "+proj=utm +zone=33 +ellps=WGS84", "", {}, {}},
        {"UTM zone 33 at 83 degrees north", Sheet(Top50ProjUtm, 33, 480000, 9220000),
         "+proj=utm +zone=33 +ellps=WGS84", "", {}, {}},
        // The header has no hemisphere: southern sheets carry negative
        // northings (no false northing).
        {"UTM zone 56 at 34 degrees south", Sheet(Top50ProjUtm, 56, 330000, -3760000),
         "+proj=utm +zone=56 +ellps=WGS84", "", {}, {}},
        {"UTM zone 32 on ETRS89", Sheet(Top50ProjUtm, 32, 497000, 5540000, Top50DatumEtrs89),
         "+proj=utm +zone=32 +ellps=GRS80", "", {}, {}},
        {"Gauss-Krueger strip 3", Sheet(Top50ProjGaussKrueger, 9, 3497000, 5540000),
         "+proj=tmerc +lon_0=9 +x_0=3500000 +ellps=WGS84", "", {}, {}},
        {"Gauss-Krueger strip 3 on Potsdam", Sheet(Top50ProjGaussKrueger, 9, 3497000, 5540000, Top50DatumPotsdam),
         "+proj=tmerc +lon_0=9 +x_0=3500000 +ellps=bessel +towgs84=606,23,413", "", {}, {}},
        {"UTM zone 33 on MGI", Sheet(Top50ProjUtm, 33, 420000, 5340000, Top50DatumMgi),
         "+proj=utm +zone=33 +ellps=bessel +towgs84=596,87,473", "", {}, {}},
        {"Gauss-Krueger m = 9, nearest point in strip 4", Sheet(Top50ProjGaussKrueger, 9, 0, 0),
         "+proj=tmerc +lon_0=9 +x_0=3500000 +ellps=WGS84", "+proj=tmerc +lon_0=12 +x_0=4500000 +ellps=WGS84",
         {512, 384}, {4400000, 5540000}},
    };
    OracleCase& neighbour = cases.back();
    // The point nearest the centre is in strip 4; a corner point with
    // nonsense coordinates must not be used.
    neighbour.sheet.refPoints = {
        {0, 0, Top50CoordGk, Top50DatumWgs84, 3000000, 5000000},
        {512, 384, Top50CoordGk, Top50DatumWgs84, neighbour.pointCoordinates.a, neighbour.pointCoordinates.b},
    };
    return cases;
}

bool HaveCs2cs()
{
    return access(Cs2csPath, X_OK) == 0;
}

} // namespace

TEST(Top50GridOracleTest, PixelsAndPositionsAgreeWithCs2cs)
{
    if (!HaveCs2cs())
        GTEST_SKIP() << Cs2csPath << " is not installed (Debian package proj-bin)";
    std::mt19937 random(51);
    for (OracleCase c : Cases()) {
        SCOPED_TRACE(c.what);
        GridSheet& s = c.sheet;
        if (!c.pointGrid.empty()) {
            // Pixel (0, 0) in the sheet's grid, through the other strip.
            const std::vector<Pair> point = Cs2cs(c.pointGrid, c.grid, {c.pointCoordinates});
            ASSERT_EQ(point.size(), 1u);
            s.east = point[0].a - c.pointPixel.a * s.metresPerPixel;
            s.north = point[0].b + c.pointPixel.b * s.metresPerPixel;
        }
        const bool shifted = s.datum == Top50DatumPotsdam || s.datum == Top50DatumMgi;
        const double degrees = shifted ? ShiftedDegreeTolerance : DegreeTolerance;
        const double pixelTolerance = shifted ? ShiftedPixelTolerance : PixelTolerance;
        const kvtest::TempFolder folder("kv-grid");
        Top50Header header;
        ASSERT_TRUE(header.Load(PathToWide(WriteGridSheet(folder.Path(), s))));
        EXPECT_NEAR(header.GetOriginX(), s.east, 0.01);
        EXPECT_NEAR(header.GetOriginY(), s.north, 0.01);

        // Random pixels, the corners and the last pixel's far edge.
        std::vector<Pair> pixels = {{0, 0}, {0, s.height - 0.001}, {s.width - 0.001, 0},
                                    {s.width - 0.001, s.height - 0.001}};
        std::uniform_real_distribution<double> px(0, s.width);
        std::uniform_real_distribution<double> py(0, s.height);
        for (int i = 0; i < 60; ++i)
            pixels.push_back({px(random), py(random)});
        std::vector<Pair> projected;
        for (const Pair& p : pixels)
            projected.push_back({s.east + p.a * s.metresPerPixel, s.north - p.b * s.metresPerPixel});
        const std::vector<Pair> geo = Cs2cs(c.grid, LongLat, projected);
        ASSERT_EQ(geo.size(), pixels.size());

        for (std::size_t i = 0; i < pixels.size(); ++i) {
            SCOPED_TRACE("pixel " + std::to_string(pixels[i].a) + ", " + std::to_string(pixels[i].b));
            double lon = 0;
            double lat = 0;
            ASSERT_TRUE(header.PixelToGeo(pixels[i].a, pixels[i].b, lon, lat, false));
            EXPECT_NEAR(lon, geo[i].a, degrees);
            EXPECT_NEAR(lat, geo[i].b, degrees);
            double x = 0;
            double y = 0;
            ASSERT_TRUE(header.GeoToPixel(geo[i].a, geo[i].b, x, y, true));
            EXPECT_NEAR(x, pixels[i].a, pixelTolerance);
            EXPECT_NEAR(y, pixels[i].b, pixelTolerance);
        }

        // Random positions inside the sheet, projected by cs2cs.
        double lon = 0, north = 0, south = 0, westLon = 0, eastLon = 0, lat = 0;
        ASSERT_TRUE(header.PixelToGeo(s.width / 2.0, 0, lon, north, false));
        ASSERT_TRUE(header.PixelToGeo(s.width / 2.0, s.height - 1, lon, south, false));
        ASSERT_TRUE(header.PixelToGeo(0, s.height / 2.0, westLon, lat, false));
        ASSERT_TRUE(header.PixelToGeo(s.width - 1, s.height / 2.0, eastLon, lat, false));
        std::uniform_real_distribution<double> lonIn(westLon, eastLon);
        std::uniform_real_distribution<double> latIn(south, north);
        std::vector<Pair> positions;
        for (int i = 0; i < 60; ++i)
            positions.push_back({lonIn(random), latIn(random)});
        const std::vector<Pair> grid = Cs2cs(LongLat, c.grid, positions);
        ASSERT_EQ(grid.size(), positions.size());
        for (std::size_t i = 0; i < positions.size(); ++i) {
            double x = 0;
            double y = 0;
            ASSERT_TRUE(header.GeoToPixel(positions[i].a, positions[i].b, x, y, true));
            EXPECT_NEAR(x, (grid[i].a - s.east) / s.metresPerPixel, pixelTolerance);
            EXPECT_NEAR(y, (s.north - grid[i].b) / s.metresPerPixel, pixelTolerance);
        }
    }
}
