// Relief shading: the shade of a slope under the sun, the sample grid and its
// reuse, and the computation in steps that never holds a paint for long.
#include "support/mapview/draw/ElevationStandIn.h"
#include "support/mapview/draw/PictureOutput.h"

#include "geo/base/Geodesy.h"
#include "mapview/draw/ReliefShading.h"

#include <gtest/gtest.h>
#include <libalglib/interpolation.h>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

using namespace kvtest;

namespace {

QImage WhitePicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Draws the shading once over a white picture.
QImage Shade(ReliefShading& shading, IMapServer& server, bool* incomplete = nullptr, bool printing = false)
{
    const Rect& client = server.GetClientRect();
    QImage image = WhitePicture(client.Width(), client.Height());
    QPainter painter(&image);
    shading.Draw(&painter, &server, incomplete, printing);
    return image;
}

// The grey of a white pixel under a shade alpha.
int GreyUnder(int alpha)
{
    return 255 - alpha;
}

TEST(ReliefShadingTest, LevelGroundIsTheCosineOfTheSunEverywhere)
{
    // trunc(255 × cos 65°) = 107 over white gives 148 on every pixel, at the
    // coarsest and the finest quality alike.
    for (int quality : {8, 0}) {
        SCOPED_TRACE(quality);
        ViewedLinearServer server(Rect{0, 0, 100, 60});
        FormulaElevation source(FlatGround());
        ReliefShading shading;
        shading.SetParameters(true, 65.0, 315.0, 2.0, quality);
        shading.SetElevationSource(&source);
        const QImage image = Shade(shading, server);
        ASSERT_EQ(shading.GetResult().size(), QSize(100, 60));
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                ASSERT_EQ(image.pixel(x, y), qRgb(148, 148, 148)) << x << "," << y;
                ASSERT_EQ(qAlpha(shading.GetResult().pixel(x, y)), 107);
            }
        }
    }
}

