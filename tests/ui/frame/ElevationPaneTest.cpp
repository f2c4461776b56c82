// The Elevation pane in the main window: the profile of the selected way, its
// legend, axes and units, waypoint markers, the cursor shared with the
// points list and the map, zooming with the sliders and printing.
//
// The tracks run along meridians; GeographicLib's GeodSolve places their
// points at exact distances, so that the statistics' distances are known.
#include "app/doc/AppDoc.h"
#include "controls/qt/ButtonST.h"
#include "controls/qt/RangeSlider.h"
#include "controls/qt/SizingControlBar.h"
#include "geo/model/Track.h"
#include "ui/charts/DlgElevation.h"
#include "ui/charts/ElevationCtrl.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/PtsView.h"
#include "ui/frame/RouteMapView.h"
#include "ChartState.h"
#include "ProgramRun.h"
#include "support/mapview/draw/PictureOutput.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QShortcut>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

struct Position {
    double lat = 0.0;
    double lon = 0.0;
};

// The ends of geodesics from (lat, lon) with the azimuths and lengths.
std::vector<Position> GeodSolve(const std::vector<std::array<double, 4>>& lines)
{
    std::string input;
    char text[160];
    for (const auto& line : lines) {
        std::snprintf(text, sizeof text, "%.12f %.12f %.12f %.6f\n", line[0], line[1], line[2], line[3]);
        input += text;
    }
    QProcess process;
    process.start(QStringLiteral("GeodSolve"), {QStringLiteral("-p"), QStringLiteral("9")});
    EXPECT_TRUE(process.waitForStarted(-1));
    process.write(input.c_str());
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(-1));
    std::vector<Position> out;
    for (const QByteArray& row : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = row.simplified().split(' ');
        if (fields.size() >= 2)
            out.push_back({fields[0].toDouble(), fields[1].toDouble()});
    }
    EXPECT_EQ(out.size(), lines.size());
    return out;
}

// A point of a generated track; no elevation when ele is NaN.
struct Sample {
    Position at;
    double ele = std::nan("");
};

// Points every step metres north of the start, up to length.
std::vector<Sample> North(Position start, double length, double step, const std::function<double(double)>& ele)
{
    std::vector<std::array<double, 4>> lines;
    for (double s = 0.0; s <= length + 1e-6; s += step)
        lines.push_back({start.lat, start.lon, 0.0, s});
    const std::vector<Position> ends = GeodSolve(lines);
    std::vector<Sample> points;
    for (std::size_t i = 0; i < ends.size(); ++i)
        points.push_back({ends[i], ele ? ele(lines[i][3]) : std::nan("")});
    return points;
}

Position Beside(Position on, double metres)
{
    return GeodSolve({{on.lat, on.lon, 90.0, metres}}).at(0);
}

std::string Gpx(const std::vector<std::pair<std::string, Position>>& waypoints,
                const std::vector<std::pair<std::string, std::vector<Sample>>>& tracks)
{
    std::string gpx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
    char text[200];
    for (const auto& [name, at] : waypoints) {
        std::snprintf(text, sizeof text, "<wpt lat=\"%.12f\" lon=\"%.12f\"><name>%s</name></wpt>\n", at.lat, at.lon,
                      name.c_str());
        gpx += text;
    }
    for (const auto& [name, points] : tracks) {
        gpx += "<trk><name>" + name + "</name><trkseg>\n";
        for (const Sample& p : points) {
            std::snprintf(text, sizeof text, "<trkpt lat=\"%.12f\" lon=\"%.12f\">", p.at.lat, p.at.lon);
            gpx += text;
            if (!std::isnan(p.ele)) {
                std::snprintf(text, sizeof text, "<ele>%.3f</ele>", p.ele);
                gpx += text;
            }
            gpx += "</trkpt>\n";
        }
        gpx += "</trkseg></trk>\n";
    }
    return gpx + "</gpx>\n";
}

const Position Origin{47.0, 8.0};

// 10 km north in 1 km legs, climbing 50 m on each.
std::vector<Sample> Ramp()
{
    return North(Origin, 10000.0, 1000.0, [](double s) { return 100.0 + s / 20.0; });
}

