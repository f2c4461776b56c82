// The chart control on an off-screen window: lazy layout, gaps, clicks,
// legend placement, empty charts and printing.
#include "ui/charts/ElevationCtrl.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <random>

namespace {

// COLORREF keeps red in its low byte, so 0x0000FF is pure red, the colour IsRed looks for.
constexpr COLORREF Red = 0x0000FF;

// A chart showing a ramp from (0, 100) to (10000, 600) with the given size.
struct RampChart {
    // The ramp is the first series added, so tests address it as series 0.
    CElevationCtrl chart;
    explicit RampChart(int width = 600, int height = 240, bool gaps = false)
    {
        chart.resize(width, height);
        chart.SetTitle(L"Elevation");
        chart.SetPlotShown(true);
        // The eleven points reserved here are the indices 0 to 10 that the loop fills, the last
        // one at (10000, 600).
        const int s = chart.AddSeries(L"Ramp", 11, Red, ChartPenSolid, gaps, 0);
        for (int i = 0; i <= 10; ++i)
            chart.SetPoint(s, static_cast<std::size_t>(i), i * 1000.0, 100.0 + i * 50.0);
        // The bits name the axes: 1 is x, 2 left and 4 right, so 7 fits them all. Nothing is drawn
        // on the right axis, which leaves its range at 0 to 0.
        chart.AutoScale(7);
    }
};

// Uses limits instead of an exact colour, so slightly blended line pixels still count. White and
// grey fail because their green and blue are as high as their red.
bool IsRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 80 && qBlue(pixel) < 80;
}

// Red pixels in the image column.
int RedInColumn(const QImage& image, int x)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        count += IsRed(image.pixel(x, y)) ? 1 : 0;
    return count;
}

// Repeats the control's mapping by hand: the x range is spread over the plot less its insets, and
// the fraction is cut off. In the ramp, x = 2500 lies a quarter of the inner width from its left
// edge. The x range must not be empty, because the code divides by its length.
int PlotColumnOf(CElevationCtrl& chart, double x)
{
    const ChartAreas areas = chart.GetAreas();
    const ChartRect inner = areas.plot.Shrunk(chart.GetLayout().plotInsetX, chart.GetLayout().plotInsetY);
    double low = 0, high = 0;
    chart.GetXRange(low, high);
    return inner.left + static_cast<int>((x - low) / (high - low) * inner.Width());
}

} // namespace

TEST(ElevationCtrl, RangesAreStoredInOrderAndOnlyAChangeLaysOutAgain)
{
    CElevationCtrl chart;
    chart.resize(400, 200);
    // Painting settles the layout a new chart still owes, so the count read next is a steady
    // baseline.
    chart.grab();
    const int passes = chart.GetLayoutCount();
    // The ends are passed in reverse on purpose; the getter below must return them swapped.
    EXPECT_TRUE(chart.SetXRange(10.0, 2.0));
    double low = 0, high = 0;
    chart.GetXRange(low, high);
    EXPECT_EQ(low, 2.0);
    EXPECT_EQ(high, 10.0);
    // Setting the range has just marked the layout as stale. The pass itself waits for the next
    // grab, which adds exactly one to the count.
    EXPECT_TRUE(chart.IsLayoutStale());
    chart.grab();
    EXPECT_EQ(chart.GetLayoutCount(), passes + 1);
    // This equals the stored range once ordered, so it reports no change and leaves the layout
    // valid.
    EXPECT_FALSE(chart.SetXRange(2.0, 10.0));
    EXPECT_FALSE(chart.IsLayoutStale());
    // Moving the cursor repaints without a layout pass.
    chart.SetCursor(5.0, 0.0, L"5", true);
    EXPECT_FALSE(chart.IsLayoutStale());
    chart.grab();
    EXPECT_EQ(chart.GetLayoutCount(), passes + 1);
}