TEST(ReliefShadingTest, SlopesFacingTheSunAreLighterThanLevelGround)
{
    // The default sun stands in the north-west. Degrees of 1/128 per pixel
    // are about 870 m; a rise of 20 km per degree is a gentle slope.
    struct Case {
        const char* name;
        double east;
        double north;
        int compare; // sign of (grey − 148)
    };
    const Case cases[] = {
        {"rising to the south-east faces the sun", 20000.0, -20000.0, +1},
        {"rising to the north-west turns away", -20000.0, 20000.0, -1},
        {"rising to the east only", 20000.0, 0.0, +1},
        {"rising to the north only", 0.0, 20000.0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewedLinearServer server(Rect{0, 0, 80, 50});
        FormulaElevation source(TiltedPlane(c.east, c.north));
        ReliefShading shading;
        shading.SetElevationSource(&source);
        const QImage image = Shade(shading, server);
        const int grey = qRed(image.pixel(40, 25));
        if (c.compare > 0)
            EXPECT_GT(grey, 148);
        else
            EXPECT_LT(grey, 148);
        // A plane is shaded alike everywhere, borders included.
        EXPECT_NEAR(qRed(image.pixel(0, 0)), grey, 1);
        EXPECT_NEAR(qRed(image.pixel(79, 49)), grey, 1);
    }
}

TEST(ReliefShadingTest, SamplesTheGridOnceAndReusesItWhileTheViewStands)
{
    ViewedLinearServer server(Rect{0, 0, 100, 60});
    FormulaElevation source(GaussianHill(0.0, 0.0, 800.0, 0.2));
    ReliefShading shading;
    shading.SetElevationSource(&source);
    ASSERT_EQ(shading.GetQuality(), 8);

    // 7 × 5 samples every 20 pixels, 102 × 62 cells with the border, a
    // bitmap of the view's size.
    Shade(shading, server);
    EXPECT_EQ(source.calls, 35);
    EXPECT_EQ(shading.GetSampleColumns(), 7);
    EXPECT_EQ(shading.GetSampleRows(), 5);
    EXPECT_EQ(shading.GetOutputColumns(), 102);
    EXPECT_EQ(shading.GetOutputRows(), 62);
    EXPECT_EQ(shading.GetResult().size(), QSize(100, 60));

    // The same view again: blended from the kept bitmap, the same picture.
    const QImage first = Shade(shading, server);
    source.calls = 0;
    EXPECT_EQ(Shade(shading, server), first);
    EXPECT_EQ(source.calls, 0);

    // The same source again keeps the result.
    EXPECT_FALSE(shading.SetElevationSource(&source));
    Shade(shading, server);
    EXPECT_EQ(source.calls, 0);

    // Reset, a scroll and a new client rectangle compute anew.
    shading.Reset();
    Shade(shading, server);
    EXPECT_EQ(source.calls, 35);
    server.ScrollBy(3, 0);
    Shade(shading, server);
    EXPECT_EQ(source.calls, 70);
    server.SetClientRect(Rect{0, 0, 120, 60});
    Shade(shading, server);
    EXPECT_EQ(source.calls, 70 + 8 * 5);

    // Another source computes anew as well.
    FormulaElevation other(FlatGround());
    EXPECT_TRUE(shading.SetElevationSource(&other));
    Shade(shading, server);
    EXPECT_EQ(other.calls, 40);
}

TEST(ReliefShadingTest, QualityOutsideTheTableBecomesTheMiddleOne)
{
    for (int quality : {9, -1, 1000}) {
        SCOPED_TRACE(quality);
        ViewedLinearServer server(Rect{0, 0, 100, 60});
        FormulaElevation source(FlatGround());
        ReliefShading shading;
        shading.SetElevationSource(&source);
        shading.SetParameters(true, 65.0, 315.0, 2.0, quality);
        EXPECT_EQ(shading.GetQuality(), 4);
        Shade(shading, server);
        EXPECT_EQ(shading.GetSampleSpacing(), 10);
        EXPECT_EQ(source.calls, 12 * 8);
    }
}

TEST(ReliefShadingTest, SpacingFollowsTheSourceGridOnlyWhereItCanBeMeasured)
{
    // 1/128 degree a pixel: a grid of 0.1 degree spans 12.8 pixels, so the
    // finest quality samples every 13 pixels. A grid of no size, a grid
    // wider than the view and a view that does not convert keep sane sizes.
    struct Case {
        const char* name;
        double grid;
        bool convertible;
        int spacing;
    };
    const Case cases[] = {
        {"grid coarser than the pixels", 0.1, true, 13},
        {"no grid", 0.0, true, 1},
        {"infinite grid", INFINITY, true, 1},
        {"grid of many views", 1.0e9, true, 100},
        {"view that does not convert", 0.1, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewedLinearServer server(Rect{0, 0, 100, 60});
        server.SetConvertible(c.convertible);
        FormulaElevation source(FlatGround(), c.grid);
        ReliefShading shading;
        shading.SetParameters(true, 65.0, 315.0, 2.0, 0);
        shading.SetElevationSource(&source);
        const QImage image = Shade(shading, server);
        EXPECT_EQ(shading.GetSampleSpacing(), c.spacing);
        EXPECT_EQ(shading.GetStep(), ReliefShading::Finished);
        if (!c.convertible) {
            // Nothing measured, nothing shaded: the picture stays white.
            EXPECT_TRUE(shading.GetResult().isNull());
            EXPECT_EQ(image.pixel(50, 30), qRgb(255, 255, 255));
        } else {
            EXPECT_EQ(image.pixel(50, 30), qRgb(148, 148, 148));
        }
    }
}

TEST(ReliefShadingTest, NothingToShadeWithoutSourceServerOrArea)
{
    ViewedLinearServer server(Rect{0, 0, 100, 60});
    FormulaElevation source(FlatGround());
    QImage image = WhitePicture(100, 60);
    QPainter painter(&image);
    ReliefShading shading;
    EXPECT_FALSE(shading.Draw(&painter, &server, nullptr, false)); // no source
    shading.SetElevationSource(&source);
    EXPECT_FALSE(shading.Draw(nullptr, &server, nullptr, false));
    EXPECT_FALSE(shading.Draw(&painter, nullptr, nullptr, false));
    shading.SetParameters(false, 65.0, 315.0, 2.0, 8);
    EXPECT_FALSE(shading.Draw(&painter, &server, nullptr, false));
    shading.SetParameters(true, 65.0, 315.0, 2.0, 8);
    server.SetClientRect(Rect{0, 0, 100, 0});
    EXPECT_FALSE(shading.Draw(&painter, &server, nullptr, false));
    EXPECT_EQ(source.calls, 0);
}

// Samples without a height in a void of the data take the plane of the
// heights around them, whatever the void's shape and wherever it lies in
// the grid; samples outside the data stay at 0 m and lend no height; a grid
// with no height at all stays at 0 m. Rows north to south: '.' a height of
// the plane, 'v' a void, 'o' outside the data.
TEST(ReliefShadingTest, VoidsTakeThePlaneOfTheHeightsAroundThem)
{
    struct Case {
        const char* what;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"one sample", {".......", ".......", "...v...", ".......", "......."}},
        {"two by two", {".......", "..vv...", "..vv...", ".......", "......."}},
        {"three by three", {".......", ".vvv...", ".vvv...", ".vvv...", "......."}},
        {"a whole row", {".......", ".......", "vvvvvvv", ".......", "......."}},
        {"a corner", {"v......", ".......", ".......", ".......", "......v"}},
        {"an edge", {"...v...", ".......", "v......", ".......", "...vv.."}},
        {"beside the edge of the data", {"...oooo", "...vooo", "..vvooo", "...oooo", "......."}},
        {"nothing but voids", {"vvv", "vvv"}},
        {"voids and outside only", {"vvo", "ooo"}},
    };
    const auto plane = [](int r, int c) { return 500.0 + 7.0 * c - 3.0 * r; };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const int rows = static_cast<int>(test.rows.size());
        const int columns = static_cast<int>(test.rows[0].size());
        std::vector<double> z(static_cast<std::size_t>(rows) * columns);
        std::vector<std::uint8_t> kinds(z.size());
        bool anyHeight = false;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const char cell = test.rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
                const std::size_t i = static_cast<std::size_t>(r) * columns + c;
                kinds[i] = cell == '.' ? ReliefShading::SampleHeight
                           : cell == 'v' ? ReliefShading::SampleVoid
                                         : ReliefShading::SampleOutside;
                z[i] = cell == '.' ? plane(r, c) : 0.0;
                anyHeight = anyHeight || cell == '.';
            }
        ReliefShading::FillVoids(z, kinds, rows, columns);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const char cell = test.rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
                const double expected = cell == 'o' || !anyHeight ? 0.0 : plane(r, c);
                EXPECT_NEAR(z[static_cast<std::size_t>(r) * columns + c], expected, 1e-9) << r << "," << c;
            }
    }
}