// Out 4 km north and back 100 m east (points every 250 m, climbing), and
// waypoints W0, W1, ... every spacing metres along the way out from first,
// each the given metres beside it (east when positive, west when negative).
std::string LoopWithWaypoints(const std::vector<double>& beside, double first, double spacing)
{
    std::vector<Sample> out = North(Origin, 4000.0, 250.0, [](double s) { return 400.0 + s / 40.0; });
    const Position turn = Beside(out.back().at, 100.0);
    std::vector<Sample> back = North(Beside(Origin, 100.0), 4000.0, 250.0, [](double s) { return 400.0 + s / 40.0; });
    std::reverse(back.begin(), back.end());
    back.front().at = turn;
    out.insert(out.end(), back.begin(), back.end());
    std::vector<std::array<double, 4>> lines;
    for (std::size_t k = 0; k < beside.size(); ++k)
        lines.push_back({Origin.lat, Origin.lon, 0.0, first + spacing * static_cast<double>(k)});
    const std::vector<Position> along = GeodSolve(lines);
    lines.clear();
    for (std::size_t k = 0; k < along.size(); ++k)
        lines.push_back({along[k].lat, along[k].lon, beside[k] < 0 ? 270.0 : 90.0, std::fabs(beside[k])});
    const std::vector<Position> at = GeodSolve(lines);
    std::vector<std::pair<std::string, Position>> waypoints;
    for (std::size_t k = 0; k < at.size(); ++k)
        waypoints.push_back({"W" + std::to_string(k), at[k]});
    return Gpx(waypoints, {{"Loop", out}});
}

} // namespace

class ElevationPaneTest : public uitest::ProgramRun<> {
protected:
    void Start() override
    {
        ASSERT_NO_FATAL_FAILURE(StartDocument());
        ASSERT_NO_FATAL_FAILURE(StartMainWindow(1200, 800));
        frame->GetElevationBar()->show();
        ASSERT_NE(frame->GetElevationPane(), nullptr);
    }

    void Open(const std::string& gpx) { ASSERT_NO_FATAL_FAILURE(OpenGpx(QByteArray::fromStdString(gpx))); }
    void SelectTrack(std::size_t i) { doc->SelectItem(MetaItem::OfTrack(doc->GetProject().tracks[i]), nullptr); }
    void ApplySettings(const std::function<void(AppSettings&)>& change)
    {
        AppSettings settings = doc->GetSettings();
        change(settings);
        doc->ApplySettings(settings);
    }

    CDlgElevation& Pane() { return *frame->GetElevationPane(); }
    CElevationCtrl& Chart() { return *Pane().GetChart(); }
    std::wstring Legend() const
    {
        const ChartSeries* series = frame->GetElevationPane()->GetChart()->GetData().GetSeries(0);
        return series ? series->name : std::wstring();
    }
    std::pair<double, double> XRange()
    {
        double a = 0, b = 0;
        Chart().GetXRange(a, b);
        return {a, b};
    }
    std::pair<double, double> LeftRange()
    {
        double a = 0, b = 0;
        Chart().GetLeftRange(a, b);
        return {a, b};
    }
    // The chart's pixel column of a distance.
    int ColumnOf(double metres)
    {
        const ChartAreas areas = Chart().GetAreas();
        const ChartLayout& layout = Chart().GetLayout();
        const ChartRect inner = areas.plot.Shrunk(layout.plotInsetX, layout.plotInsetY);
        const auto [low, high] = XRange();
        return inner.left + static_cast<int>(std::lround((metres - low) / (high - low) * inner.Width()));
    }
};