TEST(ElevationCtrl, ClearedChartHasEmptyRangesAndOneTickPerAxis)
{
    RampChart ramp;
    ramp.chart.SetLabelFlags(7);
    // No AutoScale follows: clearing the series must reset the three ranges by itself.
    ramp.chart.ClearSeries();
    // Starting at 1 makes a getter that writes nothing fail the checks for 0.
    double low = 1, high = 1;
    ramp.chart.GetXRange(low, high);
    EXPECT_EQ(low, 0.0);
    EXPECT_EQ(high, 0.0);
    ramp.chart.GetLeftRange(low, high);
    EXPECT_EQ(high, 0.0);
    ramp.chart.GetRightRange(low, high);
    EXPECT_EQ(high, 0.0);
    const ChartLayout& layout = ramp.chart.GetLayout();
    for (const ChartTickList* ticks : {&layout.xTicks, &layout.leftTicks, &layout.rightTicks}) {
        // An empty range still yields a single tick at its one value. This has to be an ASSERT
        // because the next line reads element 0.
        ASSERT_EQ(ticks->ticks.size(), 1u);
        EXPECT_EQ(ticks->ticks[0].text, L"0");
    }
}

// Draws the same hole twice, once in a series that honours gaps and once in one that takes the
// marker value as an ordinary number.
TEST(ElevationCtrl, GapsBreakTheLineOnlyInSeriesWithGaps)
{
    for (bool gaps : {true, false}) {
        RampChart ramp(600, 240, gaps);
        // Overwrites the points at 4000, 5000 and 6000, so the line is broken between 3000 and
        // 7000. Column 5000 is then well inside the hole and column 2000 well outside it.
        for (int i = 4; i <= 6; ++i)
            ramp.chart.SetPoint(0, static_cast<std::size_t>(i), i * 1000.0, ChartNoValue);
        ramp.chart.AutoScale(7);
        // RedInColumn scans the full height of the image, so a legend with a red sample line could
        // add pixels that are not part of the curve.
        ramp.chart.SetLegendPosition(ChartFlags::LegendNone);
        const QImage image = ramp.chart.grab().toImage();
        const int middle = PlotColumnOf(ramp.chart, 5000.0);
        const int before = PlotColumnOf(ramp.chart, 2000.0);
        EXPECT_GT(RedInColumn(image, before), 0) << gaps;
        if (gaps)
            EXPECT_EQ(RedInColumn(image, middle), 0);
        else
            EXPECT_GT(RedInColumn(image, middle), 0); // the values are drawn at the bottom
        double low = 0, high = 0;
        ramp.chart.GetLeftRange(low, high);
        // With gaps the lowest remaining point is the first one, at 100. Without them ChartNoValue
        // takes part in the scaling and becomes the minimum itself.
        EXPECT_EQ(low, gaps ? 100.0 : ChartNoValue);
    }
}