// A clock the slow source moves on by one millisecond per sample.
struct TestClock {
    std::int64_t now = 0;
};

TEST(ReliefShadingTest, ALongComputationShowsAProvisionalShadeAndGoesOnLater)
{
    ViewedLinearServer server(Rect{0, 0, 1000, 500});
    TestClock clock;
    FormulaElevation source(GaussianHill(0.0, 0.0, 3000.0, 0.3));
    source.perSample = [&clock] { ++clock.now; };
    ReliefShading shading;
    shading.SetClock([&clock] { return clock.now; });
    shading.SetElevationSource(&source);

    // 52 samples a row: the budget of 100 ms is spent after the second row.
    bool incomplete = false;
    const QImage first = Shade(shading, server, &incomplete);
    EXPECT_TRUE(incomplete);
    EXPECT_LE(clock.now, 120);
    EXPECT_EQ(source.calls, 2 * 52);
    // A uniform shade over the view with the progress strip along the
    // bottom: 104 of 52 × 27 samples is 74 of 1000 pixels.
    const int provisional = GreyUnder(ReliefShading::ProvisionalAlpha);
    EXPECT_NEAR(qRed(first.pixel(500, 250)), provisional, 1);
    EXPECT_NEAR(qRed(first.pixel(999, 494)), provisional, 1);
    const QColor highlight = QGuiApplication::palette().color(QPalette::Highlight);
    for (int y = 495; y < 500; ++y) {
        EXPECT_EQ(first.pixel(0, y), highlight.rgb());
        EXPECT_EQ(first.pixel(73, y), highlight.rgb());
        EXPECT_NEAR(qRed(first.pixel(74, y)), provisional, 1);
    }

    // Printing meanwhile computes the whole shading at once and leaves the
    // kept computation where it stood.
    const int callsBefore = source.calls;
    bool printIncomplete = false;
    const QImage printed = Shade(shading, server, &printIncomplete, true);
    EXPECT_FALSE(printIncomplete);
    EXPECT_EQ(source.calls - callsBefore, 1002 * 502);
    EXPECT_EQ(shading.GetStep(), 4);
    EXPECT_TRUE(shading.GetResult().isNull());

    // Later paints finish it, each stopping after its budget.
    int paints = 1;
    QImage last;
    do {
        incomplete = false;
        const std::int64_t start = clock.now;
        last = Shade(shading, server, &incomplete);
        EXPECT_LE(clock.now - start, 120);
        ++paints;
    } while (incomplete && paints < 100);
    EXPECT_FALSE(incomplete);
    EXPECT_EQ(source.calls - (1002 * 502), 52 * 27);
    EXPECT_EQ(paints, 14);
    ASSERT_FALSE(shading.GetResult().isNull());
    // The hill's flank towards the sun is lighter than the far one.
    EXPECT_GT(qRed(last.pixel(470, 220)), qRed(last.pixel(530, 280)) + 5);
    SavePicture(last, "relief-shading-hill");
}

