// The points list of the main window: the rows of the item selected in the
// tree with exact values, units, how it follows edits and selections, the
// point it reports, and its column layout kept from one run to the next.
#include "app/doc/AppDoc.h"
#include "app/profile/Profile.h"
#include "app/qt/QtDocUi.h"
#include "geo/base/Geodesy.h"
#include "geo/model/Route.h"
#include "geo/model/Track.h"
#include "platform/qt/MessageBox.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/PtsListView.h"
#include "ui/frame/PtsView.h"
#include "ProgramRun.h"
#include "support/mapview/draw/PictureOutput.h"
#include "support/qt/ShownTip.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double Leg = 1000.0005; // metres; prints as 1.000 km

// Degrees of longitude for a distance along the equator, where the
// ellipsoid's distance is the equator radius times the angle.
std::string EastOf(double metres)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.12f", metres / 6378137.0 * GeoRadToDeg);
    return text;
}

std::string TrackPoint(double metres, const char* time, const char* ele, const char* extras)
{
    return "<trkpt lat=\"0\" lon=\"" + EastOf(metres) + "\"><ele>" + ele + "</ele><time>" + time +
           "</time><extensions>" + extras + "</extensions></trkpt>\n";
}

// Two waypoints with symbols, a route and a track of two segments: the first
// 1 km in 200 s, 1 km in 250 s, 100 s standing; the second two points 1 km
// and 400 s apart.
std::string MakeGpx()
{
    auto ext = [](const char* hr, const char* cad, const char* temp, const char* watts) {
        return std::string("<x:TrackPointExtension><x:hr>") + hr + "</x:hr><x:cad>" + cad +
               "</x:cad><x:Temperature>" + temp + "</x:Temperature></x:TrackPointExtension><p:PowerInWatts>" +
               watts + "</p:PowerInWatts>";
    };
    std::string gpx = R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1" xmlns:x="urn:x" xmlns:p="urn:p">
<wpt lat="47.5" lon="8.25"><name>Hut</name><sym>Campground</sym></wpt>
<wpt lat="47.6" lon="8.3"><name>Peak</name><sym>Flag</sym></wpt>
<rte><name>R1</name><rtept lat="47.0" lon="8.0"/><rtept lat="46.0" lon="9.0"/></rte>
<trk><name>Tour</name><trkseg>
)";
    gpx += TrackPoint(0.0, "2020-09-13T12:26:40Z", "100", ext("120", "80", "20", "200").c_str());
    gpx += TrackPoint(Leg, "2020-09-13T12:30:00Z", "110", ext("130", "85", "21.5", "250").c_str());
    gpx += TrackPoint(2 * Leg, "2020-09-13T12:34:10Z", "130", ext("135", "90", "22", "260").c_str());
    gpx += TrackPoint(2 * Leg, "2020-09-13T12:35:50Z", "120", ext("140", "0", "-40", "0").c_str());
    gpx += "</trkseg><trkseg>\n";
    gpx += TrackPoint(3 * Leg, "2020-09-13T13:00:00Z", "120", ext("100", "60", "10", "100").c_str());
    gpx += TrackPoint(4 * Leg, "2020-09-13T13:06:40Z", "125", ext("101", "61", "11", "101").c_str());
    gpx += "</trkseg></trk>\n</gpx>\n";
    return gpx;
}

// Every broadcast of the document, with its sender.
struct HintRecorder : UpdateReceiver {
    struct Entry {
        UpdateReceiver* sender;
        HintCode code;
        MetaItem item;
        int index;
    };
    std::vector<Entry> entries;
    void OnUpdate(UpdateReceiver* sender, HintCode code, CUpdateHint* hint) override
    {
        if (hint != nullptr)
            entries.push_back({sender, code, hint->item, hint->index});
        else
            entries.push_back({sender, code, MetaItem(), -1});
    }
};

class PtsViewTest : public uitest::ProgramRun<> {
protected:
    void Start() override
    {
        ASSERT_NO_FATAL_FAILURE(StartDocument(beforeStart));
        ASSERT_NO_FATAL_FAILURE(StartMainWindow(1200, 760));
    }