// Paints each chart twice, with merging of points and without, and requires identical images.
// Merging is thus held to be a pure speed-up that may not change a single pixel.
TEST(ElevationCtrl, LongSeriesDrawTheSamePixelsWithPointsOnOnePixelMerged)
{
    // Seeded series of many points per pixel column: smooth, noisy, rising,
    // with gaps, reaching beyond a zoomed range; solid and dotted, on the
    // left and the right axis, at a few sizes.
    struct Case {
        const char* name;
        int points;
        // Serves as the standard deviation of the random step; at 0 a sine drives the curve
        // instead.
        double noise;  // metres per step, random
        double rise;   // metres per step
        bool gaps;
        int pen;
        // 0 puts the series on the left axis, 1 on the right.
        int side;
        int zoom; // 1: into the middle, 2: out, the line ending inside the plot
        QSize size;
    } cases[] = {
        {"smooth", 20000, 0.0, 0.0, false, ChartPenSolid, 0, 0, {600, 240}},
        {"noisy", 30000, 3.0, 0.0, false, ChartPenSolid, 0, 0, {480, 200}},
        {"rising", 25000, 0.1, 0.02, false, ChartPenSolid, 1, 0, {700, 300}},
        {"gaps", 20000, 1.0, 0.0, true, ChartPenSolid, 0, 0, {600, 240}},
        {"zoomed in", 40000, 2.0, 0.0, false, ChartPenSolid, 0, 1, {500, 260}},
        {"zoomed out", 30000, 1.0, 0.0, false, ChartPenSolid, 0, 2, {500, 260}},
        {"dotted", 20000, 0.5, 0.01, false, ChartPenDot, 0, 0, {600, 240}},
        {"few points", 300, 20.0, 0.0, false, ChartPenSolid, 0, 0, {600, 240}},
    };
    for (const Case& c : cases)
    for (unsigned seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(testing::Message() << c.name << ", seed " << seed);
        // A fixed seed repeats the same series on each run with a given standard library, so a
        // failing case can be reproduced from the trace.
        std::mt19937 random(seed);
        std::normal_distribution<double> step(0.0, c.noise);
        CElevationCtrl chart;
        chart.resize(c.size);
        chart.SetPlotShown(true);
        const int s = chart.AddSeries(L"Way", static_cast<std::size_t>(c.points), Red, c.pen, c.gaps, c.side);
        double y = 500.0;
        for (int i = 0; i < c.points; ++i) {
            // Each value builds on the one before, giving a random walk. In the noiseless case the
            // summed sine swings y between about 500 and 2300, one wave taking some 5650 points.
            y += c.rise + (c.noise > 0.0 ? step(random) : 0.0) + (c.noise == 0.0 ? std::sin(i / 900.0) : 0.0);
            // Every fourth block of 1500 points is a gap: with 20000 points these are the indices
            // 4500 to 5999, 10500 to 11999 and 16500 to 17999.
            const bool gap = c.gaps && (i / 1500) % 4 == 3;
            chart.SetPoint(s, static_cast<std::size_t>(i), i * 0.5, gap ? ChartNoValue : y);
        }
        chart.AutoScale(7);
        double low = 0, high = 0;
        // The fitted range is the base for both zooms, whose cases draw on the left axis.
        chart.GetLeftRange(low, high);
        if (c.zoom == 1) {
            // The 40000 points reach x = 19999.5, so this range cuts the line at both ends.
            // Keeping the middle third of the values also makes it leave the plot through the top
            // and bottom.
            chart.SetXRange(2000.0, 9000.0);
            chart.SetLeftRange(low + (high - low) / 3, high - (high - low) / 3);
        } else if (c.zoom == 2) {
            // The 30000 points end at x = 14999.5 while the range runs to 18000, so the last
            // merged column lies inside the plot.
            chart.SetXRange(-1000.0, c.points * 0.6);
            chart.SetLeftRange(low - 50.0, high + 50.0);
        }
        chart.InvalidateLayout();
        const QImage merged = chart.grab().toImage();
        // Nothing but this setting changes between the two grabs, so a differing pixel can come
        // from merging alone.
        chart.SetPixelMerging(false);
        const QImage every = chart.grab().toImage();
        int red = 0;
        for (int x = 0; x < every.width(); ++x)
            red += RedInColumn(every, x);
        // Two blank images would be equal too; this makes sure that a curve was drawn.
        ASSERT_GT(red, 100);
        // The count only feeds the failure message; the comparison of the images decides.
        int differ = 0;
        for (int yy = 0; yy < every.height(); ++yy)
            for (int xx = 0; xx < every.width(); ++xx)
                differ += merged.pixel(xx, yy) != every.pixel(xx, yy) ? 1 : 0;
        EXPECT_TRUE(merged == every) << differ << " pixels differ";
    }
}

TEST(ElevationCtrl, ClicksOnThePlotGiveTheValueAndElsewhereOutside)
{
    RampChart ramp;
    ramp.chart.show();
    // The clicks go to a real window, so it has to be shown first, and the areas are read only
    // after that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ramp.chart));
    QSignalSpy spy(&ramp.chart, &CElevationCtrl::chartNotify);
    const ChartAreas areas = ramp.chart.GetAreas();
    const int column = PlotColumnOf(ramp.chart, 2500.0);
    // The click need not hit the curve. At x = 2500 the ramp is a quarter of the way up, while
    // this point is at half height.
    QTest::mouseClick(&ramp.chart, Qt::LeftButton, {}, QPoint(column, (areas.plot.top + areas.plot.bottom) / 2));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toInt(), CElevationCtrl::ClickPlot);
    // A click can only name a whole pixel, so the value may be off by about one pixel's worth of
    // x. In a plot 500 pixels wide that is 20, and the extra percent makes the tolerance 20.2.
    EXPECT_NEAR(spy[0][1].toDouble(), 2500.0, 10000.0 / areas.plot.Width() * 1.01);

    // The title, and the x labels below the plot.
    QTest::mouseClick(&ramp.chart, Qt::LeftButton, {}, QPoint(column, areas.plot.top - 8));
    QTest::mouseClick(&ramp.chart, Qt::LeftButton, {}, QPoint(column, areas.xBand.top + 4));
    // Clicks outside the plot are reported as well, with a kind of their own, so the count rises
    // from 1 to 3.
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy[1][0].toInt(), CElevationCtrl::ClickOutside);
    EXPECT_EQ(spy[2][0].toInt(), CElevationCtrl::ClickOutside);
}