TEST_F(ElevationPaneTest, RampShowsItsLegendAxesAndUnits)
{
    Open(Gpx({}, {{"Ramp", Ramp()}}));
    SelectTrack(0);
    EXPECT_EQ(Chart().GetTitle(), L"Elevation");
    EXPECT_TRUE(Chart().IsPlotShown());
    EXPECT_EQ(Chart().GetLabelFlags(), 3);
    EXPECT_EQ(Legend(), L"Ramp\n10.000 km\n500 m+, 0 m-\nmax 5.0 %, min 5.0 %");
    EXPECT_NEAR(XRange().second, 10000.0, 0.01);
    EXPECT_EQ(LeftRange(), std::make_pair(100.0, 600.0));
    EXPECT_EQ(Chart().GetData().x.title, L"km");
    EXPECT_EQ(Chart().GetData().left.title, L"m");
    const ChartLayout& metric = Chart().GetLayout();
    ASSERT_FALSE(metric.xTicks.ticks.empty());
    EXPECT_EQ(metric.xTicks.ticks.back().text, L"10.0");
    EXPECT_EQ(metric.leftTicks.ticks.back().text, L"600");

    // Imperial units relabel both axes in the same rebuild.
    ApplySettings([](AppSettings& s) { s.SystemOfMeasurement = 1; });
    EXPECT_EQ(Chart().GetData().x.title, L"mi");
    EXPECT_EQ(Chart().GetData().left.title, L"ft");
    EXPECT_EQ(Legend().substr(0, 29), L"Ramp\n6.214 mi\n1640 ft+, 0 ft-");
    const ChartLayout& imperial = Chart().GetLayout();
    EXPECT_LT(imperial.xTicks.ticks.back().value, 6.3);
    EXPECT_GT(imperial.xTicks.ticks.back().value, 6.0);
    // 600 m is 1968.5 ft: the last tick lies within one step below it.
    EXPECT_LE(imperial.leftTicks.ticks.back().value, 1968.5);
    EXPECT_GT(imperial.leftTicks.ticks.back().value + imperial.leftTicks.step, 1968.5);
    ApplySettings([](AppSettings& s) { s.SystemOfMeasurement = 0; });

    // The gradient, by its Alt key while the focus is in the pane: symmetric
    // right axis with a grey line at 0.
    frame->activateWindow();
    Chart().setFocus();
    QTest::keyClick(&Chart(), Qt::Key_G, Qt::AltModifier);
    ASSERT_TRUE(Pane().GetGradientButton()->isChecked());
    EXPECT_EQ(Pane().GetGradientButton()->toolTip(), QStringLiteral("Gradient (Alt+G)"));
    EXPECT_EQ(Chart().GetLabelFlags(), 7);
    double low = 0, high = 0;
    Chart().GetRightRange(low, high);
    EXPECT_EQ(low, -high);
    EXPECT_NEAR(high, 5.0, 0.01);
    ASSERT_EQ(Chart().GetMarkers().size(), 1u);
    const ChartMarker& zero = *Chart().GetMarkers()[0];
    EXPECT_EQ(zero.kind, ChartMarkerKind::RightValue);
    EXPECT_EQ(zero.value, 0.0);
    EXPECT_EQ(zero.colour, 0x808080u);
    ASSERT_EQ(Chart().GetData().GetSeriesCount(), 2u);
    EXPECT_EQ(Chart().GetData().GetSeries(1)->name, L"Gradient [%]");

    // Ascent and smoothing add their curve and title.
    Pane().GetAscentButton()->click();
    Pane().GetSmoothButton()->click();
    EXPECT_EQ(Chart().GetTitle(), L"Elevation (smoothed)");
    ASSERT_EQ(Chart().GetData().GetSeriesCount(), 3u);
    EXPECT_EQ(Chart().GetData().GetSeries(2)->penStyle, ChartPenDot);
    EXPECT_FALSE(Pane().GetDgmButton()->isVisible());

    // For anyone who wants to look at it.
    frame->GetElevationBar()->resize(1100, 300);
    EXPECT_TRUE(kvtest::SavePicture(Pane().grab().toImage(), "ElevationPane"));
}