    void OpenGpx()
    {
        ASSERT_NO_FATAL_FAILURE(ProgramRun::OpenGpx(QByteArray::fromStdString(MakeGpx())));
        ASSERT_EQ(Project().tracks.size(), 1u);
    }
    void ApplySettings(const std::function<void(AppSettings&)>& change)
    {
        AppSettings settings = doc->GetSettings();
        change(settings);
        doc->ApplySettings(settings);
    }

    // What the Hide Track Segments switch does.
    void SetSegmentsHidden(bool hidden)
    {
        doc->GetSettingsForUpdate().ConcatTrkSeg = hidden;
        doc->UpdateAllViews(nullptr, HintCode::TrackSegmentsHidden, nullptr);
    }

    CPtsView& View() { return *frame->GetPtsView(); }
    ProjectContent& Project() { return doc->GetProject(); }
    Track* Tour() { return Project().tracks[0]; }
    MetaItem Segment(std::size_t i) { return MetaItem::TrackSegment((*Tour())[i], Tour()); }
    void Select(const MetaItem& item) { doc->SelectItem(item, nullptr); }

    // The texts of a row as the list shows them.
    std::vector<std::wstring> Row(int row)
    {
        std::vector<std::wstring> texts;
        QAbstractItemModel* model = View().GetList()->model();
        for (int column = 0; column < model->columnCount(); ++column)
            texts.push_back(model->data(model->index(row, column)).toString().toStdWString());
        return texts;
    }
    std::vector<std::wstring> Titles()
    {
        std::vector<std::wstring> titles;
        QAbstractItemModel* model = View().GetList()->model();
        for (int column = 0; column < model->columnCount(); ++column)
            titles.push_back(model->headerData(column, Qt::Horizontal).toString().toStdWString());
        return titles;
    }
    std::vector<int> Widths()
    {
        std::vector<int> widths;
        QHeaderView* header = View().GetList()->header();
        for (int i = 0; i < header->count(); ++i)
            widths.push_back(header->sectionSize(i));
        return widths;
    }
    std::vector<int> SelectedRows()
    {
        std::vector<int> rows;
        for (const QModelIndex& index : View().GetList()->selectionModel()->selectedRows())
            rows.push_back(index.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // Run on the profile of the next Start() before the document reads it.
    std::function<void(Profile&)> beforeStart;
};

TEST_F(PtsViewTest, SegmentShowsExactValuesInMetricAndImperialUnits)
{
    OpenGpx();
    Select(Segment(0));
    ASSERT_EQ(View().GetRowCount(), 4);
    EXPECT_TRUE(View().isEnabled());
    // The default columns, then the sport columns.
    View().SetupColumns({0, 5, 6, 7, 8, 9, 13, 14, 15, 16, 17, 19, 21, 25, 37, 43}, nullptr);
    EXPECT_EQ(Titles(), (std::vector<std::wstring>{
                            L"No.", L"Elevation [m]", L"Delta [km]", L"Total [km]", L"Ascent [m]", L"Descent [m]",
                            L"Elapsed", L"Heart [bpm]", L"CAD [rpm]", L"Power [W]", L"Temperature [°C]",
                            L"Cur. Speed [km/h]", L"Cur. Pace [/km]", L"Avr. Pace [/km]",
                            L"Split 100m Pace [/km]", L"Autosplit Speed [km/h]"}));
    EXPECT_EQ(Row(1), (std::vector<std::wstring>{L"1", L"110.0", L"1.000", L"1.000", L"10", L"0", L"00:03:20.0",
                                                 L"130", L"85", L"250", L"22", L"18.0", L"00:03:20.0",
                                                 L"00:03:20.0", L"00:03:20.0", L"16.0"}));
    // Standing still: speed 0, no pace; cadence and power 0 are values.
    EXPECT_EQ(Row(3), (std::vector<std::wstring>{L"3", L"120.0", L"0.000", L"2.000", L"30", L"-10", L"00:09:10.0",
                                                 L"140", L"0", L"0", L"-40", L"0.0", L"", L"00:03:45.0", L"",
                                                 L"16.0"}));

    ApplySettings([](AppSettings& s) { s.SystemOfMeasurement = 1; });
    EXPECT_EQ(Titles(), (std::vector<std::wstring>{
                            L"No.", L"Elevation [ft]", L"Delta [mi]", L"Total [mi]", L"Ascent [ft]", L"Descent [ft]",
                            L"Elapsed", L"Heart [bpm]", L"CAD [rpm]", L"Power [W]", L"Temperature [°F]",
                            L"Cur. Speed [mi/h]", L"Cur. Pace [/mi]", L"Avr. Pace [/mi]",
                            L"Split 100yd Pace [/mi]", L"Autosplit Speed [mi/h]"}));
    EXPECT_EQ(Row(3), (std::vector<std::wstring>{L"3", L"393.7", L"0.000", L"1.243", L"98", L"-33", L"00:09:10.0",
                                                 L"140", L"0", L"0", L"-40.0", L"0.0", L"", L"00:06:02.1", L"",
                                                 L"9.9"}));
}

TEST_F(PtsViewTest, WholeTrackIsListedOnlyWhileSegmentsAreHidden)
{
    OpenGpx();
    SetSegmentsHidden(false);
    Select(MetaItem::OfTrack(Tour()));
    EXPECT_TRUE(View().GetListedItem().IsNone());
    EXPECT_EQ(View().GetRowCount(), 0);
    EXPECT_FALSE(View().isEnabled());
    Select(Segment(1));
    EXPECT_EQ(View().GetRowCount(), 2);
    EXPECT_EQ(Row(1)[0], L"1");

    // Hiding the segments lists the track the tree shows, numbered per segment.
    Select(MetaItem::OfTrack(Tour()));
    SetSegmentsHidden(true);
    ASSERT_EQ(View().GetRowCount(), 6);
    EXPECT_EQ(Row(3)[0], L"3 [0,3]");
    EXPECT_EQ(Row(5)[0], L"5 [1,1]");
    EXPECT_EQ(Row(5)[6], L"4.000"); // "Total [km]" across both segments
}

TEST_F(PtsViewTest, EditsElsewhereUpdateTheList)
{
    OpenGpx();
    Select(Segment(0));
    ASSERT_EQ(View().GetRowCount(), 4);
    EXPECT_EQ(Row(3)[6], L"2.000");

    // The second point goes: the third now follows the first directly.
    ASSERT_TRUE(doc->DeleteItem(Segment(0), IndexSet{1}, false));
    ASSERT_EQ(View().GetRowCount(), 3);
    EXPECT_EQ(Row(1)[5], L"130.0");
    EXPECT_EQ(Row(1)[6], L"2.000");
    EXPECT_EQ(Row(1)[8], L"00:07:30.0");
    doc->OnEditUndo();
    ASSERT_EQ(View().GetRowCount(), 4);
    EXPECT_EQ(Row(1)[5], L"110.0");

    // A point changed in place shows its new value.
    Waypoint values;
    values.elevation = 500.0;
    ASSERT_TRUE(doc->SetItemsMulti({{Segment(0), IndexSet{0}}}, values, PointField::Elevation));
    EXPECT_EQ(Row(0)[5], L"500.0");
    EXPECT_EQ(Row(1)[7], L"0"); // the climb now starts at 500 m

    // The listed track goes: nothing is listed and the list is disabled.
    ASSERT_TRUE(doc->DeleteItem(MetaItem::TrackList(&Project().tracks), IndexSet{0}, false));
    EXPECT_TRUE(View().GetListedItem().IsNone());
    EXPECT_EQ(View().GetRowCount(), 0);
    EXPECT_FALSE(View().isEnabled());
}

// A whole segment or route overwritten elsewhere may come with new point
// objects: the rows are made anew rather than read through the old points.
TEST_F(PtsViewTest, OverwrittenWaysAreListedAnew)
{
    OpenGpx();
    Track replacement;
    auto seg = std::make_unique<TrkSeg>();
    for (double lat : {10.0, 10.5}) {
        auto point = std::make_unique<Waypoint>();
        point->lat = lat;
        point->elevation = 7.0;
        seg->Append(std::move(point));
    }
    replacement.Append(std::move(seg));

    SetSegmentsHidden(true);
    Select(MetaItem::OfTrack(Tour()));
    ASSERT_EQ(View().GetRowCount(), 6);
    ASSERT_TRUE(doc->SetItem(MetaItem::OfTrack(Tour()), 0, MetaItem::OfTrack(&replacement), 0));
    ASSERT_EQ(View().GetRowCount(), 4);
    EXPECT_EQ(Row(1)[5], L"7.0");
    EXPECT_EQ(Row(2)[5], L"120.0");

    Select(Segment(1));
    doc->OnEditUndo();
    ASSERT_EQ(View().GetRowCount(), 2);
    EXPECT_EQ(Row(0)[5], L"120.0");

    Route other;
    other.Append(std::make_unique<Waypoint>());
    Select(MetaItem::OfRoute(Project().routes[0]));
    ASSERT_EQ(View().GetRowCount(), 2);
    SmartArray<Route> routes;
    routes.Append(std::make_unique<Route>(other));
    ASSERT_TRUE(doc->SetItem(MetaItem::RouteList(&Project().routes), 0, MetaItem::RouteList(&routes), 0));
    EXPECT_EQ(View().GetRowCount(), 1);
    EXPECT_EQ(Row(0)[3], L"+0.000000");
}

TEST_F(PtsViewTest, SelectionFollowsTheTreeAndSelectedPoints)
{
    OpenGpx();
    HintRecorder recorder;
    doc->AddView(&recorder);

    // Hint 37 as the map sends it for a point of the second segment: the
    // whole track is listed (segments hidden) and the point's row selected.
    doc->SelectPoint(Segment(1), 1);
    EXPECT_TRUE(View().GetListedItem().IsEqual(MetaItem::OfTrack(Tour())));
    EXPECT_EQ(View().GetCurrentRow(), 5);
    EXPECT_EQ(SelectedRows(), std::vector<int>{5});
    // The list does not echo the point back.
    for (const HintRecorder::Entry& e : recorder.entries) {
        if (e.sender == &View() && e.code == HintCode::ShowPoint) {
            EXPECT_TRUE(e.item.IsNone());
        }
    }

    // Another item in the tree lists its points; a point outside it changes nothing.
    Select(MetaItem::WaypointList(&Project().waypoints));
    EXPECT_EQ(View().GetRowCount(), 2);
    EXPECT_EQ(View().GetCurrentRow(), -1);
    CUpdateHint elsewhere(Segment(0), 1);
    doc->UpdateAllViews(nullptr, HintCode::ShowPoint, &elsewhere);
    EXPECT_TRUE(SelectedRows().empty());
    CUpdateHint second(MetaItem::WaypointList(&Project().waypoints), 1);
    doc->UpdateAllViews(nullptr, HintCode::ShowPoint, &second);
    EXPECT_EQ(SelectedRows(), std::vector<int>{1});
    doc->RemoveView(&recorder);
}

TEST_F(PtsViewTest, FocusChangeTellsTheOtherViewsTheRowsPoint)
{
    OpenGpx();
    SetSegmentsHidden(true);
    Select(MetaItem::OfTrack(Tour()));
    ASSERT_EQ(View().GetRowCount(), 6);
    HintRecorder recorder;
    doc->AddView(&recorder);
    auto* list = View().GetList();
    list->setFocus();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(4, 1)).center());
    ASSERT_FALSE(recorder.entries.empty());
    const HintRecorder::Entry& last = recorder.entries.back();
    EXPECT_EQ(last.sender, &View());
    EXPECT_EQ(last.code, HintCode::ShowPoint);
    EXPECT_TRUE(last.item.IsEqual(Segment(1)));
    EXPECT_EQ(last.index, 0);
    EXPECT_EQ(View().GetCurrentRow(), 4);
    // The keyboard moves the focus on.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_TRUE(recorder.entries.back().item.IsEqual(Segment(1)));
    EXPECT_EQ(recorder.entries.back().index, 1);
    doc->RemoveView(&recorder);
}