TEST(ElevationCtrl, LegendGoesRightOrBelowAndSkipsUnnamedSeries)
{
    RampChart wide(800, 200);
    EXPECT_TRUE(wide.chart.GetLayout().legendRight);
    RampChart tall(200, 600);
    EXPECT_TRUE(tall.chart.GetLayout().legendBelow);

    // Taken before the unnamed series is added, as the reference for the comparison after the next
    // layout.
    const int width = wide.chart.GetLayout().legendWidth;
    wide.chart.AddSeries(L"", 2, Red, ChartPenDot, false, 1);
    wide.chart.InvalidateLayout();
    EXPECT_EQ(wide.chart.GetLayout().legendWidth, width);
    // The 5 pixel gap to the plot belongs to the legend's width when it stands on the right, and
    // to its height when it stands below.
    EXPECT_EQ(wide.chart.GetLayout().legendHeight, tall.chart.GetLayout().legendHeight - 5);
}

TEST(ElevationCtrl, MarkersOutsideTheirRangeAreNotDrawn)
{
    RampChart ramp;
    ramp.chart.SetLegendPosition(ChartFlags::LegendNone);
    // Of the three markers this one lies within its range. The second is beyond the x maximum of
    // 10000, and the third sits on an empty range, where even a value equal to both ends is not
    // drawn.
    ramp.chart.AddMarker(L"", 3000.0, Red, ChartPenSolid, ChartMarkerKind::Vertical, 0);
    ramp.chart.AddMarker(L"", 20000.0, Red, ChartPenSolid, ChartMarkerKind::Vertical, 0);
    ramp.chart.AddMarker(L"", 0.0, Red, ChartPenSolid, ChartMarkerKind::RightValue, 1); // right range 0 ... 0
    const QImage image = ramp.chart.grab().toImage();
    const ChartAreas areas = ramp.chart.GetAreas();
    const int column = PlotColumnOf(ramp.chart, 3000.0);
    // The marker has to span the plot from top to bottom, give or take two pixels.
    EXPECT_GE(RedInColumn(image, column), areas.plot.Height() - 2);
    int redRows = 0;
    for (int y = areas.plot.top; y < areas.plot.bottom; ++y) {
        int run = 0;
        for (int x = areas.plot.left; x < areas.plot.right; ++x)
            run += IsRed(image.pixel(x, y)) ? 1 : 0;
        // A horizontal marker would fill most of a row with red. The sloping ramp and the vertical
        // marker cover only a few pixels in each row, far from half the width.
        redRows += run > areas.plot.Width() / 2 ? 1 : 0;
    }
    EXPECT_EQ(redRows, 0);
}