TEST_F(ElevationPaneTest, FlatButtonsKeepTheirAltKeys)
{
    Open(Gpx({}, {{"Ramp", Ramp()}}));
    SelectTrack(0);
    frame->activateWindow();
    std::set<QString> keys;
    for (const QShortcut* shortcut : Pane().findChildren<QShortcut*>())
        keys.insert(shortcut->key().toString(QKeySequence::PortableText));
    for (const char* key : {"Alt+S", "Alt+D", "Alt+A", "Alt+G"})
        EXPECT_EQ(keys.count(QString::fromLatin1(key)), 1u) << key;
    const struct {
        CButtonST* button;
        Qt::Key key;
        const char* tooltip;
    } cases[] = {
        {Pane().GetSmoothButton(), Qt::Key_S, "Smooth Curves (Alt+S)"},
        {Pane().GetAscentButton(), Qt::Key_A, "Accumulated Elevation Gain, Ascent (Alt+A)"},
        {Pane().GetGradientButton(), Qt::Key_G, "Gradient (Alt+G)"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.button->IsCheckBox());
        EXPECT_EQ(c.button->toolTip(), QString::fromLatin1(c.tooltip));
        Chart().setFocus();
        QTest::keyClick(&Chart(), c.key, Qt::AltModifier);
        EXPECT_TRUE(c.button->GetCheck()) << c.tooltip;
        QTest::keyClick(&Chart(), c.key, Qt::AltModifier);
        EXPECT_FALSE(c.button->GetCheck()) << c.tooltip;
    }
    EXPECT_EQ(Pane().GetDgmButton()->toolTip(), QStringLiteral("Digital Ground Model, DGM (Alt+D)"));
}

TEST_F(ElevationPaneTest, AHiddenPaneBuildsWhenShown)
{
    // Selecting a long way must not cost a profile nobody sees.
    Open(Gpx({}, {{"Ramp", Ramp()}}));
    frame->GetElevationBar()->hide();
    SelectTrack(0);
    EXPECT_EQ(Pane().GetStatistics().GetRowCount(), 0u);
    frame->GetElevationBar()->show();
    EXPECT_EQ(Pane().GetStatistics().GetRowCount(), 11u);
    EXPECT_EQ(Legend(), L"Ramp\n10.000 km\n500 m+, 0 m-\nmax 5.0 %, min 5.0 %");
    // Hints while hidden change nothing shown until then.
    frame->GetElevationBar()->hide();
    ApplySettings([](AppSettings& s) { s.SystemOfMeasurement = 1; });
    EXPECT_EQ(Chart().GetData().x.title, L"km");
    frame->GetElevationBar()->show();
    EXPECT_EQ(Chart().GetData().x.title, L"mi");
    ApplySettings([](AppSettings& s) { s.SystemOfMeasurement = 0; });
}

TEST_F(ElevationPaneTest, FlatAndMissingElevationsAndOtherSelections)
{
    Open(Gpx({{"Hut", Beside(Origin, 300.0)}},
             {{"Flat", North(Origin, 2000.0, 500.0, [](double) { return 250.0; })},
              {"Bare", North(Origin, 2000.0, 500.0, nullptr)}}));
    SelectTrack(0);
    EXPECT_EQ(LeftRange(), std::make_pair(249.0, 251.0));
    SelectTrack(1);
    EXPECT_EQ(Legend(), L"Bare\n2.000 km\nno elevation data");
    EXPECT_EQ(LeftRange(), std::make_pair(-1.0, 1.0)); // drawn at 0

    for (const MetaItem& other : {MetaItem::WaypointList(&doc->GetProject().waypoints),
                                  MetaItem::Project(&doc->GetProject())}) {
        SelectTrack(1);
        ASSERT_TRUE(Chart().IsPlotShown());
        doc->SelectItem(other, nullptr);
        EXPECT_TRUE(Pane().GetShownWay().IsNone());
        EXPECT_EQ(Chart().GetTitle(), L"");
        EXPECT_FALSE(Chart().IsPlotShown());
        EXPECT_EQ(Chart().GetLabelFlags(), 0);
        EXPECT_EQ(Chart().GetData().GetSeriesCount(), 0u);
        EXPECT_FALSE(Pane().CanPrint());
    }
}

