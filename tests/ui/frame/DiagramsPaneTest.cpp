// The Diagrams pane in the main window: stored choices, units, histograms,
// symmetric gradients, relative times, comparison curves, the shared cursor
// and the panel layout.
//
// The tours run along the equator, where a distance d is an angle of
// d / 6378137 radians on the ellipsoid, so every leg is exact; times, heart
// rates, cadences, powers and temperatures are given per point.
#include "app/doc/AppDoc.h"
#include "app/profile/Profile.h"
#include "controls/core/TimeText.h"
#include "controls/qt/RangeSlider.h"
#include "controls/qt/SizingControlBar.h"
#include "geo/base/Geodesy.h"
#include "geo/model/Track.h"
#include "ui/charts/DlgDiagrams.h"
#include "ui/charts/ElevationCtrl.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/PtsView.h"
#include "ChartState.h"
#include "ProgramRun.h"
#include "support/mapview/draw/PictureOutput.h"

#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

// One point of a tour: metres east of (0, 0), seconds after the start, and
// the sensor values (negative: none).
struct Fix {
    double metres;
    int seconds;
    double ele = 100.0;
    int hr = -1;
    int cad = -1;
    int power = -1;
    // Absent at -273 or below, unlike the other sensors, since a negative temperature such as -5
    // is a real value.
    double temp = -300.0;
};

constexpr std::time_t StartTime = 1600000000; // 2020-09-13 12:26:40 UTC

// Gives one track without the enclosing gpx element, so several can be joined before Gpx wraps
// them.
std::string Tour(const std::string& name, const std::vector<Fix>& fixes)
{
    std::string gpx = "<trk><name>" + name + "</name><trkseg>\n";
    char text[400];
    for (const Fix& f : fixes) {
        const std::time_t t = StartTime + f.seconds;
        std::tm tm{};
        gmtime_r(&t, &tm);
        char when[32];
        std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &tm);
        // At 1000 m the longitude is about 0.008983 degrees. Twelve decimals keep the rounding
        // below a ten-thousandth of a millimetre, which the tests need where they allow 1e-6 m.
        std::snprintf(text, sizeof text, "<trkpt lat=\"0\" lon=\"%.12f\"><ele>%.1f</ele><time>%s</time><extensions>",
                      f.metres / 6378137.0 * GeoRadToDeg, f.ele, when);
        gpx += text;
        std::string ext;
        // Zero counts as a value and is written: the stop in Walk has a cadence and a power of 0.
        if (f.hr >= 0)
            ext += "<x:hr>" + std::to_string(f.hr) + "</x:hr>";
        if (f.cad >= 0)
            ext += "<x:cad>" + std::to_string(f.cad) + "</x:cad>";
        if (f.temp > -273.0) {
            std::snprintf(text, sizeof text, "<x:Temperature>%.1f</x:Temperature>", f.temp);
            ext += text;
        }
        if (!ext.empty())
            gpx += "<x:TrackPointExtension>" + ext + "</x:TrackPointExtension>";
        // Power stands beside the TrackPointExtension element, not inside it, in a namespace of
        // its own.
        if (f.power >= 0)
            gpx += "<p:PowerInWatts>" + std::to_string(f.power) + "</p:PowerInWatts>";
        gpx += "</extensions></trkpt>\n";
    }
    return gpx + "</trkseg></trk>\n";
}

std::string Gpx(const std::string& tracks)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"test\" "
           "xmlns=\"http://www.topografix.com/GPX/1/1\" xmlns:x=\"urn:x\" xmlns:p=\"urn:p\">\n" +
           tracks + "</gpx>\n";
}