TEST_F(PtsViewTest, KeysMoveThroughRowsAsInAList)
{
    OpenGpx();
    SetSegmentsHidden(true);
    Select(MetaItem::OfTrack(Tour()));
    ASSERT_EQ(View().GetRowCount(), 6);
    auto* list = View().GetList();
    // Narrow enough to scroll sideways.
    list->resize(150, list->height());
    list->setFocus();
    list->setCurrentIndex(list->model()->index(2, 0));
    QScrollBar* bar = list->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    struct Case {
        Qt::Key key;
        int row;
        int scroll; // -1 less, 0 the same, 1 more than before
    } cases[] = {
        {Qt::Key_Down, 3, 0}, {Qt::Key_End, 5, 0},  {Qt::Key_Up, 4, 0},
        {Qt::Key_Home, 0, 0}, {Qt::Key_Right, 0, 1}, {Qt::Key_Left, 0, -1},
    };
    for (const Case& c : cases) {
        const int before = bar->value();
        QTest::keyClick(list, c.key);
        EXPECT_EQ(View().GetCurrentRow(), c.row) << c.key;
        EXPECT_EQ(list->currentIndex().column(), 0) << c.key;
        EXPECT_EQ((bar->value() > before) - (bar->value() < before), c.scroll) << c.key;
        // The whole row is selected.
        EXPECT_EQ(list->selectionModel()->selectedRows().size(), 1) << c.key;
    }
}