TEST_F(ElevationPaneTest, WaypointsNearTheWayGetMarkers)
{
    // Out 4 km north, 100 m east, and back south: a waypoint 800 m east of
    // the way out is 700 m from the way back.
    struct Case {
        double at;                      // metres along the way out
        std::vector<double> positions;  // of the markers
    } cases[] = {
        {1000.0, {1000.0, 7100.0}}, // passages 6.1 km apart: both
        {2500.0, {5600.0}},         // 3.1 km apart: the nearer one
    };
    for (const Case& c : cases) {
        std::vector<Sample> out = North(Origin, 4000.0, 500.0, [](double) { return 500.0; });
        const Position turn = Beside(out.back().at, 100.0);
        std::vector<Sample> back = North(Beside(Origin, 100.0), 4000.0, 500.0, [](double) { return 500.0; });
        std::reverse(back.begin(), back.end());
        back.front().at = turn;
        out.insert(out.end(), back.begin(), back.end());
        const Position on = North(Origin, c.at, c.at, nullptr).back().at;
        Open(Gpx({{"Hut", Beside(on, 800.0)}}, {{"Loop", out}}));
        SelectTrack(0);
        const auto& markers = Chart().GetMarkers();
        ASSERT_EQ(markers.size(), c.positions.size()) << c.at;
        for (std::size_t i = 0; i < markers.size(); ++i) {
            EXPECT_NEAR(markers[i]->value, c.positions[i], 15.0) << c.at;
            EXPECT_EQ(markers[i]->kind, ChartMarkerKind::Vertical);
            EXPECT_EQ(markers[i]->text.substr(0, 5), L"Hut (");
        }
    }

    // The label names the distance from 500 m on; a hidden waypoint list or
    // the setting turned off leaves no marker.
    struct Label {
        double beside;
        std::wstring prefix;
        std::size_t length;
    } labels[] = {{600.0, L"Hut (", 0}, {400.0, L"Hut", 3}};
    for (const Label& l : labels) {
        Open(Gpx({{"Hut", Beside(North(Origin, 5000.0, 5000.0, nullptr).back().at, l.beside)}}, {{"Ramp", Ramp()}}));
        SelectTrack(0);
        ASSERT_EQ(Chart().GetMarkers().size(), 1u) << l.beside;
        const std::wstring text = Chart().GetMarkers()[0]->text;
        EXPECT_EQ(text.substr(0, l.prefix.size()), l.prefix);
        if (l.length != 0)
            EXPECT_EQ(text.size(), l.length);
        else
            EXPECT_NEAR(std::stod(text.substr(5)), l.beside, 3.0) << std::string(text.begin(), text.end());
        EXPECT_NEAR(Chart().GetMarkers()[0]->value, 5000.0, 5.0);
    }
    ASSERT_TRUE(doc->SetVisibleState(MetaItem::WaypointList(&doc->GetProject().waypoints), false));
    EXPECT_TRUE(Chart().GetMarkers().empty());
    ASSERT_TRUE(doc->SetVisibleState(MetaItem::WaypointList(&doc->GetProject().waypoints), true));
    EXPECT_EQ(Chart().GetMarkers().size(), 1u);
}