// 1 km legs of 600 s (6 km/h), climbing 20 m each, heart rate, cadence,
// power and temperature rising; a stop of 60 s at 2 km.
std::vector<Fix> Walk(double slowdown = 1.0)
{
    // Seven points: the row equals the kilometre up to row 2, the end of the stop is row 3, and 3
    // km is row 4. Their times are 0, 600, 1200, 1260, 1860, 2460 and 3060 s. The slowdown
    // stretches the legs but not the stop: 1.5 makes a leg 900 s.
    std::vector<Fix> fixes;
    int t = 0;
    for (int i = 0; i <= 5; ++i) {
        fixes.push_back({1000.0 * i, t, 100.0 + 20.0 * i, 100 + 10 * i, 60 + 5 * i, 100 + 40 * i, 10.0 + i});
        if (i == 2) {
            t += 60;
            fixes.push_back({1000.0 * i, t, 100.0 + 20.0 * i, 100 + 10 * i, 0, 0, 10.0 + i});
        }
        t += static_cast<int>(600 * slowdown);
    }
    return fixes;
}

} // namespace

class DiagramsPaneTest : public uitest::ProgramRun<> {
protected:
    // Runs again after a Stop in the test of stored choices, so that the pane is set up from the
    // profile. The macros end this method when a called one fails fatally, which by itself would
    // merely return from the called one.
    void Start() override
    {
        ASSERT_NO_FATAL_FAILURE(StartDocument(beforeStart));
        ASSERT_NO_FATAL_FAILURE(StartMainWindow(1200, 900));
        frame->GetDiagramsBar()->show();
        ASSERT_NE(frame->GetDiagramsPane(), nullptr);
    }
    void Open(const std::string& tracks) { ASSERT_NO_FATAL_FAILURE(OpenGpx(QByteArray::fromStdString(Gpx(tracks)))); }
    Track* TrackAt(std::size_t i) { return doc->GetProject().tracks[i]; }
    void SelectTrack(std::size_t i) { doc->SelectItem(MetaItem::OfTrack(TrackAt(i)), nullptr); }
    void ApplySettings(const std::function<void(AppSettings&)>& change)
    {
        AppSettings settings = doc->GetSettings();
        change(settings);
        doc->ApplySettings(settings);
    }
    // One graph number for each panel, by index; 0 leaves the panel without a graph and hides it.
    void SetTypes(std::array<int, 4> types)
    {
        for (int i = 0; i < 4; ++i)
            Pane().SetGraphType(i, types[static_cast<std::size_t>(i)]);
    }
    CDlgDiagrams& Pane() { return *frame->GetDiagramsPane(); }
    CElevationCtrl& Chart(int i) { return *Pane().GetChart(i); }
    // Refers into the chart's data, so fetch it again after a change that builds the diagrams
    // anew.
    const ChartSeries& Series(int panel, int s) { return *Chart(panel).GetData().GetSeries(s); }
    std::wstring CursorText(int panel)
    {
        std::wstring text;
        Chart(panel).GetCursor(nullptr, &text);
        return text;
    }

    // Passed on by Start before the document begins, so a test can write profile entries first;
    // left empty when there is nothing to prepare.
    std::function<void(Profile&)> beforeStart;
};