TEST(ReliefShadingTest, ASlowSourceGivesAnIncompleteFirstPaint)
{
    // Sleeping a millisecond per sample, the 1404 samples take well over the
    // budget whatever the machine: the first paint is provisional.
    ViewedLinearServer server(Rect{0, 0, 1000, 500});
    FormulaElevation source(FlatGround());
    source.perSample = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
    ReliefShading shading;
    shading.SetElevationSource(&source);
    bool incomplete = false;
    Shade(shading, server, &incomplete);
    EXPECT_TRUE(incomplete);
    EXPECT_LT(source.calls, 52 * 27);
}

TEST(ReliefShadingTest, ProgressStripGoesThroughTheGivenPainter)
{
    ViewedLinearServer server(Rect{0, 0, 200, 100});
    TestClock clock;
    FormulaElevation source(FlatGround());
    source.perSample = [&clock] { clock.now += 10; };
    ReliefShading shading;
    shading.SetClock([&clock] { return clock.now; });
    QRect seen;
    std::int64_t seenDone = 0;
    std::int64_t seenTotal = 0;
    shading.SetProgressPainter([&](QPainter*, const QRect& strip, std::int64_t done, std::int64_t total) {
        seen = strip;
        seenDone = done;
        seenTotal = total;
    });
    shading.SetElevationSource(&source);
    bool incomplete = false;
    Shade(shading, server, &incomplete);
    ASSERT_TRUE(incomplete);
    EXPECT_EQ(seenTotal, 12 * 7);
    EXPECT_EQ(seenDone, 12);
    EXPECT_EQ(seen, QRect(0, 95, static_cast<int>(12 * 200 / 84), 5));
}

TEST(ReliefShadingTest, TheProvisionalShadeIsPaidFromTheBudget)
{
    // 7 samples a row at a millisecond each, and a provisional shade that
    // takes 30 ms: once timed, the computation leaves it its time, so the
    // whole paint stays within the budget and one row.
    ViewedLinearServer server(Rect{0, 0, 100, 500});
    TestClock clock;
    FormulaElevation source(FlatGround());
    source.perSample = [&clock] { ++clock.now; };
    ReliefShading shading;
    shading.SetClock([&clock] { return clock.now; });
    shading.SetProgressPainter([&clock](QPainter*, const QRect&, std::int64_t, std::int64_t) { clock.now += 30; });
    shading.SetElevationSource(&source);
    struct Paint {
        std::int64_t computed; // before the provisional shade
        std::int64_t total;
    };
    std::vector<Paint> paints;
    bool incomplete = true;
    while (incomplete && paints.size() < 10) {
        incomplete = false;
        const std::int64_t start = clock.now;
        const int callsBefore = source.calls;
        Shade(shading, server, &incomplete);
        if (incomplete)
            paints.push_back({source.calls - callsBefore, clock.now - start});
    }
    ASSERT_GE(paints.size(), 2u);
    // The first paint keeps the allowance back, later ones what the shade took.
    EXPECT_EQ(paints[0].computed, 13 * 7);
    EXPECT_EQ(paints[1].computed, 11 * 7);
    for (std::size_t i = 1; i < paints.size(); ++i)
        EXPECT_LE(paints[i].total, ReliefShading::BudgetMs + 7) << "paint " << i;
}