// Listing another item drops the rows of the one before with their current
// row and selection, in the list and its row header alike, also when the
// row count stays; points deleted or restored in the listed item leave the
// rows that stay as they were.
TEST_F(PtsViewTest, ListingAnotherItemDropsTheRowStateAndEditsKeepIt)
{
    OpenGpx();
    SetSegmentsHidden(false);
    Select(Segment(0));
    auto* list = View().GetList();
    auto pick = [&](int current, const std::vector<int>& selected) {
        list->setCurrentIndex(list->model()->index(current, 0));
        View().SelectRows(selected);
        ASSERT_EQ(View().GetCurrentRow(), current);
        ASSERT_EQ(SelectedRows(), selected);
    };
    auto expectRows = [&](int rows, int current, const std::vector<int>& selected, const char* what) {
        EXPECT_EQ(View().GetRowCount(), rows) << what;
        EXPECT_EQ(list->model()->rowCount(), rows) << what;
        EXPECT_EQ(list->verticalHeader()->count(), rows) << what;
        EXPECT_EQ(View().GetCurrentRow(), current) << what;
        EXPECT_EQ(list->currentIndex().isValid() ? list->currentIndex().row() : -1, current) << what;
        EXPECT_EQ(SelectedRows(), selected) << what;
    };

    struct Case {
        MetaItem item;
        int rows;
        const char* what;
    } cases[] = {
        {Segment(1), 2, "fewer rows"},
        {MetaItem::WaypointList(&Project().waypoints), 2, "as many rows"},
        {Segment(0), 4, "more rows"},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(pick(1, {0, 1}));
        Select(c.item);
        expectRows(c.rows, -1, {}, c.what);
    }

    // The last point goes and comes back: the rows before it keep their state.
    ASSERT_NO_FATAL_FAILURE(pick(1, {0, 1}));
    ASSERT_TRUE(doc->DeleteItem(Segment(0), IndexSet{3}, false));
    expectRows(3, 1, {0, 1}, "deleted");
    doc->OnEditUndo();
    expectRows(4, 1, {0, 1}, "restored");
}