TEST_F(DiagramsPaneTest, ChoicesAreStoredByIdentifierAndKeptAcrossUnits)
{
    SetTypes({1, 5, 0, 37});
    Stop();
    Start();
    EXPECT_EQ(ProfileGetString(*profile, CDlgDiagrams::Section, CDlgDiagrams::GraphTypesKey, L""),
              L"ELEVATION,CUR_SPEED_2,NONE,HISTOGRAM_BPM");
    EXPECT_EQ(Pane().GetGraphType(0), 1);
    EXPECT_EQ(Pane().GetGraphType(1), 5);
    EXPECT_EQ(Pane().GetGraphType(2), 0);
    EXPECT_EQ(Pane().GetGraphType(3), 37);
    EXPECT_EQ(Pane().GetGraphList(1)->currentText(), QStringLiteral("Cur. Speed [km/h]"));

    ApplySettings([](AppSettings& s) { s.SystemOfMeasurement = 1; });
    EXPECT_EQ(Pane().GetGraphType(1), 5);
    EXPECT_EQ(Pane().GetGraphList(1)->currentText(), QStringLiteral("Cur. Speed [mi/h]"));
    EXPECT_EQ(Chart(0).GetData().x.title, L"mi");

    // One unknown identifier leaves every panel at NONE.
    Stop();
    beforeStart = [](Profile& p) {
        ProfileWriteString(p, CDlgDiagrams::Section, CDlgDiagrams::GraphTypesKey, L"ELEVATION,SPEED,NONE,CUR_BPM");
    };
    Start();
    // The list is taken whole or not at all: panel 0 is at 0 too, although ELEVATION is a known
    // name.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Pane().GetGraphType(i), 0) << i;
    EXPECT_EQ(Pane().GetShownPanelCount(), 0);

    std::array<int, 4> types{};
    // Three names, five names, empty text and an empty name in the middle: four names are needed,
    // none of them empty.
    for (const wchar_t* text : {L"ELEVATION,NONE,NONE", L"ELEVATION,NONE,NONE,NONE,NONE", L"", L"NONE,,NONE,NONE"})
        EXPECT_FALSE(CDlgDiagrams::ParseGraphTypes(text, types)) << std::string(text, text + wcslen(text));
}

TEST_F(DiagramsPaneTest, HeartRateHistogramSumsDistancePerZone)
{
    // One 2 km leg at 150 bpm.
    Open(Tour("Leg", {{0.0, 0, 100.0, 150}, {2000.0, 720, 100.0, 150}}));
    SetTypes({37, 0, 0, 0});
    SelectTrack(0);
    const ChartSeries& bars = Series(0, 0);
    // Six limits make five zones; a zone takes five points, and one more closes the series, 26 in
    // all.
    ASSERT_EQ(bars.points.size(), 5u * 5u + 1u);
    // Zone 2 of 80, 110, 135, 160, 180, 200.
    const ChartPoint* zone = &bars.points[10];
    // 150 lies between 135 and 160, so the distance is in zone 2, whose points begin at 2 * 5 =
    // 10. They go round the bar: upper limit, out to 2000 m, down to the lower limit, back to 0,
    // then a gap that parts it from the next bar.
    EXPECT_EQ(zone[0].y, 160.0);
    EXPECT_NEAR(zone[1].x, 2000.0, 1e-6);
    EXPECT_EQ(zone[2].y, 135.0);
    EXPECT_EQ(zone[3].x, 0.0);
    EXPECT_EQ(zone[4].y, ChartNoValue);
    // Zones without distance keep their five points with a bar of length 0, so the first index of
    // a zone stays 5 * k.
    for (int k : {0, 1, 3, 4})
        EXPECT_EQ(bars.points[static_cast<std::size_t>(5 * k + 1)].x, 0.0) << k;
    EXPECT_NEAR(bars.points.back().x, 2000.0, 1e-6);
    std::vector<std::wstring> labels;
    for (const auto& marker : Chart(0).GetMarkers()) {
        labels.push_back(marker->text);
        EXPECT_EQ(marker->penStyle, ChartPenDot);
        EXPECT_EQ(marker->kind, ChartMarkerKind::LeftValue);
    }
    // The inner limits have a marker; the outer ones, 80 and 200, have none.
    EXPECT_EQ(labels, (std::vector<std::wstring>{L"110 bpm ", L"135 bpm ", L"160 bpm ", L"180 bpm "}));
    EXPECT_EQ(Chart(0).GetLabelFlags(), ChartFlags::X); // the bottom chart: distance labels only

    // Limits from the setting.
    ApplySettings([](AppSettings& s) { s.RegEntryBpmHistogramInc = L"100, 150, 200"; });
    doc->UpdateAllViews(nullptr, HintCode::Histograms, nullptr);
    // Three limits make two zones, so 2 * 5 + 1 points; index 6 is 5 * 1 + 1, the length of the
    // second bar.
    ASSERT_EQ(Series(0, 0).points.size(), 11u);
    EXPECT_NEAR(Series(0, 0).points[6].x, 2000.0, 1e-6); // 150 starts the second zone
}