// --- The same shading as gdaldem's --------------------------------------------

bool HaveGdaldem()
{
    return !QStandardPaths::findExecutable(QStringLiteral("gdaldem")).isEmpty();
}

TEST(ReliefShadingTest, AgreesWithGdaldemOnAHill)
{
    if (!HaveGdaldem())
        GTEST_SKIP() << "gdaldem (gdal-bin) is not installed";
    // At quality 0 every pixel is a sample. The same heights go to gdaldem as
    // a grid whose cells measure the ground distance of a pixel; the
    // darkness for a sun at 65° in the north-west is gdaldem's brightness for
    // a sun at 25° in the south-east (byte = 1 + 254 × value).
    const int width = 160;
    const int height = 120;
    ViewedLinearServer server(Rect{0, 0, width, height});
    server.SetCenter(8.0, 47.0);
    FormulaElevation source(GaussianHill(47.0, 8.0, 3000.0, 0.15));
    ReliefShading shading;
    shading.SetParameters(true, 65.0, 315.0, 2.0, 0);
    shading.SetElevationSource(&source);
    Shade(shading, server);
    const QImage& result = shading.GetResult();
    ASSERT_EQ(result.size(), QSize(width, height));

    // Cell sizes as the shading measures them: one pixel from the middle.
    double lon0 = 0.0, lat0 = 0.0, lonX = 0.0, latX = 0.0, lonY = 0.0, latY = 0.0;
    ASSERT_TRUE(server.PixelToGeo(width / 2, height / 2, &lon0, &lat0, true));
    ASSERT_TRUE(server.PixelToGeo(width / 2 + 1, height / 2, &lonX, &latX, true));
    ASSERT_TRUE(server.PixelToGeo(width / 2, height / 2 + 1, &lonY, &latY, true));
    const double dx = GeoDistance(lon0, lat0, lonX, latX, GeodesyMethod::Ellipsoid);
    const double dy = GeoDistance(lon0, lat0, lonY, latY, GeodesyMethod::Ellipsoid);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString input = dir.filePath(QStringLiteral("hill.asc"));
    const QString output = dir.filePath(QStringLiteral("shade.tif"));
    const QString text = dir.filePath(QStringLiteral("shade.xyz"));
    {
        QFile file(input);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream out(&file);
        out.setRealNumberPrecision(17);
        // The grid with its border: cell (i, j) is the pixel (j − 1, i − 1).
        out << "ncols " << width + 2 << "\nnrows " << height + 2 << "\nxllcorner 0\nyllcorner 0\n";
        out << "dx " << dx << "\ndy " << dy << "\n";
        for (int i = 0; i < height + 2; ++i) {
            for (int j = 0; j < width + 2; ++j) {
                double lon = 0.0;
                double lat = 0.0;
                server.PixelToGeo(j - 1, i - 1, &lon, &lat, true);
                double z = 0.0;
                source.GetElevation(z, lat, lon);
                out << z << (j + 1 < width + 2 ? " " : "\n");
            }
        }
    }
    QProcess gdaldem;
    gdaldem.start(QStringLiteral("gdaldem"), {QStringLiteral("hillshade"), QStringLiteral("-q"), QStringLiteral("-z"),
                                             QStringLiteral("2"), QStringLiteral("-alt"), QStringLiteral("25"),
                                             QStringLiteral("-az"), QStringLiteral("135"), input, output});
    ASSERT_TRUE(gdaldem.waitForFinished(60000));
    ASSERT_EQ(gdaldem.exitCode(), 0) << gdaldem.readAllStandardError().toStdString();
    QProcess translate;
    translate.start(QStringLiteral("gdal_translate"),
                    {QStringLiteral("-q"), QStringLiteral("-of"), QStringLiteral("XYZ"), output, text});
    ASSERT_TRUE(translate.waitForFinished(60000));
    ASSERT_EQ(translate.exitCode(), 0) << translate.readAllStandardError().toStdString();

    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    std::vector<int> gdal;
    while (!file.atEnd()) {
        const QList<QByteArray> fields = file.readLine().simplified().split(' ');
        if (fields.size() == 3)
            gdal.push_back(fields[2].toInt());
    }
    ASSERT_EQ(gdal.size(), static_cast<std::size_t>((width + 2) * (height + 2)));
    int compared = 0;
    int agreeing = 0;
    for (int i = 1; i <= height; ++i) {
        for (int j = 1; j <= width; ++j) {
            const int byte = gdal[static_cast<std::size_t>(i * (width + 2) + j)];
            if (byte == 0)
                continue; // gdaldem's no-data
            const double expected = 255.0 * (byte - 1) / 254.0;
            const int alpha = qAlpha(result.pixel(j - 1, i - 1));
            ++compared;
            if (std::fabs(alpha - expected) <= 3.0)
                ++agreeing;
        }
    }
    ASSERT_GT(compared, width * height * 9 / 10);
    EXPECT_GE(agreeing * 100, compared * 99) << agreeing << " of " << compared;
}

} // namespace