TEST_F(PtsViewTest, WaypointListShowsSymbolsAndNoWayStatistics)
{
    OpenGpx();
    Select(MetaItem::WaypointList(&Project().waypoints));
    ASSERT_EQ(View().GetRowCount(), 2);
    EXPECT_TRUE(View().AreSymbolsShown());
    QAbstractItemModel* model = View().GetList()->model();
    EXPECT_FALSE(model->data(model->index(0, 0), Qt::DecorationRole).isNull());
    EXPECT_EQ(Row(0), (std::vector<std::wstring>{L"0", L"Hut", L"", L"+47.500000", L"+8.250000", L"", L"", L"",
                                                 L""}));
    // The map drawing switch takes the symbols away at once.
    ApplySettings([](AppSettings& s) { s.SymbolsShow = false; });
    EXPECT_FALSE(View().AreSymbolsShown());
    EXPECT_TRUE(model->data(model->index(0, 0), Qt::DecorationRole).isNull());
    ApplySettings([](AppSettings& s) { s.SymbolsShow = true; });
    EXPECT_TRUE(View().AreSymbolsShown());
    Select(Segment(0));
    EXPECT_FALSE(View().AreSymbolsShown());
    EXPECT_TRUE(model->data(model->index(0, 0), Qt::DecorationRole).isNull());

    // Picture for a look at the layout.
    Select(MetaItem::WaypointList(&Project().waypoints));
    EXPECT_TRUE(kvtest::SavePicture(View().grab().toImage(), "ptsview-waypoints"));
    Select(Segment(0));
    View().SetupColumns({0, 5, 6, 7, 8, 13, 14, 17, 19, 21}, nullptr);
    EXPECT_TRUE(kvtest::SavePicture(View().grab().toImage(), "ptsview-track"));
}