TEST_F(DiagramsPaneTest, AHiddenPaneBuildsWhenShown)
{
    Open(Tour("Walk", Walk()));
    frame->GetDiagramsBar()->hide();
    SelectTrack(0);
    // No rows although a track is selected: the build is put off until the bar is shown.
    EXPECT_EQ(Pane().GetStatistics().GetRowCount(), 0u);
    frame->GetDiagramsBar()->show();
    EXPECT_EQ(Pane().GetStatistics().GetRowCount(), TrackAt(0)->CountPoints());
}

TEST_F(DiagramsPaneTest, GradientIsSymmetricAndRelativeTimeComparesWays)
{
    Open(Tour("Walk", Walk()) + Tour("Slow", Walk(1.5)));
    SetTypes({2, 33, 0, 0});
    SelectTrack(0);
    EXPECT_EQ(Chart(1).GetTitle(), L"Time Elapsed Relative - Walk");
    double low = 0, high = 0;
    Chart(0).GetLeftRange(low, high);
    // The walk climbs without a descent, so the lower half comes from the symmetry, not from the
    // data.
    EXPECT_EQ(low, -high);
    EXPECT_GT(high, 0.0);
    ASSERT_EQ(Chart(0).GetMarkers().size(), 1u);
    EXPECT_EQ(Chart(0).GetMarkers()[0]->kind, ChartMarkerKind::LeftValue);
    EXPECT_EQ(Chart(0).GetMarkers()[0]->colour, 0x808080u);

    Pane().AddComparison(MetaItem::OfTrack(TrackAt(1)));
    const ChartSeries& own = Series(1, 0);
    const ChartSeries& slow = Series(1, 1);
    // The selected way is the reference, so its own curve is zero throughout.
    for (const ChartPoint& p : own.points)
        EXPECT_EQ(p.y, 0.0);
    ASSERT_EQ(slow.points.size(), own.points.size());
    EXPECT_NEAR(slow.points[1].y, 300.0, 1e-6); // 900 s against 600 s for the first kilometre
    for (std::size_t i = 1; i < slow.points.size(); ++i)
        EXPECT_GT(slow.points[i].y, 0.0) << i;
    // With comparisons the title names the graph only; the legend names the ways.
    EXPECT_EQ(Chart(1).GetTitle(), L"Time Elapsed Relative");
    EXPECT_EQ(Chart(1).GetLayout().legendRight || Chart(1).GetLayout().legendBelow, true);
    EXPECT_EQ(slow.colour, CDlgDiagrams::ComparisonColour(1));
}