TEST_F(ElevationPaneTest, WaypointMarkersFoundOnThePanesThreadMatchThoseFoundHere)
{
    // Out 4 km north and back 100 m east, waypoints every 300 m along it on
    // either side: some near one passage, some near both, some labelled with
    // their distance, some too far for a marker.
    Open(LoopWithWaypoints({30.0, -450.0, 800.0, -1200.0, 600.0, 950.0, -520.0, 1500.0, 200.0, -990.0, 480.0, 700.0},
                           150.0, 300.0));

    QSignalSpy shown(&Pane(), &CDlgElevation::profileShown);
    const MetaItem list = MetaItem::WaypointList(&doc->GetProject().waypoints);
    // Builds the profile on the pane's thread, doing meanwhile what is given
    // while it is under way.
    const auto buildOnThePanesThread = [&](const std::function<void()>& meanwhile) {
        Pane().SetBackgroundMinimum(0);
        Pane().BuildProfile(false);
        Pane().SetBackgroundMinimum(CDlgElevation::BackgroundMinimum);
        ASSERT_TRUE(Pane().IsProfilePending());
        EXPECT_TRUE(Chart().GetMarkers().empty());
        shown.clear();
        if (meanwhile)
            meanwhile();
        ASSERT_TRUE(shown.wait(60000));
        EXPECT_TRUE(Chart().IsPlotShown());
    };

    SelectTrack(0);
    const uitest::ChartState here(Chart());
    ASSERT_GE(here.markers.size(), 10u);
    ASSERT_TRUE(std::is_sorted(here.markers.begin(), here.markers.end(),
                               [](const auto& a, const auto& b) { return a.second < b.second; }));
    ASSERT_NO_FATAL_FAILURE(buildOnThePanesThread(nullptr));
    EXPECT_TRUE(uitest::ChartState(Chart()) == here);

    // The waypoints hidden while the pane computes: no markers when the
    // profile arrives; shown again, the same markers.
    ASSERT_NO_FATAL_FAILURE(buildOnThePanesThread([&] { ASSERT_TRUE(doc->SetVisibleState(list, false)); }));
    EXPECT_TRUE(Chart().GetMarkers().empty());
    ASSERT_TRUE(doc->SetVisibleState(list, true));
    EXPECT_TRUE(uitest::ChartState(Chart()) == here);

    // Hidden when the profile was built, shown before it arrives: the markers
    // are found then.
    ASSERT_TRUE(doc->SetVisibleState(list, false));
    ASSERT_NO_FATAL_FAILURE(buildOnThePanesThread([&] { ASSERT_TRUE(doc->SetVisibleState(list, true)); }));
    EXPECT_TRUE(uitest::ChartState(Chart()) == here);
}

TEST_F(ElevationPaneTest, WaypointsShownAgainGetTheirMarkersFromThePanesThread)
{
    // Out 4 km north and back 100 m east, waypoints on either side at
    // distances that give one marker, two, a labelled one or none.
    Open(LoopWithWaypoints({30.0, -450.0, 800.0, -1200.0, 600.0, 950.0, -520.0, 1500.0}, 250.0, 450.0));
    const MetaItem list = MetaItem::WaypointList(&doc->GetProject().waypoints);
    QSignalSpy arrived(&Pane(), &CDlgElevation::markersShown);

    // With and without the gradient (whose zero line is a marker of the
    // chart too and stays): the markers found here are the reference.
    for (bool gradient : {false, true}) {
        SCOPED_TRACE(gradient);
        if (Pane().GetGradientButton()->isChecked() != gradient)
            Pane().GetGradientButton()->click();
        Pane().SetBackgroundMinimum(CDlgElevation::BackgroundMinimum);
        SelectTrack(0);
        const uitest::ChartState here(Chart());
        ASSERT_GE(here.markers.size(), 6u + (gradient ? 1u : 0u));
        EXPECT_EQ(here.markers.back().first.empty(), gradient);
        Pane().SetBackgroundMinimum(0);

        // Hidden: only the zero line, if any, stays; shown again: the search
        // runs on the pane's thread while the profile stays usable.
        ASSERT_TRUE(doc->SetVisibleState(list, false));
        EXPECT_EQ(Chart().GetMarkers().size(), gradient ? 1u : 0u);
        EXPECT_FALSE(Pane().AreMarkersPending());
        arrived.clear();
        ASSERT_TRUE(doc->SetVisibleState(list, true));
        ASSERT_TRUE(Pane().AreMarkersPending());
        EXPECT_FALSE(Pane().IsProfilePending());
        EXPECT_EQ(Chart().GetMarkers().size(), gradient ? 1u : 0u);
        ASSERT_TRUE(arrived.wait(60000));
        EXPECT_FALSE(Pane().AreMarkersPending());
        EXPECT_TRUE(uitest::ChartState(Chart()) == here);

        // Hidden again before they arrive: nothing arrives; shown twice in a
        // row: the last search alone is shown, once.
        ASSERT_TRUE(doc->SetVisibleState(list, false));
        ASSERT_TRUE(doc->SetVisibleState(list, true));
        ASSERT_TRUE(doc->SetVisibleState(list, false));
        EXPECT_FALSE(Pane().AreMarkersPending());
        arrived.clear();
        QTest::qWait(0);
        QCoreApplication::processEvents();
        EXPECT_EQ(arrived.count(), 0);
        EXPECT_EQ(Chart().GetMarkers().size(), gradient ? 1u : 0u);
        ASSERT_TRUE(doc->SetVisibleState(list, true));
        ASSERT_TRUE(doc->SetVisibleState(list, true));
        ASSERT_TRUE(arrived.wait(60000));
        QCoreApplication::processEvents();
        EXPECT_EQ(arrived.count(), 1);
        EXPECT_TRUE(uitest::ChartState(Chart()) == here);

        // A rebuild while they are looked for drops the search: the markers
        // then come with the new profile.
        ASSERT_TRUE(doc->SetVisibleState(list, false));
        ASSERT_TRUE(doc->SetVisibleState(list, true));
        Pane().BuildProfile(false);
        EXPECT_FALSE(Pane().AreMarkersPending());
        Pane().WaitForProfile();
        EXPECT_TRUE(uitest::ChartState(Chart()) == here);

        // Printing waits for them.
        ASSERT_TRUE(doc->SetVisibleState(list, false));
        ASSERT_TRUE(doc->SetVisibleState(list, true));
        QImage page(600, 300, QImage::Format_RGB32);
        {
            QPainter painter(&page);
            Pane().Print(painter, QRect(0, 0, 600, 300));
        }
        EXPECT_FALSE(Pane().AreMarkersPending());
        EXPECT_TRUE(uitest::ChartState(Chart()) == here);
    }
    Pane().SetBackgroundMinimum(CDlgElevation::BackgroundMinimum);
}

