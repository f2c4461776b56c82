/*
 * Checks the offline tile sources against temporary folders of generated HGT files, then the
 * factory that turns a source number into a server. The tile tests write their files before making
 * a source, because a source lists its folder when it is made and reads a tile's samples when a
 * position in it is first asked for. Where heights are compared, the expected value comes from the
 * formula that filled the file or from GDAL. The factory test needs no network: it looks only at
 * the objects made and the options they hold.
 */
#include "services/elevation/CreateGeoElevServer.h"
#include "services/elevation/SrtmLocal.h"
#include "services/elevation/Top50Elev.h"
#include "services/elevation/UsgsGovElev.h"

#include "raster/dem/Top50dgm.h"
#include "support/TestSupport.h"
#include "support/services/HgtFixtures.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <random>
#include <sys/resource.h>
#include <utility>
#include <unistd.h>

using namespace kvtest;

namespace {

// Samples along one side of a tile: 1200 or 3600 steps per degree plus one, since both edges carry
// a sample. Samples take two bytes, so an N3 file has 1201 * 1201 * 2 = 2884802 bytes, and the
// size tells the two kinds apart.
constexpr int N3 = 1201;
constexpr int N1 = 3601;

// Widens byte by byte without decoding, so it is right for ASCII text only.
std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// A file of the right size whose samples do not matter (all 0 m).
void WriteBlank(const std::string& path, std::uint64_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // Growing the empty file this way makes it read as zero bytes without writing them, which
    // keeps thousands of tiles cheap. A failed ASSERT leaves only this helper; the calling test
    // goes on.
    ASSERT_EQ(ftruncate(fileno(f), static_cast<off_t>(size)), 0);
    std::fclose(f);
}

TEST(SrtmLocal, IndexesOnlyWellNamedFilesOfTheRightSize)
{
    TempFolder folder;
    ASSERT_TRUE(WritePlaneHgt(folder.Path("N47E008.hgt"), N3));
    // Letters may be in either case, and south and west count as negative: this is tile -12, -77.
    WriteBlank(folder.Path("s12w077.HGT"), N3 * N3 * 2);
    // The longitude needs three digits, so this name is no tile.
    WriteBlank(folder.Path("N47E08.hgt"), N3 * N3 * 2);
    folder.Write("readme.txt", "tiles");
    WriteBlank(folder.Path("N47E008.hgt.zip"), N3 * N3 * 2);
    WriteBlank(folder.Path("X47E008.hgt"), N3 * N3 * 2);
    // A good name with 3601 samples a side: the three-second source must skip it and the
    // one-second source must take it.
    WriteBlank(folder.Path("N46E008.hgt"), static_cast<std::uint64_t>(N1) * N1 * 2);
    // One sample short of the full size is enough to be left out.
    WriteBlank(folder.Path("N45E008.hgt"), N3 * N3 * 2 - 2);
    WriteBlank(folder.Path("n44e009.Hgt"), N3 * N3 * 2);
    // A directory must not be indexed, however well its name fits.
    std::filesystem::create_directory(folder.Path("N43E008.hgt"));

    Srtm3Local srtm3(Wide(folder.Path()));
    EXPECT_EQ(srtm3.GetTileCount(), 3u);
    EXPECT_TRUE(srtm3.HasTile(47, 8));
    EXPECT_TRUE(srtm3.HasTile(-12, -77));
    EXPECT_TRUE(srtm3.HasTile(44, 9));
    EXPECT_TRUE(srtm3.IsAvailable());

    Srtm1Local srtm1(Wide(folder.Path()));
    EXPECT_EQ(srtm1.GetTileCount(), 1u);
    EXPECT_TRUE(srtm1.HasTile(46, 8));

    // Which tile a position needs.
    double elevation = -1;
    // A tile is keyed by its south-west corner, so keys round down and not towards zero: -11.5,
    // -76.5 needs tile -12, -77, while -12.5 needs -13, which is not there.
    EXPECT_TRUE(srtm3.GetElevation(elevation, -11.5, -76.5));
    EXPECT_EQ(elevation, 0.0);
    EXPECT_FALSE(srtm3.GetElevation(elevation, -12.5, -76.5));
    EXPECT_TRUE(srtm3.GetElevation(elevation, 47.0, 8.0));
    EXPECT_FALSE(srtm3.GetElevation(elevation, 48.0, 8.5)); // key 48: no tile
    EXPECT_FALSE(srtm3.GetElevation(elevation, 47.5, 9.0)); // key 9: no tile
}

TEST(SrtmLocal, AnswersThePlaneExactly)
{
    TempFolder folder;
    ASSERT_TRUE(WritePlaneHgt(folder.Path("N47E008.hgt"), N3));
    // The trailing slashes must go: GetFolder gives the bare path, and the tile is still found.
    Srtm3Local source(Wide(folder.Path() + "//"));
    EXPECT_EQ(source.GetFolder(), Wide(folder.Path()));
    ASSERT_EQ(source.GetTileCount(), 1u);

    // The south-west corner: the last row's first sample.
    double elevation = 0;
    ASSERT_TRUE(source.GetElevation(elevation, 47.0, 8.0));
    EXPECT_EQ(elevation, PlaneSample(N3, N3 - 1, 0));

    // The fixed seed repeats the same positions on every run, so a failure can be reproduced.
    std::mt19937 random(47);
    std::uniform_real_distribution<double> fraction(0.0, 1.0);
    for (int i = 0; i < 1000; ++i) {
        const double fy = fraction(random);
        const double fx = fraction(random);
        double value = 0;
        // The last row and column of samples have no cell beyond them.
        if (std::floor(1200 * fy) >= 1200 || std::floor(1200 * fx) >= 1200)
            continue;
        ASSERT_TRUE(source.GetElevation(value, 47.0 + fy, 8.0 + fx)) << fy << " " << fx;
        // Interpolating between samples of a plane gives back the plane, so the tolerance only has
        // to absorb rounding.
        EXPECT_NEAR(value, PlaneElevation(N3, fy, fx), 1e-6) << fy << " " << fx;
    }

    // No answer leaves the value as it was.
    double untouched = 12.5;
    EXPECT_FALSE(source.GetElevation(untouched, std::nan(""), 8.5));
    EXPECT_FALSE(source.GetElevation(untouched, 47.5, std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(source.GetElevation(untouched, 1e300, 8.5));
    // 1e-17 is far below the spacing of doubles near 48, so the sum is exactly 48.0 and needs the
    // tile to the north.
    EXPECT_FALSE(source.GetElevation(untouched, 47.0 + 1200.0 / 1200.0 - 1e-17, 8.5));
    EXPECT_EQ(untouched, 12.5);
}

TEST(SrtmLocal, OneVoidAmongTheFourSamplesGivesNoAnswer)
{
    TempFolder folder;
    // Void: row 600, column 301. The cell south-west of it has its corners at
    // rows 600..601 and columns 300..301.
    ASSERT_TRUE(WriteHgt(folder.Path("N47E008.hgt"), N3, [](int row, int column) {
        // -32768 is the HGT mark for a void.
        return row == 600 && column == 301 ? -32768 : PlaneSample(N3, row, column);
    }));
    Srtm3Local source(Wide(folder.Path()));
    // Exactly on the valid sample of row 601, column 300: the void's weight is 0.
    const double fy = (1200.0 - 601.0) / 1200.0;
    const double fx = 300.0 / 1200.0;
    double elevation = 0;
    // Rows count down from the north, so row 601 lies 1200 - 601 = 599 steps above the south edge.
    // The position falls in the cell of rows 600..601, whose north-east corner is the void, and a
    // void corner refuses the answer whatever its weight.
    EXPECT_FALSE(source.GetElevation(elevation, 47.0 + fy, 8.0 + fx));
    // The cell two columns west has no void.
    EXPECT_TRUE(source.GetElevation(elevation, 47.0 + fy, 8.0 + 298.5 / 1200.0));
}

// A void is a hole in the data, not a place outside it: the relief shading
// fills the one and leaves the other at 0 m.
TEST(SrtmLocal, CoversTheTilesItHoldsVoidsIncluded)
{
    TempFolder folder;
    ASSERT_TRUE(WriteHgt(folder.Path("N47E008.hgt"), N3, [](int row, int column) {
        return row == 600 && column == 301 ? -32768 : PlaneSample(N3, row, column);
    }));
    Srtm3Local source(Wide(folder.Path()));
    struct Case {
        const char* what;
        double latitude;
        double longitude;
        bool answers;
        bool covers;
    };
    // Only the first row tells the two calls apart. 600.5 steps north lies between rows 599 and
    // 600, and 300.5 steps east between columns 300 and 301, so the void is the cell's south-east
    // corner: no height, yet covered.
    const Case cases[] = {
        {"next to the void", 47.0 + 600.5 / 1200.0, 8.0 + 300.5 / 1200.0, false, true},
        {"plain ground", 47.25, 8.25, true, true},
        {"the tile's south-west corner", 47.0, 8.0, true, true},
        {"north of the tile", 48.0, 8.5, false, false},
        {"east of the tile", 47.5, 9.0, false, false},
        {"no position", std::nan(""), 8.5, false, false},
        {"beyond every key", 1e300, 8.5, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double elevation = 0;
        EXPECT_EQ(source.GetElevation(elevation, c.latitude, c.longitude), c.answers);
        EXPECT_EQ(source.Covers(c.latitude, c.longitude), c.covers);
    }
}

TEST(SrtmLocal, AFileCutShortIsAFailedReadNotACrash)
{
    TempFolder folder;
    const std::string path = folder.Path("N47E008.hgt");
    ASSERT_TRUE(WritePlaneHgt(path, N3));
    // Both sources must scan the folder while the file is whole; only the first then reads the
    // tile before the cut.
    Srtm3Local used(Wide(folder.Path()));
    Srtm3Local unused(Wide(folder.Path()));
    double elevation = 0;
    ASSERT_TRUE(used.GetElevation(elevation, 47.9, 8.1));
    ASSERT_EQ(truncate(path.c_str(), 0), 0);
    // A tile read before keeps its samples, wherever the position.
    for (const auto& [fy, fx] : {std::pair{0.9, 0.1}, std::pair{0.01, 0.99}, std::pair{0.5, 0.5}}) {
        // Only 0.9, 0.1 was asked before the cut. The other positions lie far from it in the same
        // tile, so they show that the whole tile was kept. Samples read through a file mapping
        // would fault here, as the file has shrunk beneath them.
        ASSERT_TRUE(used.GetElevation(elevation, 47.0 + fy, 8.0 + fx)) << fy << " " << fx;
        EXPECT_NEAR(elevation, PlaneElevation(N3, fy, fx), 1e-6) << fy << " " << fx;
    }
    // A tile first asked for now is no longer what the scan saw.
    double untouched = 12.5;
    EXPECT_FALSE(unused.GetElevation(untouched, 47.5, 8.5));
    EXPECT_EQ(untouched, 12.5);
}

TEST(SrtmLocal, ManyTilesNeedNoOpenDescriptors)
{
    TempFolder folder;
    int made = 0;
    for (int lat = 0; lat < 40 && made < 2000; ++lat) {
        for (int lon = 0; lon < 50 && made < 2000; ++lon, ++made) {
            char name[32];
            std::snprintf(name, sizeof name, "N%02dE%03d.hgt", lat, lon);
            WriteBlank(folder.Path(name), N3 * N3 * 2);
        }
    }
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    // Only the soft limit goes down, so it can be raised again without privileges. With 2000
    // tiles, a source holding one descriptor per tile would run out.
    low.rlim_cur = 256;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    int answered = 0;
    {
        Srtm3Local source(Wide(folder.Path()));
        for (int lat = 0; lat < 40; ++lat) {
            for (int lon = 0; lon < 50; ++lon) {
                double elevation = -1;
                // Starting from -1 shows that the 0 m was really written; each such answer adds
                // one.
                answered += source.GetElevation(elevation, lat + 0.5, lon + 0.5) && elevation == 0.0;
            }
        }
    }
    // The limit holds for the whole process, so it is put back before the check, once the block
    // above has destroyed the source.
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(answered, 2000);
}

// The samples agree with GDAL's reading of the same file.
TEST(SrtmLocal, SamplesMatchGdal)
{
    if (std::system("gdallocationinfo --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "gdallocationinfo (gdal-bin) is not installed";
    TempFolder folder;
    ASSERT_TRUE(WriteHgt(folder.Path("N47E008.hgt"), N3, [](int row, int column) {
        // Not symmetric in row and column, so swapping them shows: row 17, column 1000 gives 13119
        // % 3000 - 100 = 1019, the reverse gives 1121.
        return (row * 7 + column * 13) % 3000 - 100;
    }));
    Srtm3Local source(Wide(folder.Path()));
    // Row 0 and column 1200 are left out because they lie on latitude 48 and longitude 9, which
    // belong to the neighbouring tiles. Row 1200 is the south edge and still inside.
    const int cells[][2] = {{1, 0}, {600, 600}, {1199, 1199}, {17, 1000}, {1200, 5}};
    for (const auto& cell : cells) {
        const int row = cell[0];
        const int column = cell[1];
        const double lat = 47.0 + (1200.0 - row) / 1200.0;
        const double lon = 8.0 + column / 1200.0;
        // The numbers with a point in every test locale.
        char lonText[32];
        char latText[32];
        *std::to_chars(lonText, lonText + 31, lon, std::chars_format::fixed, 9).ptr = '\0';
        *std::to_chars(latText, latText + 31, lat, std::chars_format::fixed, 9).ptr = '\0';
        // The tool takes x before y, so longitude comes first.
        const std::string command = "gdallocationinfo -valonly -geoloc '" + folder.Path("N47E008.hgt") + "' " + lonText
                                    + " " + latText;
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        int gdal = 0;
        const int read = std::fscanf(pipe, "%d", &gdal);
        pclose(pipe);
        ASSERT_EQ(read, 1) << command;
        double ours = 0;
        ASSERT_TRUE(source.GetElevation(ours, lat, lon)) << row << " " << column;
        // Rounding can put the position a hair off the sample, which gives a neighbour a tiny
        // weight.
        EXPECT_NEAR(ours, gdal, 1e-6) << row << " " << column;
    }
}

TEST(CreateGeoElevServer, MakesTheSourceOfEachNumber)
{
    TempFolder folder;
    GeoElevServerArgs args;
    args.srtm3Folder = Wide(folder.Path());
    args.options.timeoutSecs = 7;
    args.options.proxyHost = L"proxy:1";
    args.options.proxyUser = L"u";
    args.options.proxyPass = L"p";
    int provided = 0;
    Top50dgm model;
    args.top50 = [&provided]() -> Top50dgm* {
        ++provided;
        return nullptr;
    };
    // No source number has been set, so this is the default one, which asks the callback for its
    // model. A null model gives no server.
    EXPECT_EQ(CreateGeoElevServer(args), nullptr);
    EXPECT_EQ(provided, 1);
    args.top50 = [&model] { return &model; };
    auto top50 = CreateGeoElevServer(args);
    ASSERT_NE(dynamic_cast<Top50Elev*>(top50.get()), nullptr);
    EXPECT_FALSE(top50->IsAvailable()); // no sheet
    EXPECT_EQ(std::wstring(top50->GetDisplayName()), L"Top50 offline data");

    // Spacing is in degrees: 1/1200 is three arc seconds, 1/10800 a third of one. Row 7 is made
    // although this test sets no folder for it.
    const struct {
        int source;
        bool offline;
        double spacing;
    } rows[] = {{1, false, 1 / 1200.0}, {2, false, 1 / 3600.0}, {3, false, 1 / 120.0}, {4, false, 1 / 10800.0},
                {5, true, 1 / 1200.0},  {6, false, 1 / 3600.0}, {7, true, 1 / 3600.0}};
    for (const auto& row : rows) {
        args.source = row.source;
        auto server = CreateGeoElevServer(args);
        ASSERT_NE(server, nullptr) << row.source;
        EXPECT_EQ(server->IsOffline(), row.offline) << row.source;
        EXPECT_DOUBLE_EQ(server->GetGridSpacing(), row.spacing) << row.source;
        auto* web = dynamic_cast<GeoServerBase*>(server.get());
        // The time-out and proxy live in GeoServerBase, so only the online sources can be checked
        // for them.
        EXPECT_EQ(web != nullptr, !row.offline) << row.source;
        if (web != nullptr) {
            EXPECT_EQ(web->GetTimeout(), 7u);
            EXPECT_EQ(web->GetProxyHost(), "proxy:1");
            EXPECT_EQ(web->GetProxyCredentials(), "u:p");
            EXPECT_EQ(std::wstring(web->GetName()), std::wstring(server->GetDisplayName()));
        }
    }
    // Lookups wait on the window thread: "no time-out" and time-outs past
    // the bound get the bound.
    const struct {
        // Signed, to show what a negative setting does: -3 is cast to 4294967293, which is past
        // the bound and becomes 60.
        int setting;
        std::uint32_t used;
    } timeouts[] = {{0, 60}, {-3, 60}, {1, 1}, {59, 59}, {60, 60}, {100000, 60}};
    for (const auto& row : timeouts) {
        args.source = ElevSourceUsgs;
        args.options.timeoutSecs = static_cast<std::uint32_t>(row.setting);
        auto server = CreateGeoElevServer(args);
        auto* web = dynamic_cast<GeoServerBase*>(server.get());
        ASSERT_NE(web, nullptr);
        EXPECT_EQ(web->GetTimeout(), row.used) << row.setting;
    }
    args.source = 5;
    EXPECT_FALSE(CreateGeoElevServer(args)->IsAvailable()); // an empty folder
    // Numbers 0 to 7 made a source above; one step outside at either end gives null.
    args.source = 8;
    EXPECT_EQ(CreateGeoElevServer(args), nullptr);
    args.source = -1;
    EXPECT_EQ(CreateGeoElevServer(args), nullptr);
}

} // namespace