TEST_F(DiagramsPaneTest, PanelsWithoutGraphsAreHiddenAndTheBottomChartCarriesDistances)
{
    Open(Tour("Walk", Walk()));
    SelectTrack(0);
    EXPECT_EQ(Pane().GetShownPanelCount(), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(Chart(i).isVisible());
    // Set to 1 beforehand, so that the zeros below must come from GetMinMax.
    double low = 1, high = 1;
    Pane().GetDistanceSlider()->GetMinMax(low, high);
    EXPECT_EQ(low, 0.0);
    EXPECT_EQ(high, 0.0);
    EXPECT_FALSE(Pane().CanPrint());

    SetTypes({0, 0, 35, 0});
    EXPECT_TRUE(Pane().CanPrint());
    EXPECT_TRUE(Chart(2).isVisible());
    EXPECT_EQ(Chart(2).GetLabelFlags(), ChartFlags::X | ChartFlags::Left);
    Pane().GetDistanceSlider()->GetMinMax(low, high);
    EXPECT_NEAR(high, 5000.0, 1e-6);
    // Lets the pending layout run before the heights are read.
    QTest::qWait(0);
    const QWidget* row = Chart(2).parentWidget();
    EXPECT_EQ(row->height(), row->parentWidget()->height());

    SetTypes({1, 0, 35, 0});
    EXPECT_EQ(Chart(0).GetLabelFlags(), ChartFlags::Left);
    EXPECT_EQ(Chart(2).GetLabelFlags(), ChartFlags::X | ChartFlags::Left);

    // Printed, each shown chart takes an equal band of the page, framed.
    QImage page(600, 400, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    Pane().SetPrintOptions(false, false);
    Pane().Print(painter, QRect(0, 0, 600, 400));
    painter.end();
    // Two charts share 400 rows: 0 to 199 and 200 to 399, whose first and last rows are frame
    // lines. Row 100 is inside the first band and must not be black.
    for (int y : {0, 199, 200, 399})
        EXPECT_EQ(qGray(page.pixel(300, y)), 0) << y;
    EXPECT_NE(qGray(page.pixel(300, 100)), 0);
}

TEST_F(DiagramsPaneTest, AFourthComparisonPushesOutTheFirst)
{
    Open(Tour("Walk", Walk()) + Tour("A", Walk(1.1)) + Tour("B", Walk(1.2)) + Tour("C", Walk(1.3)) +
         Tour("D", Walk(1.4)));
    SetTypes({5, 0, 0, 0});
    SelectTrack(0);
    EXPECT_FALSE(Pane().GetAddButton()->isEnabled());
    // A is added first and dropped when D comes as the fourth, which leaves B, C and D; with the
    // selected way that makes four curves.
    for (std::size_t i = 1; i <= 4; ++i)
        Pane().AddComparison(MetaItem::OfTrack(TrackAt(i)));
    ASSERT_EQ(Pane().GetComparisons().size(), 3u);
    EXPECT_EQ(Pane().GetComparisons()[0].GetTrack(), TrackAt(2));
    ASSERT_EQ(Chart(0).GetData().GetSeriesCount(), 4u);
    // Colours go by place in the chart, not by track, and the fourth repeats the first. COLORREF
    // holds red in the low byte, so these are red, green, blue and red.
    const std::vector<COLORREF> colours{0x0000FF, 0x008000, 0xFF0000, 0x0000FF};
    std::vector<std::wstring> names;
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(Series(0, s).colour, colours[static_cast<std::size_t>(s)]) << s;
        names.push_back(Series(0, s).name);
    }
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Walk", L"B", L"C", L"D"}));
    EXPECT_EQ(Chart(0).GetTitle(), L"Cur. Speed [km/h]");

    // Removing a compared track drops its curve.
    ASSERT_TRUE(doc->DeleteItem(MetaItem::TrackList(&doc->GetProject().tracks), IndexSet::FromIndex(3), false));
    EXPECT_EQ(Pane().GetComparisons().size(), 2u);
    EXPECT_EQ(Chart(0).GetData().GetSeriesCount(), 3u);
}

TEST_F(DiagramsPaneTest, CursorWritesEveryPanelsValueAndFollowsClicks)
{
    Open(Tour("Walk", Walk()));
    SetTypes({19, 7, 43, 34});
    SelectTrack(0);
    // Row 3 is the end of the stop at 2 km; row 4 is 3 km after 600 s more.
    Pane().ShowCursor(4, false);
    EXPECT_EQ(CursorText(0), L"3.0 km \u00B7 00:10:00/km");
    EXPECT_EQ(CursorText(2), L"3.0 km \u00B7 13.0\u00B0C");
    std::wstring local;
    // Row 4 comes 600 + 600 + 60 + 600 = 1860 s after the start; formatting the time here keeps
    // the test independent of the time zone.
    FormatLocalTime(local, StartTime + 1860);
    EXPECT_EQ(CursorText(3), L"3.0 km \u00B7 " + local);
    // The stop: current speed 0 has no pace, and its curve breaks there.
    Pane().ShowCursor(3, false);
    EXPECT_EQ(CursorText(1), L"2.0 km \u00B7 --/km");
    // No distance in 60 s would make the pace infinite, so the point holds ChartNoValue instead,
    // which the loop below requires to be finite like the other values.
    EXPECT_EQ(Series(1, 0).points[3].y, ChartNoValue);
    EXPECT_NEAR(Series(1, 0).points[4].y, 600.0, 1e-6);
    for (int i = 0; i < 4; ++i) {
        for (const ChartPoint& p : Series(i, 0).points)
            EXPECT_TRUE(std::isfinite(p.y)) << i;
        EXPECT_EQ(CursorText(i).find(L"inf"), std::wstring::npos);
        EXPECT_EQ(CursorText(i).find(L"nan"), std::wstring::npos);
    }

    // A click on the third chart moves the cursor everywhere and selects the point.
    Chart(2).grab();
    const ChartAreas areas = Chart(2).GetAreas();
    const ChartLayout& layout = Chart(2).GetLayout();
    const ChartRect inner = areas.plot.Shrunk(layout.plotInsetX, layout.plotInsetY);
    const int x = inner.left + static_cast<int>(std::lround(1000.0 / 5000.0 * inner.Width()));
    QTest::mouseClick(&Chart(2), Qt::LeftButton, {}, QPoint(x, (inner.top + inner.bottom) / 2));
    for (int i = 0; i < 4; ++i) {
        double at = 0;
        ASSERT_TRUE(Chart(i).GetCursor(&at)) << i;
        // In a window 1200 pixels wide one pixel stands for more than 4 m, so 0.01 m holds only if
        // the cursor snaps to the track point.
        EXPECT_NEAR(at, 1000.0, 0.01);
    }
    EXPECT_EQ(frame->GetPtsView()->GetCurrentRow(), 1);
    // Outside the plot every cursor goes.
    QTest::mouseClick(&Chart(2), Qt::LeftButton, {}, QPoint(areas.leftColumn.left + 1, inner.top + 2));
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(Chart(i).GetCursor()) << i;
}

TEST_F(DiagramsPaneTest, ScreenshotOfFourPanels)
{
    const std::string tour = Tour("Walk", Walk());
    Open(tour + Tour("Slow", Walk(1.3)));
    // gpsbabel reads the fixture back with every point.
    const QString babel = QStandardPaths::findExecutable(QStringLiteral("gpsbabel"));
    if (!babel.isEmpty()) {
        QProcess process;
        process.start(babel, {QStringLiteral("-t"), QStringLiteral("-i"), QStringLiteral("gpx"), QStringLiteral("-f"),
                              dir.path() + QStringLiteral("/tour.gpx"), QStringLiteral("-o"), QStringLiteral("unicsv"),
                              QStringLiteral("-F"), QStringLiteral("-")});
        ASSERT_TRUE(process.waitForFinished(-1));
        // Trimmed first, since the newline at the end would give one line too many.
        const QList<QByteArray> lines = process.readAllStandardOutput().trimmed().split('\n');
        EXPECT_EQ(lines.size(), 1 + 2 * 7); // a header and both tracks' points
    }
    SetTypes({1, 5, 7, 37});
    SelectTrack(0);
    Pane().AddComparison(MetaItem::OfTrack(TrackAt(1)));
    Pane().ShowCursor(4, false);
    // Three climbs of 20 m from 100 m give 160 m and an ascent of 60 m.
    EXPECT_EQ(CursorText(0), L"3.0 km \u00B7 160 m \u00B7 60 m+");
    frame->GetDiagramsBar()->resize(1000, 600);
    QTest::qWait(0);
    // Stacked charts share the plot's left edge, whatever their labels need.
    Pane().grab();
    const int left = Chart(0).GetAreas().plot.left;
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(Chart(i).GetAreas().plot.left, left) << i;
    // The third chart's column is wider than the first one's labels need, so the shared edge comes
    // from widening the first.
    EXPECT_GT(Chart(2).GetLayout().leftColumnWidth, Chart(0).GetLayout().naturalLeftColumnWidth);
    EXPECT_TRUE(kvtest::SavePicture(Pane().grab().toImage(), "DiagramsPane"));
}

TEST_F(DiagramsPaneTest, LongWaysAreComputedOnThePanesThreadAndShownAsBefore)
{
    Open(Tour("Walk", Walk()) + Tour("Slow", Walk(1.5)) + Tour("Fast", Walk(0.8)));
    SetTypes({1, 5, 33, 37});
    SelectTrack(0);
    Pane().AddComparison(MetaItem::OfTrack(TrackAt(1)));
    Pane().AddComparison(MetaItem::OfTrack(TrackAt(2)));
    const auto state = [this] {
        std::vector<uitest::ChartState> panels;
        for (int i = 0; i < 4; ++i)
            panels.emplace_back(Chart(i));
        return panels;
    };
    const std::vector<uitest::ChartState> here = state();
    ASSERT_EQ(Chart(0).GetData().GetSeriesCount(), 3u);

    QSignalSpy shown(&Pane(), &CDlgDiagrams::diagramsShown);
    const auto waitShown = [&] {
        // No events run between the build and this line, so the build must still be pending,
        // however fast the thread is. A failed assertion leaves just this lambda, hence the macro
        // around its calls.
        ASSERT_TRUE(Pane().IsPending());
        // While the statistics are under way the panels show nothing.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Chart(i).GetData().GetSeriesCount(), 0u) << i;
        // Drops the signals of earlier builds, so that the count after the wait belongs to this
        // build.
        shown.clear();
        ASSERT_TRUE(shown.wait(60000));
        EXPECT_FALSE(Pane().IsPending());
    };
    // With a minimum of 0 even these seven-point ways go to the thread.
    Pane().SetBackgroundMinimum(0);
    Pane().BuildDiagrams(false, true);
    ASSERT_NO_FATAL_FAILURE(waitShown());
    EXPECT_TRUE(state() == here);

    // Paces, elapsed times, gradients and times of day the same way: each
    // curve's points made there are those made here.
    SetTypes({7, 32, 2, 34});
    // Back to the usual minimum, so that this build is made here and can serve as the reference
    // for the next one.
    Pane().SetBackgroundMinimum(CDlgDiagrams::BackgroundMinimum);
    Pane().BuildDiagrams(false, true);
    const std::vector<uitest::ChartState> others = state();
    // Empty charts would compare equal as well, so the curves have to be there.
    ASSERT_EQ(Chart(0).GetData().GetSeriesCount(), 3u);
    Pane().SetBackgroundMinimum(0);
    Pane().BuildDiagrams(false, true);
    ASSERT_NO_FATAL_FAILURE(waitShown());
    EXPECT_TRUE(state() == others);
    SetTypes({1, 5, 33, 37});

    // Another way selected while the first is under way: only the second is shown.
    SelectTrack(1);
    ASSERT_TRUE(Pane().IsPending());
    SelectTrack(2);
    ASSERT_NO_FATAL_FAILURE(waitShown());
    // Gives a late notice of the dropped job the chance to arrive before the signals are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(Chart(0).GetTitle(), L"Elevation [m] - Fast");
    EXPECT_EQ(Pane().GetStatistics().GetRowCount(), TrackAt(2)->CountPoints());

    // Printing waits for the diagrams.
    Pane().SetPrintOptions(false, false);
    const auto print = [this] {
        QImage page(600, 400, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        Pane().Print(painter, QRect(0, 0, 600, 400));
        return page;
    };
    Pane().SetBackgroundMinimum(CDlgDiagrams::BackgroundMinimum);
    Pane().BuildDiagrams(false, false);
    const QImage expected = print();
    Pane().SetBackgroundMinimum(0);
    Pane().BuildDiagrams(false, false);
    ASSERT_TRUE(Pane().IsPending());
    // No events run between the build and the print, so Print itself has to finish the pending
    // build before it draws.
    const QImage page = print();
    EXPECT_FALSE(Pane().IsPending());
    EXPECT_TRUE(page == expected);
}