// The resampling solves the spline's slopes itself and evaluates it row by
// row; it must be the ALGLIB bicubic spline through the same samples, on
// grids from the smallest up, at a step that divides the spacing and one
// that does not.
TEST(ReliefShadingTest, ResamplingIsTheLibrarysBicubicSpline)
{
    struct Case {
        int rows;
        int columns;
        int spacing;
        int step;
    };
    const Case cases[] = {{2, 2, 4, 1}, {2, 5, 3, 1}, {3, 3, 2, 1}, {7, 9, 10, 1}, {6, 11, 8, 3}};
    for (const Case& test : cases) {
        std::vector<double> samples(static_cast<std::size_t>(test.rows) * test.columns);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = std::fmod(i * 7919.0, 1013.0) - 300.0; // uneven ground
        const int outColumns = (test.columns - 2) * test.spacing / test.step + 2;
        const int outRows = (test.rows - 2) * test.spacing / test.step + 2;
        const std::vector<double> output = ReliefShading::ResampleBicubic(
            samples, test.rows, test.columns, test.spacing, outRows, outColumns, test.step);
        alglib::real_1d_array xs;
        alglib::real_1d_array ys;
        alglib::real_1d_array values;
        xs.setlength(test.columns);
        ys.setlength(test.rows);
        values.setlength(static_cast<alglib::ae_int_t>(samples.size()));
        for (int c = 0; c < test.columns; ++c)
            xs[c] = (c - 1.0) * test.spacing;
        for (int r = 0; r < test.rows; ++r)
            ys[r] = (r - 1.0) * test.spacing;
        for (std::size_t i = 0; i < samples.size(); ++i)
            values[static_cast<alglib::ae_int_t>(i)] = samples[i];
        alglib::spline2dinterpolant spline;
        alglib::spline2dbuildbicubicv(xs, test.columns, ys, test.rows, values, 1, spline);
        double worst = 0.0;
        for (int i = 0; i < outRows; ++i)
            for (int j = 0; j < outColumns; ++j) {
                const double expected = alglib::spline2dcalc(spline, (j - 1.0) * test.step, (i - 1.0) * test.step);
                worst = std::max(worst, std::fabs(expected - output[static_cast<std::size_t>(i) * outColumns + j]));
            }
        EXPECT_LT(worst, 1e-9) << test.rows << " x " << test.columns << " spacing " << test.spacing;
    }
}