TEST(ElevationCtrl, PrintedChartIsFramedAndHasNoCursor)
{
    RampChart ramp;
    QImage shown(800, 400, QImage::Format_RGB32);
    QImage hidden(800, 400, QImage::Format_RGB32);
    // Prints one chart twice, first with the cursor switched on and then off. Equal images prove
    // that the cursor is left out of print.
    for (QImage* image : {&shown, &hidden}) {
        ramp.chart.SetCursor(5000.0, 0.0, L"cursor text", image == &shown);
        // A new QImage holds undefined pixels, so it must be filled before the comparison can mean
        // anything.
        image->fill(Qt::white);
        QPainter painter(image);
        ramp.chart.Print(painter, QRect(50, 50, 700, 300));
    }
    EXPECT_EQ(shown, hidden);
    // The target covers columns 50 to 749 and rows 50 to 349, and the frame lies on its outermost
    // pixels, not around them.
    EXPECT_EQ(qGray(shown.pixel(50, 200)), 0);   // frame
    EXPECT_EQ(qGray(shown.pixel(749, 200)), 0);
    EXPECT_EQ(qGray(shown.pixel(400, 50)), 0);
    EXPECT_EQ(qGray(shown.pixel(20, 200)), 255); // outside the target
    int red = 0;
    // Counts columns that contain red, not red pixels, so a thick line cannot make up for a
    // missing stretch.
    for (int x = 50; x < 750; ++x)
        red += RedInColumn(shown, x) > 0 ? 1 : 0;
    EXPECT_GT(red, 400);
}

TEST(ElevationCtrl, PrintedToPdfShowsTheFramedChart)
{
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("chart.pdf"));
    RampChart ramp;
    ramp.chart.SetCursor(5000.0, 0.0, L"cursor", true);
    {
        // The inner scope ends the painter and then the writer, which completes the PDF before
        // pdftoppm opens it.
        QPdfWriter writer(pdf);
        // Set before the page size is read, because width() and height() are given in pixels of
        // this resolution.
        writer.setResolution(300);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Landscape);
        QPainter painter(&writer);
        const QRect page(0, 0, writer.width(), writer.height());
        // Leaves a tenth free on each side and a quarter above and below, so the middle row of the
        // page runs through the chart.
        ramp.chart.Print(painter, page.adjusted(page.width() / 10, page.height() / 4, -page.width() / 10,
                                                -page.height() / 4));
    }
    QProcess process;
    // At 60 dpi an A4 landscape page becomes about 702 by 496 pixels. With -singlefile the output
    // is named page.png, without a page number.
    process.start(pdftoppm, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                             QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("page"))});
    // Waits without a time limit; the result is false if the program could not be started.
    ASSERT_TRUE(process.waitForFinished(-1));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QImage page(dir.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    // The frame: the outermost dark pixels of the middle row lie near a
    // tenth and nine tenths of the page, the red curve between them.
    const int y = page.height() / 2;
    int first = -1, last = -1, red = 0;
    for (int x = 0; x < page.width(); ++x) {
        const QRgb pixel = page.pixel(x, y);
        // Pure red has a qGray of 87 and would pass as dark, so the second condition keeps the
        // curve from being taken for the frame.
        if (qGray(pixel) < 100 && qRed(pixel) < 150) {
            if (first < 0)
                first = x;
            last = x;
        }
        for (int row = 0; row < page.height(); ++row) {
            const QRgb p = page.pixel(x, row);
            // Compares the channels with each other, since a thin line fades towards white at this
            // resolution. A pixel of (255, 150, 150) counts here, though IsRed would reject it.
            if (qRed(p) > qGreen(p) + 80 && qRed(p) > qBlue(p) + 80) {
                ++red;
                // One hit is enough, which makes red a number of columns.
                break;
            }
        }
    }
    // The limits are wide because the chart was placed within the page margins while the image
    // shows the whole page. At 702 pixels the left edge may lie between 35 and 140. A first of -1,
    // meaning no frame was found, fails here.
    EXPECT_GT(first, page.width() / 20);
    EXPECT_LT(first, page.width() / 5);
    EXPECT_GT(last, page.width() * 4 / 5);
    EXPECT_LT(last, page.width() * 19 / 20);
    EXPECT_GT(red, (last - first) / 2);
    // Keeps the picture for viewing if KV_TEST_OUTPUT_DIR is set; otherwise it goes into the
    // temporary directory and is deleted with it. Failed EXPECTs above do not stop the test, so
    // the picture is saved then too.
    page.save(QString::fromLocal8Bit(qgetenv("KV_TEST_OUTPUT_DIR")).isEmpty()
                  ? dir.filePath(QStringLiteral("keep.png"))
                  : QString::fromLocal8Bit(qgetenv("KV_TEST_OUTPUT_DIR")) + QStringLiteral("/chart-print.png"));
}