TEST_F(ElevationPaneTest, ClickOnTheCurveSelectsThePointEverywhere)
{
    Open(Gpx({}, {{"Ramp", Ramp()}}));
    SelectTrack(0);
    Chart().grab();
    const ChartAreas areas = Chart().GetAreas();
    const int middle = (areas.plot.top + areas.plot.bottom) / 2;
    QTest::mouseClick(&Chart(), Qt::LeftButton, {}, QPoint(ColumnOf(3000.0), middle));

    double x = 0;
    std::wstring text;
    ASSERT_TRUE(Chart().GetCursor(&x, &text));
    EXPECT_NEAR(x, 3000.0, 0.01);
    EXPECT_EQ(text, L"250 m \u00B7 3.000 km \u00B7 150 m+ \u00B7 5.0 %");
    EXPECT_EQ(frame->GetPtsView()->GetCurrentRow(), 3);
    double lon = 0, lat = 0;
    bool visible = false;
    frame->GetMapView()->GetMap().GetMarker(&lon, &lat, nullptr, &visible);
    const Waypoint* point = (*(*doc->GetProject().tracks[0])[0])[3];
    EXPECT_TRUE(visible);
    EXPECT_EQ(lon, point->lon);
    EXPECT_EQ(lat, point->lat);

    // The axis labels hide the cursor.
    QTest::mouseClick(&Chart(), Qt::LeftButton, {}, QPoint(areas.leftColumn.left + 2, middle));
    EXPECT_FALSE(Chart().GetCursor());
}