// The shading bitmap pixel by pixel against the plain formula: the heights
// of the spline through the sampled grid (the library's, or the samples
// themselves where they lie on every pixel), then the slope's darkness from
// each pixel's 3 × 3 neighbourhood. Rounding may tip a pixel by one, no more,
// and seldom.
TEST(ReliefShadingTest, EveryPixelIsTheShadeOfTheSplineThroughTheSamples)
{
    struct Case {
        const char* what;
        Rect client;
        int quality;
        double grid; // degrees between the source's samples
    };
    const Case cases[] = {
        {"samples on every pixel", Rect{0, 0, 61, 37}, 0, 0.0},
        {"every 4 pixels", Rect{0, 0, 61, 37}, 2, 0.0},
        {"every 13 pixels from the source's grid", Rect{3, 5, 80, 47}, 0, 0.1},
        {"every 20 pixels, view not a whole number of cells", Rect{0, 0, 93, 51}, 8, 0.0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        ViewedLinearServer server(test.client);
        const auto ground = [](double latitude, double longitude) {
            return GaussianHill(0.05, -0.03, 2500.0, 0.12)(latitude, longitude) + 900.0 * longitude -
                   400.0 * latitude * latitude;
        };
        FormulaElevation source(ground, test.grid);
        ReliefShading shading;
        shading.SetParameters(true, 65.0, 315.0, 2.0, test.quality);
        shading.SetElevationSource(&source);
        Shade(shading, server);
        const QImage& result = shading.GetResult();
        ASSERT_EQ(result.size(), QSize(test.client.Width(), test.client.Height()));

        const int spacing = shading.GetSampleSpacing();
        const int rows = shading.GetSampleRows();
        const int columns = shading.GetSampleColumns();
        // Sample (r, c) lies at pixel ((c − 1) × spacing, (r − 1) × spacing)
        // of the view, output cell (i, j) at pixel (j − 1, i − 1).
        const auto heightAt = [&](double x, double y) {
            double lon = 0.0;
            double lat = 0.0;
            server.PixelToGeo(test.client.left + x, test.client.top + y, &lon, &lat, true);
            return ground(lat, lon);
        };
        alglib::spline2dinterpolant spline;
        if (spacing > 1) {
            alglib::real_1d_array xs;
            alglib::real_1d_array ys;
            alglib::real_1d_array values;
            xs.setlength(columns);
            ys.setlength(rows);
            values.setlength(static_cast<alglib::ae_int_t>(rows) * columns);
            for (int c = 0; c < columns; ++c)
                xs[c] = (c - 1.0) * spacing;
            for (int r = 0; r < rows; ++r)
                ys[r] = (r - 1.0) * spacing;
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c)
                    values[static_cast<alglib::ae_int_t>(r) * columns + c] = heightAt((c - 1.0) * spacing, (r - 1.0) * spacing);
            alglib::spline2dbuildbicubicv(xs, columns, ys, rows, values, 1, spline);
        }
        const auto cell = [&](int x, int y) {
            return spacing > 1 ? alglib::spline2dcalc(spline, x, y) : heightAt(x, y);
        };
        const Point middle = test.client.Centre();
        double lon0 = 0.0, lat0 = 0.0, lonX = 0.0, latX = 0.0, lonY = 0.0, latY = 0.0;
        ASSERT_TRUE(server.PixelToGeo(middle.x, middle.y, &lon0, &lat0, true));
        ASSERT_TRUE(server.PixelToGeo(middle.x + 1, middle.y, &lonX, &latX, true));
        ASSERT_TRUE(server.PixelToGeo(middle.x, middle.y + 1, &lonY, &latY, true));
        const double sx = 8.0 * GeoDistance(lon0, lat0, lonX, latX, GeodesyMethod::Ellipsoid);
        const double sy = 8.0 * GeoDistance(lon0, lat0, lonY, latY, GeodesyMethod::Ellipsoid);

        int tipped = 0;
        int lightest = 255;
        int darkest = 0;
        for (int y = 0; y < result.height(); ++y)
            for (int x = 0; x < result.width(); ++x) {
                double z[3][3];
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 3; ++c)
                        z[r][c] = cell(x - 1 + c, y - 1 + r);
                const int expected = ReliefShading::ShadeAlpha(z, sx, sy, 65.0, 315.0, 2.0);
                const int alpha = qAlpha(result.pixel(x, y));
                ASSERT_NEAR(alpha, expected, 1) << x << "," << y;
                tipped += alpha != expected ? 1 : 0;
                lightest = std::min(lightest, alpha);
                darkest = std::max(darkest, alpha);
            }
        EXPECT_LE(tipped * 100, result.width() * result.height()) << tipped << " pixels tipped";
        // The ground is uneven enough to shade in many tones.
        EXPECT_GT(darkest - lightest, 60);
    }
}