TEST_F(PtsViewTest, NarrowCellsShowTooltipsAndDividerDoubleClickFitsTheColumn)
{
    OpenGpx();
    Select(MetaItem::WaypointList(&Project().waypoints));
    auto* list = View().GetList();
    QHeaderView* header = list->header();
    auto tipAt = [list](int row, int column) {
        QToolTip::hideText();
        EXPECT_TRUE(QTest::qWaitFor([]() { return !QToolTip::isVisible(); }, 5000));
        const QPoint at = list->visualRect(list->model()->index(row, column)).center();
        QHelpEvent event(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    header->resizeSection(1, 200);
    EXPECT_EQ(tipAt(1, 1), QString()) << "the name fits";
    header->resizeSection(1, 12);
    EXPECT_EQ(tipAt(1, 1), QStringLiteral("Peak"));
    EXPECT_EQ(tipAt(1, 2), QString()) << "an empty comment has no tooltip";

    emit header->sectionHandleDoubleClicked(1);
    const QFontMetrics metrics(list->font());
    EXPECT_GE(header->sectionSize(1), metrics.horizontalAdvance(QStringLiteral("Peak")) + 12);
    EXPECT_GE(header->sectionSize(1), QFontMetrics(header->font()).horizontalAdvance(QStringLiteral("Name")) + 12);
    EXPECT_EQ(tipAt(1, 1), QString());
}

// A name from the file that reads as HTML naming a picture that is really
// there shows in the cell's tooltip as its characters; the picture is not
// loaded.
TEST_F(PtsViewTest, TooltipShowsANameThatLooksLikeHtmlAsItsCharacters)
{
    QImage dot(4, 4, QImage::Format_RGB32);
    dot.fill(Qt::red);
    const QString picture = dir.path() + QStringLiteral("/dot.png");
    ASSERT_TRUE(dot.save(picture));
    const QString name = QStringLiteral("<img src=\"%1\">").arg(picture);
    std::string gpx = MakeGpx();
    const std::string peak = "<name>Peak</name>";
    gpx.replace(gpx.find(peak), peak.size(), "<name>" + name.toHtmlEscaped().toStdString() + "</name>");
    ASSERT_NO_FATAL_FAILURE(ProgramRun::OpenGpx(QByteArray::fromStdString(gpx)));
    Select(MetaItem::WaypointList(&Project().waypoints));
    auto* list = View().GetList();
    list->header()->resizeSection(1, 12);

    QToolTip::hideText();
    EXPECT_TRUE(QTest::qWaitFor([]() { return !QToolTip::isVisible(); }, 5000));
    const QPoint at = list->visualRect(list->model()->index(1, 1)).center();
    QHelpEvent event(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &event);
    const ShownTip tip = CurrentTip();
    ASSERT_TRUE(tip.visible);
    EXPECT_EQ(tip.text.toStdString(), name.toStdString());
    EXPECT_FALSE(tip.hasImage);
    QToolTip::hideText();
}

TEST_F(PtsViewTest, ColumnLayoutSurvivesARestart)
{
    const std::vector<int> fields{0, 1, 7, 21, 45};
    View().SetupColumns(fields, nullptr);
    View().GetList()->header()->resizeSection(0, 40);
    View().GetList()->header()->resizeSection(3, 123);
    const std::vector<int> widths = Widths();
    Stop();
    Start();
    EXPECT_EQ(View().GetColumnFields(), fields);
    EXPECT_EQ(Widths(), widths);
    EXPECT_EQ(Titles().back(), L"Autosplit Pace [/km]");

    // Names written by hand in another case are taken as well.
    Stop();
    beforeStart = [](Profile& p) {
        ProfileWriteString(p, CPtsView::Section, L"HeaderLen", L"2");
        ProfileWriteString(p, CPtsView::Section, L"HeaderPos", L"50,60");
        ProfileWriteString(p, CPtsView::Section, L"HeaderStr", L"dist_total,Elev");
    };
    Start();
    beforeStart = nullptr;
    EXPECT_EQ(View().GetColumnFields(), (std::vector<int>{7, 5}));
    EXPECT_EQ(Widths(), (std::vector<int>{50, 60}));
}

TEST_F(PtsViewTest, DamagedLayoutFallsBackToTheDefaultColumns)
{
    struct Damage {
        const wchar_t* len;
        const wchar_t* pos;
        const wchar_t* str;
    };
    const Damage cases[] = {
        {L"47", L"1,2", L"NO,NAME"},              // too many columns
        {L"2", L"50,60", L"NO,BOGUS"},            // a name outside the table
        {L"3", L"50,60", L"NO,NAME,LAT"},         // too few widths
        {L"2", L"50,60", L""},                    // names missing
        {L"-1", L"", L""},                        // a negative count
    };
    const std::vector<int> defaults{0, 1, 2, 3, 4, 5, 7, 8, 13};
    for (const Damage& damage : cases) {
        Stop();
        beforeStart = [&damage](Profile& p) {
            ProfileWriteString(p, CPtsView::Section, L"HeaderLen", damage.len);
            ProfileWriteString(p, CPtsView::Section, L"HeaderPos", damage.pos);
            ProfileWriteString(p, CPtsView::Section, L"HeaderStr", damage.str);
        };
        Start();
        EXPECT_EQ(View().GetColumnFields(), defaults) << damage.len << " " << damage.str;
        EXPECT_EQ(Widths(), std::vector<int>(9, 100)) << damage.len << " " << damage.str;
    }
    beforeStart = nullptr;
}

} // namespace

// A file read again while its waypoints are listed: the list shows the points
// read now, never the kept rows of the points that went with the old project
// (whose list object the new one takes over).
TEST_F(PtsViewTest, ReloadedFileListsTheWaypointsReadNow)
{
    OpenGpx();
    Select(MetaItem::WaypointList(&Project().waypoints));
    ASSERT_EQ(View().GetRowCount(), 2);
    ASSERT_EQ(Row(1)[1], L"Peak");

    // The file changes on disk and is read again, as File/Reload does it.
    ASSERT_FALSE(WriteFile(QStringLiteral("tour.gpx"), R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">
<wpt lat="46.1" lon="7.1"><name>Lake</name></wpt>
<wpt lat="46.2" lon="7.2"><name>Pass</name></wpt>
<wpt lat="46.3" lon="7.3"><name>Ridge</name></wpt>
</gpx>
)").isEmpty());
    doc->OnFileReload();
    ASSERT_EQ(Project().waypoints.size(), 3u);
    ASSERT_TRUE(View().GetListedItem().IsEqual(MetaItem::WaypointList(&Project().waypoints)));
    ASSERT_EQ(View().GetRowCount(), 3);
    const WayStatistics& rows = View().GetCells().GetStatistics();
    ASSERT_EQ(rows.GetRowCount(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(rows.GetRows()[i].point, Project().waypoints[i]) << i;
    EXPECT_EQ(Row(0)[1], L"Lake");
    EXPECT_EQ(Row(2)[1], L"Ridge");
}

// Going back to a way lists the values computed before, unless the way was
// edited meanwhile.
TEST_F(PtsViewTest, AWayListedAgainKeepsItsValuesUntilItIsEdited)
{
    OpenGpx();
    auto distanceKnown = [this] { return View().GetCells().GetStatistics().IsComputed(WayQuantity::Distance); };
    Select(Segment(0));
    EXPECT_EQ(Row(3)[6], L"2.000");
    ASSERT_TRUE(distanceKnown());

    Select(MetaItem::Project(&Project())); // nothing listed
    Select(Segment(1));
    EXPECT_FALSE(distanceKnown());
    EXPECT_EQ(Row(1)[6], L"1.000");
    Select(Segment(0));
    EXPECT_TRUE(distanceKnown());
    ASSERT_EQ(View().GetRowCount(), 4);
    EXPECT_EQ(Row(3)[6], L"2.000");
    Select(Segment(1));
    EXPECT_TRUE(distanceKnown());

    // The first segment loses its second point while the other one is listed.
    ASSERT_TRUE(doc->DeleteItem(Segment(0), IndexSet{1}, false));
    Select(Segment(0));
    EXPECT_FALSE(distanceKnown());
    ASSERT_EQ(View().GetRowCount(), 3);
    EXPECT_EQ(Row(1)[6], L"2.000");
    EXPECT_EQ(Row(2)[6], L"2.000");
}