TEST_F(ElevationPaneTest, PointPickedElsewhereScrollsTheZoomedChart)
{
    Open(Gpx({}, {{"Ramp", Ramp()}}));
    SelectTrack(0);
    CRangeSlider& slider = *Pane().GetDistanceSlider();
    slider.SetRange(0.0, 2000.0);
    emit slider.rangeChanged(1);
    EXPECT_EQ(XRange(), std::make_pair(0.0, 2000.0));

    struct Case {
        int row;
        std::pair<double, double> range;
    } cases[] = {
        {8, {7500.0, 9500.0}}, // right of the range: a quarter from its left edge
        {2, {500.0, 2500.0}},  // left of it: a quarter from its right edge
        {1, {500.0, 2500.0}},  // inside: no scrolling
    };
    for (const Case& c : cases) {
        frame->GetPtsView()->BroadcastShowPoint(c.row);
        double x = 0;
        ASSERT_TRUE(Chart().GetCursor(&x)) << c.row;
        EXPECT_NEAR(x, c.row * 1000.0, 0.01);
        const auto [low, high] = XRange();
        EXPECT_NEAR(low, c.range.first, 0.01) << c.row;
        EXPECT_NEAR(high, c.range.second, 0.01) << c.row;
    }

    // Printing shows the whole profile and leaves the zoom as it was.
    Pane().SetPrintOptions(false, false);
    ASSERT_TRUE(Pane().CanPrint());
    QImage page(600, 300, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    Pane().Print(painter, QRect(0, 0, 600, 300));
    painter.end();
    EXPECT_NEAR(XRange().first, 500.0, 0.01);
}

TEST_F(ElevationPaneTest, ALongWayIsComputedOnThePanesThreadAndShownAsBefore)
{
    Open(Gpx({{"Hut", Beside(North(Origin, 5000.0, 5000.0, nullptr).back().at, 300.0)}},
             {{"Ramp", Ramp()}, {"Flat", North(Origin, 2000.0, 500.0, [](double) { return 250.0; })}}));
    QSignalSpy shown(&Pane(), &CDlgElevation::profileShown);
    const auto waitShown = [&] {
        ASSERT_TRUE(Pane().IsProfilePending());
        // While the statistics are under way the chart shows nothing.
        EXPECT_FALSE(Chart().IsPlotShown());
        EXPECT_EQ(Chart().GetData().GetSeriesCount(), 0u);
        shown.clear();
        ASSERT_TRUE(shown.wait(60000));
        EXPECT_FALSE(Pane().IsProfilePending());
    };

    // Every option, once computed on this thread and once on the pane's.
    SelectTrack(0);
    for (CButtonST* button : {Pane().GetGradientButton(), Pane().GetAscentButton(), Pane().GetSmoothButton()}) {
        button->click();
        const uitest::ChartState here(Chart());
        ASSERT_TRUE(here.plotShown);
        ASSERT_FALSE(here.markers.empty());
        Pane().SetBackgroundMinimum(0);
        Pane().BuildProfile(false);
        ASSERT_NO_FATAL_FAILURE(waitShown());
        EXPECT_TRUE(uitest::ChartState(Chart()) == here) << button->objectName().toStdString();
        Pane().SetBackgroundMinimum(CDlgElevation::BackgroundMinimum);
        Pane().BuildProfile(false);
    }

    // Another way selected while the first is under way: only the second is shown.
    Pane().SetBackgroundMinimum(0);
    SelectTrack(0);
    ASSERT_TRUE(Pane().IsProfilePending());
    SelectTrack(1);
    ASSERT_NO_FATAL_FAILURE(waitShown());
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(Legend().substr(0, 15), L"Flat\n2.000 km\n0");

    // Points removed while the statistics are under way: the new version is shown.
    SelectTrack(0);
    ItemPointSelections removed;
    FindOrAddSelection(removed, MetaItem::TrackSegment((*doc->GetProject().tracks[0])[0], doc->GetProject().tracks[0]))
        .insert(10);
    ASSERT_TRUE(doc->DeleteItems(removed, false));
    ASSERT_NO_FATAL_FAILURE(waitShown());
    EXPECT_EQ(Pane().GetStatistics().GetRowCount(), 10u);
    EXPECT_EQ(Legend().substr(0, 14), L"Ramp\n9.000 km\n");

    // Printing waits for the profile.
    Pane().SetBackgroundMinimum(CDlgElevation::BackgroundMinimum);
    Pane().BuildProfile(false);
    Pane().SetPrintOptions(false, false);
    QImage expected(600, 300, QImage::Format_RGB32);
    expected.fill(Qt::white);
    {
        QPainter painter(&expected);
        Pane().Print(painter, QRect(0, 0, 600, 300));
    }
    Pane().SetBackgroundMinimum(0);
    Pane().BuildProfile(false);
    ASSERT_TRUE(Pane().IsProfilePending());
    QImage page(600, 300, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        Pane().Print(painter, QRect(0, 0, 600, 300));
    }
    EXPECT_FALSE(Pane().IsProfilePending());
    EXPECT_TRUE(page == expected);
}
