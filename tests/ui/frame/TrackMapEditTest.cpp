// Editing a track on the map with the mouse, through the document's map view
// on a linear map (1000 pixels a degree, x = 100 + 1000 lon, y = 250 - 1000
// lat): each change is one document command that one Undo takes back.
#include "app/commands/CommandIds.h"
#include "app/doc/AppDoc.h"
#include "mapview/draw/MapTrackItem.h"
#include "mapview/draw/MapWayStencil.h"
#include "ui/frame/RouteMapView.h"
#include "ProgramRun.h"
#include "support/mapview/draw/LinearMapServer.h"
#include "support/mapview/draw/VectorRouteOffer.h"

#include "app/core/Cmd.h"
#include "geo/calc/Units.h"
#include "geo/model/Track.h"

#include <QMouseEvent>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <future>
#include <string>
#include <vector>

namespace {


// The lengths (m) of the geodesics between consecutive positions
// (longitude, latitude), summed, as GeographicLib's GeodSolve measures them.
double GeodSolveLength(const std::vector<std::pair<double, double>>& positions)
{
    // Positions hold the longitude first, while GeodSolve reads latitude before longitude, so each
    // input line takes .second before .first. Each line is one leg, from position i - 1 to
    // position i: nine positions make eight lines.
    std::string input;
    char text[160];
    for (std::size_t i = 1; i < positions.size(); ++i) {
        std::snprintf(text, sizeof text, "%.12f %.12f %.12f %.12f\n", positions[i - 1].second,
                      positions[i - 1].first, positions[i].second, positions[i].first);
        input += text;
    }
    // With -i GeodSolve solves the inverse problem: two positions in, the azimuths at both ends
    // and the distance in metres out. The distance is therefore the third field of a row; -p 9
    // asks for far more digits than the millimetre the caller compares to.
    QProcess process;
    process.start(QStringLiteral("GeodSolve"), {QStringLiteral("-i"), QStringLiteral("-p"), QStringLiteral("9")});
    EXPECT_TRUE(process.waitForStarted(-1));
    process.write(input.c_str());
    // GeodSolve reads until its input ends. Without closing the channel it would go on waiting for
    // lines, and the wait below, which has no time limit, would not return.
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(-1));
    double sum = 0.0;
    std::size_t rows = 0;
    for (const QByteArray& row : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = row.simplified().split(' ');
        // The output ends with a line break, so the split yields an empty last piece; asking for
        // three fields skips it.
        if (fields.size() >= 3) {
            sum += fields[2].toDouble();
            ++rows;
        }
    }
    // n positions have n - 1 legs. A row that is missing or has too few fields shows up here
    // instead of quietly shortening the sum.
    EXPECT_EQ(rows + 1, positions.size());
    return sum;
}

// A track "T" of segments of points 0.05 degrees (50 pixels) apart along the
// equator, one segment after the other with a gap of 0.1 degrees; the points
// are named "<segment>.<index>" and carry an elevation.
QByteArray TrackGpx(const std::vector<int>& segments, const char* name = "T", double startLongitude = 0.0,
                    double latitude = 0.0)
{
    // The longitude runs on across the segments. For {5, 5} the first segment takes 0.00 to 0.20
    // and the second starts at 0.30: 0.05 is added after the last point and another 0.05 after the
    // segment. Elevations restart at 100 in each segment, so names, not elevations, tell points of
    // different segments apart.
    QByteArray gpx = "<trk><name>";
    gpx += name;
    gpx += "</name>\n";
    double longitude = startLongitude;
    for (std::size_t s = 0; s < segments.size(); ++s) {
        gpx += "<trkseg>\n";
        for (int i = 0; i < segments[s]; ++i) {
            // Six decimals drop the rounding error that repeated adding of 0.05 builds up, so the
            // points read back stand on whole pixels of the linear map.
            gpx += QByteArray("<trkpt lat=\"") + QByteArray::number(latitude, 'f', 6) + "\" lon=\"" +
                   QByteArray::number(longitude, 'f', 6) + "\"><ele>" + QByteArray::number(100 + i) +
                   "</ele><name>" + QByteArray::number(static_cast<int>(s)) + "." + QByteArray::number(i) +
                   "</name></trkpt>\n";
            longitude += 0.05;
        }
        longitude += 0.05;
        gpx += "</trkseg>\n";
    }
    gpx += "</trk>\n";
    return gpx;
}

QByteArray Gpx(const QByteArray& tracks)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">
)" + tracks + "</gpx>\n";
}

// Longitudes of every point, segment by segment.
using Shape = std::vector<std::vector<double>>;

// Runs a map view of its own on a started document, with a linear map server whose routes come
// from a script. Tests fill legs or replace the script first, then send mouse events to the canvas
// and compare the stored track, the captions and the undo list. PixelOf and PositionOf rely on the
// numbers given to SetLinear, so the three belong together.
class TrackEdit : public uitest::ProgramRun<> {
protected:
    void Start() override
    {
        ASSERT_NO_FATAL_FAILURE(StartDocument());
        doc->GetSettingsForUpdate().Method = 0;
        view = std::make_unique<CRouteMapView>(*doc, *profile);
        doc->OnNewDocument();
        view->resize(1000, 500);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->ChooseMapServer(&server, false);
        server.SetLinear(100.0, 250.0, 1000.0, -1000.0);
        // The script is called from the leg router's worker, not from the test's thread. It reads
        // legs through this, so a test sets legs before the Ctrl move that starts a search and
        // does not change them while one is running.
        server.routeScript = [this](const double from[2], const double to[2], RouteContinueCallback, void*) {
            return Route(from, to);
        };
    }
    void Stop() override
    {
        // The view was built on the document and the profile, so it goes before the base class
        // ends the run.
        view.reset();
        ProgramRun::Stop();
    }

    void Open(const QByteArray& gpx)
    {
        ASSERT_NO_FATAL_FAILURE(OpenGpx(gpx));
        // The mapping is set again after the file has been opened, so that the pixels computed by
        // PixelOf hold whatever the opening did to the visible part of the map.
        server.SetLinear(100.0, 250.0, 1000.0, -1000.0);
        ASSERT_FALSE(doc->GetProject().tracks.empty());
        // A plain pointer into the project, which owns the track. Most helpers work on it, so a
        // test that splits, links or branches reads the project's tracks instead of relying on it.
        track = doc->GetProject().tracks[0];
        SelectTrack(track);
    }

    void SelectTrack(Track* t)
    {
        // The canvas can only toggle here, so an item that is already selected is left alone;
        // toggling it would deselect it.
        CMapTrackItem* item = Item(t);
        ASSERT_NE(item, nullptr);
        if (!item->IsSelected())
            Map().ToggleItemSelection(item);
        ASSERT_TRUE(item->IsSelected());
    }

    CMapTrackItem* Item(Track* t = nullptr)
    {
        // Null when the map has no item for the track or the item is of another type. Tests look
        // the item up again after the document has changed rather than keep an older pointer.
        return dynamic_cast<CMapTrackItem*>(view->FindMapItem(MetaItem::OfTrack(t != nullptr ? t : track)));
    }

    CRouteMapCanvas& Map() { return view->GetMap(); }

    static QPoint PixelOf(double longitude, double latitude = 0.0)
    {
        // Longitude 0.2 on the equator gives pixel (300, 250); latitude 0.04 gives y = 210, since
        // y grows downwards. One pixel is 0.001 degrees, so points at multiples of 0.05 fall on
        // whole pixels and the rounding loses nothing.
        return QPoint(static_cast<int>(std::lround(100.0 + 1000.0 * longitude)),
                      static_cast<int>(std::lround(250.0 - 1000.0 * latitude)));
    }
    QPoint PixelOfPoint(std::size_t segment, std::size_t index)
    {
        // Reads the position as it is now. After an edit the same indices may mean another point
        // or another place, so pixels are computed afresh where a test goes on from a changed
        // track.
        const Waypoint* p = (*(*track)[segment])[index];
        return PixelOf(p->lon, p->lat);
    }
    static std::pair<double, double> PositionOf(QPoint pixel)
    {
        // The inverse of PixelOf, returned as longitude and latitude: pixel (310, 190) is (0.21,
        // 0.06). Tests compare a dropped point with it to 1e-9 degrees, that is, with the exact
        // pixel of the release.
        return {(pixel.x() - 100.0) / 1000.0, (250.0 - pixel.y()) / 1000.0};
    }

    // A mouse move with the left button held and the modifiers.
    void MoveHeld(QPoint to, Qt::KeyboardModifiers modifiers)
    {
        // QTest::mouseMove takes no keyboard modifiers, so the event is made by hand. As usual for
        // a move, the button that caused it is none and the held button stands in the buttons
        // argument.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(Map().mapToGlobal(to)), Qt::NoButton,
                         Qt::LeftButton, modifiers);
        QApplication::sendEvent(&Map(), &move);
    }

    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Sends the press, two moves and the release with the same modifiers. Tests that press or
        // let go of Ctrl on the way, or look at the state before the release, send the single
        // events themselves.
        QTest::mousePress(&Map(), Qt::LeftButton, modifiers, from);
        MoveHeld((from + to) / 2, modifiers);
        MoveHeld(to, modifiers);
        if (CMapTrackItem* item = Item())
            item->GetLegRouter().WaitForWorker();
        QTest::mouseRelease(&Map(), Qt::LeftButton, modifiers, to);
    }

    // A routed leg from `from` to `to` through the scripted middle positions
    // of the leg whose ends match; a straight leg otherwise.
    RouteResult Route(const double from[2], const double to[2])
    {
        // The router passes positions as latitude, longitude and the offer takes its entries in
        // that order too, while ScriptedLeg holds longitude first. Hence the crossed comparison
        // below and the swap when the middle positions are added.
        std::vector<std::pair<double, double>> entries{{from[0], from[1]}};
        for (const auto& leg : legs) {
            // A scripted leg is recognised by its start alone, to 1e-9 degrees. A leg scripted
            // from the drop position therefore matches once the cursor is there and not at the
            // stops before it; a leg without a match gets just its two ends.
            if (std::fabs(leg.from.first - from[1]) < 1e-9 && std::fabs(leg.from.second - from[0]) < 1e-9) {
                for (const auto& [lon, lat] : leg.middle)
                    entries.emplace_back(lat, lon);
            }
        }
        entries.emplace_back(to[0], to[1]);
        return RouteResult(std::make_unique<VectorOffer>(std::move(entries)));
    }

    Shape ShapeOf(const Track& t) const
    {
        // Each segment has its own inner list, so a track whose segments were joined differs from
        // the original even when the points are the same: {5, 5} is not {10}.
        Shape shape;
        for (const TrkSeg* segment : t) {
            shape.emplace_back();
            for (const Waypoint* p : *segment)
                shape.back().push_back(p->lon);
        }
        return shape;
    }

    // One undo step of the name, and Undo restores the shape.
    void ExpectOneStepUndoneTo(const wchar_t* name, const Shape& before)
    {
        // The list must hold this one name and nothing else, so the undo list has to be empty
        // before the edit. The undo here empties it again, which lets a table of cases run on one
        // opened file, each starting from the original track.
        EXPECT_EQ(UndoNames(), std::vector<std::wstring>{name});
        doc->OnEditUndo();
        EXPECT_TRUE(UndoNames().empty());
        ASSERT_FALSE(doc->GetProject().tracks.empty());
        EXPECT_EQ(ShapeOf(*doc->GetProject().tracks[0]), before);
    }

    // Legs routed as scripted while roads is true, none found otherwise.
    void RouteWhile(const bool& roads)
    {
        // The flag is taken by reference, so a test can switch the roads on and off without
        // setting a new script. It must outlive the searches, and is switched after the worker has
        // been waited for.
        server.routeScript = [this, &roads](const double from[2], const double to[2], RouteContinueCallback, void*) {
            return roads ? Route(from, to) : RouteResult(RouteStatus::NoPath);
        };
    }

    // The text of the way-length pane.
    std::wstring WayLengthPane()
    {
        std::wstring text;
        EXPECT_TRUE(view->GetPaneText(PaneId::WayLength, &text));
        return text;
    }

    // The pane's text ends saying that no road route was found.
    static bool SaysNoRoadRoute(const std::wstring& text)
    {
        // The note has to follow something: the text must be longer than the note, so a pane
        // showing the note by itself does not count. Checking the length first also keeps the
        // unsigned subtraction from wrapping for a short text.
        const std::wstring note = std::wstring(L" - ") + CMapWayStencil::NoRoadRouteText;
        return text.size() > note.size() && text.compare(text.size() - note.size(), note.size(), note) == 0;
    }

    // The middle positions are listed in the direction of travel and do not include the leg's
    // ends, which Route adds itself.
    struct ScriptedLeg {
        std::pair<double, double> from; // longitude, latitude
        std::vector<std::pair<double, double>> middle;
    };
    std::vector<ScriptedLeg> legs;

    // Members are destroyed in reverse order, so the view goes before the server it draws from,
    // and the server before the legs its script reads.
    LinearMapServer server;
    std::unique_ptr<CRouteMapView> view;
    Track* track = nullptr;
};

// A drag replaces what lies between the nearest clicked points on either side, its anchors. Where
// a side has no clicked point, or the dragged point was clicked itself, the dragged point is its
// own anchor there and nothing more is lost on that side.
TEST_F(TrackEdit, DraggingAPointReplacesThePointsBetweenItsAnchorsByOnePoint)
{
    struct Case {
        const char* what;
        std::vector<std::size_t> clicked; // points clicked first (segment 0)
        std::size_t dragged;
        std::size_t pointsLeft;
        std::size_t movedIndex;            // where the moved point stands afterwards
        std::vector<std::size_t> ringsOn;  // the selected points afterwards
        const wchar_t* names;              // of the points afterwards
        const wchar_t* undoName;
    };
    // With 2 and 7 clicked and 4 dragged, the four points 3 to 6 give way to one: 10 - 4 + 1 = 7
    // points, the moved one at index 3 and the old point 7 at index 4. With 4 and 7 clicked,
    // points 4 to 6 go: 8 points, with rings on 4 and 5.
    const Case cases[] = {
        {"no selected points: the point alone", {}, 4, 10, 4, {}, L"0.0 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 ",
         L"Change Trackpoint"},
        {"points 2 and 7 clicked: 3 to 6 replaced", {2, 7}, 4, 7, 3, {2, 4}, L"0.0 0.1 0.2 0.4 0.7 0.8 0.9 ",
         L"Change Trackpoints"},
        {"the dragged point clicked itself: it is its own previous anchor", {4, 7}, 4, 8, 4, {4, 5},
         L"0.0 0.1 0.2 0.3 0.4 0.7 0.8 0.9 ", L"Change Trackpoints"},
        {"the first point: its own previous anchor", {}, 0, 10, 0, {}, L"0.0 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 ",
         L"Change Trackpoint"},
        {"the last point, point 7 clicked", {7}, 9, 9, 8, {7}, L"0.0 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.9 ",
         L"Change Trackpoints"},
    };
    ASSERT_NO_FATAL_FAILURE(Open(Gpx(TrackGpx({10}))));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMapTrackItem* item = Item();
        ASSERT_NE(item, nullptr);
        for (std::size_t i : c.clicked)
            QTest::mouseClick(&Map(), Qt::LeftButton, Qt::NoModifier, PixelOfPoint(0, i));
        ASSERT_EQ(item->GetSelectedPoints().size(), c.clicked.size());
        const Shape before = ShapeOf(*track);
        // A copy, taken before the drag, because the stored point may be changed or replaced by
        // it.
        const Waypoint original = *(*(*track)[0])[c.dragged];
        // 20 pixels right and 40 up: point 4 goes from (0.20, 0) to (0.22, 0.04).
        const QPoint to = PixelOfPoint(0, c.dragged) + QPoint(20, -40);
        Drag(PixelOfPoint(0, c.dragged), to);

        ASSERT_EQ(track->size(), 1u);
        const TrkSeg& segment = *(*track)[0];
        ASSERT_EQ(segment.size(), c.pointsLeft);
        std::wstring names;
        for (const Waypoint* p : segment)
            names += p->name.Str() + L" ";
        EXPECT_EQ(names, c.names);
        const Waypoint& moved = *segment[c.movedIndex];
        const auto [lon, lat] = PositionOf(to);
        EXPECT_NEAR(moved.lon, lon, 1e-9);
        EXPECT_NEAR(moved.lat, lat, 1e-9);
        // A point dragged straight keeps its other fields.
        EXPECT_EQ(moved.name, original.name);
        EXPECT_EQ(moved.elevation, original.elevation);
        // The anchors keep their rings on the same points.
        item = Item();
        ASSERT_NE(item, nullptr);
        ASSERT_EQ(item->GetSelectedPoints().size(), c.ringsOn.size());
        for (std::size_t k = 0; k < c.ringsOn.size(); ++k) {
            // A ring names its point by segment, index and pointer. The three must agree after the
            // edit, since anchors behind the moved point slide forward: the ring of point 7
            // becomes index 4 in the second case.
            const TrackPointHit& ring = item->GetSelectedPoints()[k];
            EXPECT_EQ(ring.segment, 0u);
            EXPECT_EQ(ring.index, c.ringsOn[k]);
            EXPECT_EQ(ring.point, segment[c.ringsOn[k]]);
        }
        EXPECT_EQ(item->GetEditState(), 0);
        ExpectOneStepUndoneTo(c.undoName, before);
        // Clear the clicked points for the next case.
        Map().ClearSelection();
        // Clearing the map's selection deselects the track as well, so it is selected again before
        // the next case clicks on its points.
        SelectTrack(track);
    }
}

// Anchors are points 2 and 7. With Ctrl held, the piece between them runs from a0 (0.10, 0) over
// a1 to the cursor a2 (0.21, 0.06), then over b1 to b2 (0.35, 0). The length shown during the drag
// is compared with an independent geodesic calculation, the track after the release with the
// scripted positions.
TEST_F(TrackEdit, CtrlDragCommitsTheRoutedLegsAndTheCaptionMeasuresAlongThem)
{
    ASSERT_NO_FATAL_FAILURE(Open(Gpx(TrackGpx({10}))));
    if (std::system("GeodSolve --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "GeodSolve is not installed (apt-get install geographiclib-tools)";
    CMapTrackItem* item = Item();
    ASSERT_NE(item, nullptr);
    for (std::size_t i : {2, 7})
        QTest::mouseClick(&Map(), Qt::LeftButton, Qt::NoModifier, PixelOfPoint(0, i));
    const Shape before = ShapeOf(*track);
    const QPoint to = PixelOfPoint(0, 4) + QPoint(10, -60);
    const auto a0 = std::make_pair((*(*track)[0])[2]->lon, 0.0);
    const auto a2 = PositionOf(to);
    const auto b2 = std::make_pair((*(*track)[0])[7]->lon, 0.0);
    const auto a1 = std::make_pair(0.13, 0.03);
    const auto b1 = std::make_pair(0.27, 0.045);
    // The second leg starts at the final cursor position, so it is found at the second move; at
    // the first one the leg from the cursor is straight.
    legs = {{a0, {a1}}, {a2, {b1}}};

    // The events are sent one by one rather than through Drag, because the measuring has to happen
    // after the routing and before the release.
    QTest::mousePress(&Map(), Qt::LeftButton, Qt::NoModifier, PixelOfPoint(0, 4));
    MoveHeld(PixelOfPoint(0, 4) + QPoint(5, -30), Qt::ControlModifier);
    MoveHeld(to, Qt::ControlModifier);
    item->GetLegRouter().WaitForWorker();
    ASSERT_EQ(item->GetLegRouter().GetState(), LegRouter::Done);

    // Meanwhile the track is measured as it will be: points 0-2, a1, a2, b1, 7-9.
    std::vector<std::pair<double, double>> along;
    for (std::size_t i = 0; i <= 2; ++i)
        along.emplace_back((*(*track)[0])[i]->lon, 0.0);
    // Nine positions: points 0, 1 and 2, the three new ones, then points 7, 8 and 9. b2 is point
    // 7, which is why the next loop starts at 8.
    along.insert(along.end(), {a1, a2, b1, b2});
    for (std::size_t i = 8; i <= 9; ++i)
        along.emplace_back((*(*track)[0])[i]->lon, 0.0);
    const double expected = GeodSolveLength(along);
    const TrackMeasure measure = item->MeasureWay(0);
    EXPECT_EQ(measure.points, 9u);
    // Both lengths are in metres, so they agree to a millimetre.
    EXPECT_NEAR(measure.length, expected, 1e-3);
    std::wstring caption;
    ASSERT_TRUE(item->GetCaption(&caption));
    EXPECT_EQ(caption, UnitSystem(doc->GetSystemOfMeasurement()).FormatDistance(measure.length, 3) + L" (9)");
    // The nine points counted above are those of the preview; the stored track still has its ten
    // until the button is released.
    EXPECT_EQ(track->CountPoints(), 10u); // nothing changes during the drag

    QTest::mouseRelease(&Map(), Qt::LeftButton, Qt::ControlModifier, to);
    const TrkSeg& segment = *(*track)[0];
    ASSERT_EQ(segment.size(), 9u);
    // Points 3 to 6 were replaced by three, which stand at indices 3 to 5 between the anchors; the
    // old point 7 follows at index 6. None of the three has a name, not even the dragged one,
    // unlike after a straight drag.
    const std::pair<double, double> committed[] = {a1, a2, b1};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(segment[3 + k]->lon, committed[k].first, 1e-9) << k;
        EXPECT_NEAR(segment[3 + k]->lat, committed[k].second, 1e-9) << k;
        EXPECT_TRUE(segment[3 + k]->name.empty()) << k;
    }
    EXPECT_EQ(segment[2]->name, L"0.2");
    EXPECT_EQ(segment[6]->name, L"0.7");
    // The caption now measures the stored track: the same length.
    ASSERT_TRUE(Item()->GetCaption(&caption));
    // Built from the length measured during the drag, so the figure must not jump when the preview
    // becomes the stored track.
    EXPECT_EQ(caption, UnitSystem(doc->GetSystemOfMeasurement()).FormatDistance(measure.length, 3) + L" (9)");
    ExpectOneStepUndoneTo(L"Change Trackpoints", before);
}

// Point 4 is dragged with its neighbours 3 and 5 in place. The scripted leg from point 3 has one
// middle position, which makes 11 points of 10 while Ctrl is held.
TEST_F(TrackEdit, ReleasingCtrlStraightensTheLegsAgain)
{
    ASSERT_NO_FATAL_FAILURE(Open(Gpx(TrackGpx({10}))));
    const QPoint to = PixelOfPoint(0, 4) + QPoint(10, -60);
    legs = {{{(*(*track)[0])[3]->lon, 0.0}, {{0.16, 0.02}}}};
    QTest::mousePress(&Map(), Qt::LeftButton, Qt::NoModifier, PixelOfPoint(0, 4));
    MoveHeld(PixelOfPoint(0, 4) + QPoint(5, -30), Qt::ControlModifier);
    MoveHeld(to, Qt::ControlModifier);
    Item()->GetLegRouter().WaitForWorker();
    EXPECT_EQ(Item()->MeasureWay(0).points, 11u); // the routed leg's middle point
    // The same position again, without Ctrl: the change of the modifier alone must bring back the
    // straight legs, without the mouse travelling.
    MoveHeld(to, Qt::NoModifier);
    EXPECT_EQ(Item()->MeasureWay(0).points, 10u);
    QTest::mouseRelease(&Map(), Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(track->CountPoints(), 10u);
    EXPECT_NEAR((*(*track)[0])[4]->lat, PositionOf(to).second, 1e-9);
}

// Goes through one long drag, switching Ctrl and the roads in turn. The note must follow the
// latest state: present when Ctrl is held and no route was found, absent when Ctrl is up or a
// route exists. The measured points tell a straight piece (10) from a routed one (11).
TEST_F(TrackEdit, ACtrlDragWithoutARoadRouteStaysStraightAndTheStatusPaneSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(Open(Gpx(TrackGpx({10}))));
    auto pane = [this] { return WayLengthPane(); };
    const auto saysSo = &SaysNoRoadRoute;
    bool roads = false;
    RouteWhile(roads);
    legs = {{{(*(*track)[0])[3]->lon, 0.0}, {{0.16, 0.02}}}};
    const QPoint to = PixelOfPoint(0, 4) + QPoint(10, -60);
    QTest::mousePress(&Map(), Qt::LeftButton, Qt::NoModifier, PixelOfPoint(0, 4));
    EXPECT_FALSE(saysSo(pane()));
    // Ctrl and no road: the piece goes straight to the cursor, and the pane says why.
    MoveHeld(to, Qt::ControlModifier);
    // The note depends on the outcome of the search, so the pane is read after the worker has
    // finished; the same holds for each Ctrl move below.
    Item()->GetLegRouter().WaitForWorker();
    EXPECT_EQ(Item()->MeasureWay(0).points, 10u);
    EXPECT_TRUE(saysSo(pane())) << pane();
    // Ctrl let go: straight is what is meant.
    MoveHeld(to, Qt::NoModifier);
    EXPECT_FALSE(saysSo(pane())) << pane();
    MoveHeld(to + QPoint(2, 0), Qt::ControlModifier);
    Item()->GetLegRouter().WaitForWorker();
    EXPECT_TRUE(saysSo(pane())) << pane();
    // A road found again: the routed piece, and no word.
    roads = true;
    MoveHeld(to, Qt::ControlModifier);
    Item()->GetLegRouter().WaitForWorker();
    EXPECT_EQ(Item()->MeasureWay(0).points, 11u);
    EXPECT_FALSE(saysSo(pane())) << pane();
    // Failing once more, then the drop: the stored track's length, and still
    // why the piece it took is straight.
    roads = false;
    MoveHeld(to + QPoint(2, 0), Qt::ControlModifier);
    Item()->GetLegRouter().WaitForWorker();
    EXPECT_TRUE(saysSo(pane())) << pane();
    // Released with Ctrl still held and the search failed: the drop is accepted as one straight
    // move, so the count stays at 10, and the note outlives the drag.
    QTest::mouseRelease(&Map(), Qt::LeftButton, Qt::ControlModifier, to + QPoint(2, 0));
    EXPECT_EQ(track->CountPoints(), 10u);
    EXPECT_TRUE(saysSo(pane())) << pane();
    // A new drag starts without the word.
    QTest::mousePress(&Map(), Qt::LeftButton, Qt::NoModifier, PixelOfPoint(0, 6));
    EXPECT_FALSE(saysSo(pane())) << pane();
    // Released where it was pressed, so this is a click and moves nothing.
    QTest::mouseRelease(&Map(), Qt::LeftButton, Qt::NoModifier, PixelOfPoint(0, 6));
}

// The drop of a Ctrl drag or insertion whose legs found no road route takes
// the straight piece and goes on saying why, as a drawing's click does: the
// mouse moving on without Ctrl or a button keeps the word. It goes with the
// piece (an undo), with the next edit and with the track's deselection.
TEST_F(TrackEdit, ACtrlDropWithoutARoadRouteKeepsSayingWhyThePieceIsStraight)
{
    ASSERT_NO_FATAL_FAILURE(Open(Gpx(TrackGpx({10}))));
    auto pane = [this] { return WayLengthPane(); };
    const auto saysSo = &SaysNoRoadRoute;
    bool roads = false;
    RouteWhile(roads);
    // A Ctrl drag (or insertion) from `from` to `to` that waits for the legs'
    // search before the drop.
    auto ctrlDrop = [&](QPoint from, QPoint to) {
        // The assertion below returns from this lambda alone, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well. The note is checked before the release
        // to tell a drop that lost it from a search that never gave it.
        QTest::mousePress(&Map(), Qt::LeftButton, Qt::NoModifier, from);
        MoveHeld((from + to) / 2, Qt::ControlModifier);
        MoveHeld(to, Qt::ControlModifier);
        Item()->GetLegRouter().WaitForWorker();
        ASSERT_TRUE(saysSo(pane())) << "before the drop: " << pane();
        QTest::mouseRelease(&Map(), Qt::LeftButton, Qt::ControlModifier, to);
    };

    struct Case {
        const char* what;
        bool insert;
        std::size_t points;  // afterwards
        std::size_t at;      // the index of the moved or new point
        const wchar_t* name; // its name afterwards
        const wchar_t* undoName;
    };
    // An insertion starts halfway between points 3 and 4, at longitude 0.175, and the new point
    // takes index 4 ahead of the old point 4. So both cases look at index 4; the dragged point
    // keeps its name and the new one has none.
    const Case cases[] = {
        {"a dragged point", false, 10, 4, L"0.4", L"Change Trackpoint"},
        {"an inserted point", true, 11, 4, L"", L"Insert Trackpoint"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Shape before = ShapeOf(*track);
        const QPoint from = c.insert ? (PixelOfPoint(0, 3) + PixelOfPoint(0, 4)) / 2 : PixelOfPoint(0, 4);
        const QPoint to = from + QPoint(10, -60);
        Map().SetToolMode(c.insert ? CMapView::ModeInsert : CMapView::ModeSelect);
        ASSERT_NO_FATAL_FAILURE(ctrlDrop(from, to));
        // The piece is straight: the one point where the mouse let go.
        const TrkSeg& segment = *(*track)[0];
        ASSERT_EQ(segment.size(), c.points);
        EXPECT_EQ(segment[c.at]->name, c.name);
        EXPECT_NEAR(segment[c.at]->lon, PositionOf(to).first, 1e-9);
        EXPECT_NEAR(segment[c.at]->lat, PositionOf(to).second, 1e-9);
        // The neighbours still on the equator show that no routed positions were put in beside the
        // point.
        EXPECT_EQ(segment[c.at - 1]->lat, 0.0);
        EXPECT_EQ(segment[c.at + 1]->lat, 0.0);
        EXPECT_TRUE(saysSo(pane())) << pane();
        // Ctrl let go, the mouse moves on, the map is painted: still said.
        QTest::mouseMove(&Map(), to + QPoint(40, 30));
        // Painting brings the display up to date at once, so the check covers a redraw that could
        // have dropped the note as well as the mouse move.
        Map().repaint();
        EXPECT_TRUE(saysSo(pane())) << pane();
        // The undo takes the piece, and the word with it.
        ExpectOneStepUndoneTo(c.undoName, before);
        // Selects the track again if the undo left it deselected; the note must not come back with
        // the selection.
        SelectTrack(track);
        EXPECT_FALSE(saysSo(pane())) << pane();
    }

    // The next step on the map ends the word: any press, as a drawing's
    // next move does; and so does the track's deselection.
    struct Next {
        const char* what;
        std::function<void()> act;
    };
    // Each entry is one step taken after a failed Ctrl drop. The loop checks the note after the
    // step; where the moment matters, the step also checks it while it is under way.
    const Next nexts[] = {
        {"a click on another point", [&] {
             // Press and release are sent apart, since the note has to go at the press and not
             // when the click is complete.
             QTest::mousePress(&Map(), Qt::LeftButton, Qt::NoModifier, PixelOfPoint(0, 7));
             EXPECT_FALSE(saysSo(pane())) << "while pressed: " << pane();
             QTest::mouseRelease(&Map(), Qt::LeftButton, Qt::NoModifier, PixelOfPoint(0, 7));
             EXPECT_EQ(Item()->GetSelectedPoints().size(), 1u);
         }},
        {"the map panned with the middle button", [&] {
             // Well below the track, which lies at y = 250, so the press meets the empty map.
             const QPoint at(500, 400);
             QTest::mousePress(&Map(), Qt::MiddleButton, Qt::NoModifier, at);
             // MoveHeld reports the left button as held, so the middle-button move needs an event
             // of its own.
             QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(30, 0)), QPointF(Map().mapToGlobal(at)),
                              Qt::NoButton, Qt::MiddleButton, Qt::NoModifier);
             QApplication::sendEvent(&Map(), &move);
             QTest::mouseRelease(&Map(), Qt::MiddleButton, Qt::NoModifier, at + QPoint(30, 0));
             EXPECT_FALSE(saysSo(pane())) << pane();
             server.SetLinear(100.0, 250.0, 1000.0, -1000.0); // the pixels the other cases use
         }},
        {"the track deselected and selected again", [&] {
             Map().ClearSelection();
             SelectTrack(track);
         }},
    };
    // These drops are not undone, so point 4 climbs with each round: from (0.20, 0) to (0.21,
    // 0.06), (0.22, 0.12) and (0.23, 0.18), still inside the view. The start pixel is read from
    // the track each time for that reason.
    for (const Next& n : nexts) {
        SCOPED_TRACE(n.what);
        Map().SetToolMode(CMapView::ModeSelect);
        const QPoint from = PixelOfPoint(0, 4);
        ASSERT_NO_FATAL_FAILURE(ctrlDrop(from, from + QPoint(10, -60)));
        ASSERT_TRUE(saysSo(pane())) << pane();
        n.act();
        EXPECT_FALSE(saysSo(pane())) << pane();
        // No clicked points for the next case.
        Map().ClearSelection();
        SelectTrack(track);
    }
}

// The word of the last drop goes when the project is edited otherwise while
// the track stays selected: an import, or a change of another item.
TEST_F(TrackEdit, AnEditOfTheProjectEndsTheWordOfTheLastDrop)
{
    ASSERT_NO_FATAL_FAILURE(Open(Gpx(TrackGpx({10}))));
    const bool roads = false;
    RouteWhile(roads);
    // Three points at latitude 0.1, 100 pixels above the edited track, so the presses on point 4
    // do not meet them.
    const QString other = WriteFile(QStringLiteral("other.gpx"), Gpx(TrackGpx({3}, "U", 0.0, 0.1)));
    ASSERT_FALSE(other.isEmpty());
    struct Case {
        const char* what;
        std::function<void()> edit;
    };
    // The order matters: the second case deletes the track that the first one imported, at index
    // 1.
    const Case cases[] = {
        {"a GPX imported", [&] { ASSERT_TRUE(doc->ImportPaths({other.toStdWString()}, false)); }},
        {"the other track deleted", [&] {
             ProjectContent& project = doc->GetProject();
             ASSERT_EQ(project.tracks.size(), 2u);
             ASSERT_TRUE(doc->DeleteItem(MetaItem::TrackList(&project.tracks), IndexSet::FromIndex(1), false));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The drops stay in place, so point 4 is looked up again: the second round starts at
        // (0.21, 0.06).
        const QPoint from = PixelOfPoint(0, 4);
        const QPoint to = from + QPoint(10, -60);
        QTest::mousePress(&Map(), Qt::LeftButton, Qt::NoModifier, from);
        MoveHeld(to, Qt::ControlModifier);
        Item()->GetLegRouter().WaitForWorker();
        QTest::mouseRelease(&Map(), Qt::LeftButton, Qt::ControlModifier, to);
        ASSERT_TRUE(SaysNoRoadRoute(WayLengthPane())) << WayLengthPane();
        ASSERT_NO_FATAL_FAILURE(c.edit());
        // The edited track is still the same object, and its item is still selected. That rules
        // out the deselection, which ends the note too, as the reason why it has gone.
        ASSERT_EQ(doc->GetProject().tracks[0], track);
        ASSERT_TRUE(Item()->IsSelected());
        EXPECT_FALSE(SaysNoRoadRoute(WayLengthPane())) << WayLengthPane();
    }
}

// The document is changed behind a running drag. Indices the drag remembers then mean other
// points, so it has to give up: the release adds no undo step and no point leaves the equator.
TEST_F(TrackEdit, ADragWhoseTrackChangedMeanwhileCommitsNothing)
{
    ASSERT_NO_FATAL_FAILURE(Open(Gpx(TrackGpx({10}))));
    const QPoint from = PixelOfPoint(0, 4);
    const QPoint to = from + QPoint(0, -40);
    QTest::mousePress(&Map(), Qt::LeftButton, Qt::NoModifier, from);
    MoveHeld(from + QPoint(0, -20), Qt::NoModifier);
    // State 1 is a drag in progress; after a finished edit the item is back at 0. Without this
    // check the test could pass because no drag had begun.
    ASSERT_EQ(Item()->GetEditState(), 1);
    // Another window deletes point 1: the drag's points moved up by one.
    ASSERT_TRUE(doc->DeleteItem(MetaItem::TrackSegment((*track)[0], track), IndexSet{1}, false));
    // Paints once with the drag's data out of date, before the mouse gives the item another chance
    // to notice the change.
    Map().repaint();
    MoveHeld(to, Qt::NoModifier);
    std::wstring caption;
    ASSERT_TRUE(Item()->GetCaption(&caption));
    // The caption counts the nine stored points, so it measures the track as it is and not the
    // abandoned preview.
    EXPECT_NE(caption.find(L"(9)"), std::wstring::npos);
    QTest::mouseRelease(&Map(), Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(UndoNames(), std::vector<std::wstring>{L"Delete Trackpoint"});
    ASSERT_EQ(track->CountPoints(), 9u);
    for (const Waypoint* p : *(*track)[0])
        EXPECT_EQ(p->lat, 0.0) << std::string(p->name.begin(), p->name.end());
}

// Clicked points count as anchors as long as they stand where they were clicked. After the
// deletion the drag of the point named 0.4 must behave as if nothing had been clicked.
TEST_F(TrackEdit, ClickedPointsTheDocumentMovedAreNoAnchors)
{
    ASSERT_NO_FATAL_FAILURE(Open(Gpx(TrackGpx({10}))));
    for (std::size_t i : {2, 7})
        QTest::mouseClick(&Map(), Qt::LeftButton, Qt::NoModifier, PixelOfPoint(0, i));
    ASSERT_EQ(Item()->GetSelectedPoints().size(), 2u);
    // Point 0 goes: the clicked points now stand one place earlier.
    ASSERT_TRUE(doc->DeleteItem(MetaItem::TrackSegment((*track)[0], track), IndexSet{0}, false));
    const QPoint from = PixelOfPoint(0, 3); // the point named 0.4
    const QPoint to = from + QPoint(0, -40);
    Drag(from, to);
    // The point moved alone, as without clicked points.
    ASSERT_EQ(track->CountPoints(), 9u);
    // Nine points are left. Had the old anchors still held, the four points between them would
    // have become one, leaving 9 - 4 + 1 = 6.
    EXPECT_EQ((*(*track)[0])[3]->name, L"0.4");
    EXPECT_NEAR((*(*track)[0])[3]->lat, PositionOf(to).second, 1e-9);
    EXPECT_EQ((*(*track)[0])[2]->lat, 0.0);
    EXPECT_EQ((*(*track)[0])[4]->lat, 0.0);
}

// With the segments hidden the track behaves as one line, so anchors may lie in different
// segments. What lies between them is replaced, and the segments it touched become one; segments
// beyond the anchors stay as they are.
TEST_F(TrackEdit, WithSegmentsHiddenADragAcrossSegmentsMergesThem)
{
    // Set before the file is opened, so that the track's item is made with its segments hidden;
    // the check below confirms it.
    doc->GetSettingsForUpdate().ConcatTrkSeg = true;
    ASSERT_NO_FATAL_FAILURE(Open(Gpx(TrackGpx({5, 5, 5}))));
    ASSERT_TRUE(Item()->GetSegmentsHidden());
    struct Case {
        const char* what;
        std::vector<std::pair<std::size_t, std::size_t>> clicked;
        std::pair<std::size_t, std::size_t> dragged;
        std::vector<std::size_t> sizes;
        const wchar_t* undoName;
    };
    // First case: points 0 to 3 of segment 0, the moved point, and points 1 to 4 of segment 2 make
    // 9. Second case: the dragged point is its own next anchor, so points 0 to 2 of segment 0, the
    // moved point and points 2 to 4 of segment 1 make 7, and segment 2 keeps its 5.
    const Case cases[] = {
        {"anchors in segments 0 and 2: three segments become one", {{0, 3}, {2, 1}}, {1, 2}, {4 + 1 + 4},
         L"Change Track Segments"},
        {"anchors in two segments: those two become one", {{0, 2}}, {1, 1}, {3 + 1 + 3, 5},
         L"Change Track Segments"},
        {"the first point of a segment moves alone", {}, {1, 0}, {5, 5, 5}, L"Change Trackpoint"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [s, i] : c.clicked)
            QTest::mouseClick(&Map(), Qt::LeftButton, Qt::NoModifier, PixelOfPoint(s, i));
        const Shape before = ShapeOf(*track);
        const QPoint to = PixelOfPoint(c.dragged.first, c.dragged.second) + QPoint(0, -40);
        Drag(PixelOfPoint(c.dragged.first, c.dragged.second), to);
        std::vector<std::size_t> sizes;
        for (const TrkSeg* segment : *track)
            sizes.push_back(segment->size());
        EXPECT_EQ(sizes, c.sizes);
        ExpectOneStepUndoneTo(c.undoName, before);
        Map().ClearSelection();
        SelectTrack(track);
    }
}

// The drag of point 0 of segment 1 must not reach back into segment 0: both keep five points, and
// the last point of segment 0 stays on the equator.
TEST_F(TrackEdit, WithSegmentsShownTheFirstPointOfASegmentIsItsOwnAnchor)
{
    ASSERT_NO_FATAL_FAILURE(Open(Gpx(TrackGpx({5, 5}))));
    const Shape before = ShapeOf(*track);
    const QPoint to = PixelOfPoint(1, 0) + QPoint(0, -40);
    Drag(PixelOfPoint(1, 0), to);
    ASSERT_EQ(track->size(), 2u);
    EXPECT_EQ((*track)[0]->size(), 5u);
    ASSERT_EQ((*track)[1]->size(), 5u);
    EXPECT_NEAR((*(*track)[1])[0]->lat, PositionOf(to).second, 1e-9);
    EXPECT_EQ((*(*track)[0])[4]->lat, 0.0);
    ExpectOneStepUndoneTo(L"Change Trackpoint", before);
}

// New points go in before the end of the leg that was grabbed, here before point 4. Unlike a
// dragged point, which keeps its fields, they have neither name nor elevation.
TEST_F(TrackEdit, InsertingAddsUnnamedPointsBeforeTheLegsEnd)
{
    struct Case {
        const char* what;
        bool ctrl;
        std::size_t inserted;
        const wchar_t* undoName;
    };
    const Case cases[] = {
        {"straight: one point", false, 1, L"Insert Trackpoint"},
        {"routed: the legs' middle positions and the new point", true, 3, L"Insert Trackpoints"},
    };
    ASSERT_NO_FATAL_FAILURE(Open(Gpx(TrackGpx({6}))));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Shape before = ShapeOf(*track);
        const QPoint from = (PixelOfPoint(0, 3) + PixelOfPoint(0, 4)) / 2;
        const QPoint to = from + QPoint(0, -40);
        // Scripts both legs: from point 3 over (0.16, 0.02) to the drop at (0.175, 0.04), and from
        // there over (0.19, 0.02) to point 4. The straight case sets them too; without Ctrl they
        // are not used.
        legs = {{{(*(*track)[0])[3]->lon, 0.0}, {{0.16, 0.02}}}, {PositionOf(to), {{0.19, 0.02}}}};
        Map().SetToolMode(CMapView::ModeInsert);
        Drag(from, to, c.ctrl ? Qt::ControlModifier : Qt::NoModifier);
        const TrkSeg& segment = *(*track)[0];
        ASSERT_EQ(segment.size(), 6 + c.inserted);
        for (std::size_t k = 0; k < c.inserted; ++k) {
            EXPECT_TRUE(segment[4 + k]->name.empty()) << k;
            EXPECT_FALSE(segment[4 + k]->HasElevation()) << k;
        }
        // The old point 4 follows the inserted ones: at index 5 after a straight insertion and at
        // index 7 after a routed one.
        EXPECT_EQ(segment[4 + c.inserted]->name, L"0.4");
        // On a routed insertion index 4 is the first leg's middle position, so the point under the
        // cursor comes second, at 5.
        const std::size_t newPoint = c.ctrl ? 5 : 4;
        EXPECT_NEAR(segment[newPoint]->lat, PositionOf(to).second, 1e-9);
        ExpectOneStepUndoneTo(c.undoName, before);
        SelectTrack(track);
    }
}

// A rectangle can catch points of several segments; the whole is one undo step whose name tells
// how much went. A segment that loses its last point is removed from the track instead of staying
// behind empty.
TEST_F(TrackEdit, ErasingIsOneDeletionPerSegmentInOneStep)
{
    struct Case {
        const char* what;
        double fromLongitude, toLongitude; // equal: a click
        std::vector<std::size_t> sizes;
        const wchar_t* undoName;
    };
    // Segments: 0.00-0.15, 0.25-0.40, 0.50-0.65.
    const Case cases[] = {
        {"a click on a point", 0.30, 0.30, {4, 3, 4}, L"Delete Trackpoint"},
        {"a rectangle in one segment", 0.27, 0.38, {4, 2, 4}, L"Delete Trackpoints"},
        {"a rectangle over two segments", 0.08, 0.33, {2, 2, 4}, L"Delete Multiple Items"},
        {"a rectangle over a whole segment removes it", 0.20, 0.45, {4, 4}, L"Delete Trackpoints"},
    };
    ASSERT_NO_FATAL_FAILURE(Open(Gpx(TrackGpx({4, 4, 4}))));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Shape before = ShapeOf(*track);
        Map().SetToolMode(CMapView::ModeErase);
        if (c.fromLongitude == c.toLongitude) {
            QTest::mouseClick(&Map(), Qt::LeftButton, Qt::NoModifier, PixelOf(c.fromLongitude));
        } else {
            // The rectangle reaches 30 pixels above and below the equator, so the longitudes alone
            // decide which points are caught.
            const QPoint from = PixelOf(c.fromLongitude, 0.03);
            const QPoint to = PixelOf(c.toLongitude, -0.03);
            QTest::mousePress(&Map(), Qt::LeftButton, Qt::NoModifier, from);
            QTest::mouseMove(&Map(), (from + to) / 2);
            QTest::mouseMove(&Map(), to);
            QTest::mouseRelease(&Map(), Qt::LeftButton, Qt::NoModifier, to);
        }
        std::vector<std::size_t> sizes;
        for (const TrkSeg* segment : *track)
            sizes.push_back(segment->size());
        EXPECT_EQ(sizes, c.sizes);
        ExpectOneStepUndoneTo(c.undoName, before);
        SelectTrack(track);
    }
}

// The segments lie at 0.00 to 0.10, 0.20 to 0.35 and 0.45 to 0.55. The cut at 0.275 gives 0.20,
// 0.25, 0.275 to the first track and 0.275, 0.30, 0.35 to the second; the outer segments go over
// whole, one to each.
TEST_F(TrackEdit, SplittingInTheMiddleSegmentGivesTwoTracksHoldingTheSplitPosition)
{
    ASSERT_NO_FATAL_FAILURE(Open(Gpx(TrackGpx({3, 4, 3}))));
    const Shape before = ShapeOf(*track);
    // On the leg between points 1 and 2 of the middle segment (0.25 and 0.30).
    const double split = 0.275;
    Map().SetToolMode(CMapView::ModeSplit);
    QTest::mouseClick(&Map(), Qt::LeftButton, Qt::NoModifier, PixelOf(split));
    // A reference to the project's own list, so it shows the two tracks now and the single one
    // again after the undo.
    SmartArray<Track>& tracks = doc->GetProject().tracks;
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0]->name, L"T_1");
    EXPECT_EQ(tracks[1]->name, L"T_2");
    const Shape first = ShapeOf(*tracks[0]);
    const Shape second = ShapeOf(*tracks[1]);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(first[0], before[0]);
    EXPECT_EQ(second[1], before[2]);
    ASSERT_EQ(first[1].size(), 3u);
    ASSERT_EQ(second[0].size(), 3u);
    EXPECT_NEAR(first[1].back(), split, 1e-9);
    EXPECT_NEAR(second[0].front(), split, 1e-9);
    // The split position is a new point without a name, at the end of the first track; in the
    // second it stands ahead of the old point 1.2.
    EXPECT_TRUE((*(*tracks[0])[1])[2]->name.empty());
    EXPECT_EQ((*(*tracks[1])[0])[1]->name, L"1.2");
    ASSERT_EQ(UndoNames().size(), 1u);
    doc->OnEditUndo();
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0]->name, L"T");
    EXPECT_EQ(ShapeOf(*tracks[0]), before);
}

// Linking appends one track's segments to the other's without joining the points that meet, so two
// segments and one segment give three. The track that comes first gives the result its name.
TEST_F(TrackEdit, LinkingKeepsTheSegmentsOfBothTracksApart)
{
    struct Case {
        const char* what;
        bool sourceLast; // the source's last point picked (onto the target's first)
        const wchar_t* name;
        std::vector<double> firstLongitudes; // of each segment
    };
    // S: two segments from 0.0; T: one segment from 0.5.
    const Case cases[] = {
        {"source's last onto target's first: source then target", true, L"S", {0.0, 0.15, 0.5}},
        {"source's first onto target's last: target then source", false, L"T", {0.5, 0.0, 0.15}},
    };
    // S has segments starting at 0.0 and 0.15 and ends at 0.20; T runs from 0.5 to 0.6, at
    // latitude 0.05, so the two do not overlap on the map.
    ASSERT_NO_FATAL_FAILURE(Open(Gpx(TrackGpx({2, 2}, "S") + TrackGpx({3}, "T", 0.5, 0.05))));
    SmartArray<Track>& tracks = doc->GetProject().tracks;
    ASSERT_EQ(tracks.size(), 2u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Read from the list in each round, since the link and its undo take tracks out and put
        // them back.
        Track* source = tracks[0];
        Track* target = tracks[1];
        // Opening selected the first track and a link may leave another selection, so the source
        // is made the one selected track.
        Map().ClearSelection();
        SelectTrack(source);
        const Waypoint* sourceEnd = c.sourceLast ? (*source)[1]->back() : (*source)[0]->front();
        const Waypoint* targetEnd = c.sourceLast ? (*target)[0]->front() : (*target)[0]->back();
        Map().SetToolMode(CMapView::ModeLink);
        const QPoint from = PixelOf(sourceEnd->lon, sourceEnd->lat);
        const QPoint to = PixelOf(targetEnd->lon, targetEnd->lat);
        QTest::mousePress(&Map(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(&Map(), (from + to) / 2);
        QTest::mouseMove(&Map(), to);
        QTest::mouseRelease(&Map(), Qt::LeftButton, Qt::NoModifier, to);
        ASSERT_EQ(tracks.size(), 1u);
        EXPECT_EQ(tracks[0]->name, c.name);
        std::vector<double> firsts;
        for (const TrkSeg* segment : *tracks[0])
            firsts.push_back(segment->front()->lon);
        ASSERT_EQ(firsts.size(), c.firstLongitudes.size());
        for (std::size_t k = 0; k < firsts.size(); ++k)
            EXPECT_NEAR(firsts[k], c.firstLongitudes[k], 1e-9) << k;
        ASSERT_EQ(UndoNames().size(), 1u);
        doc->OnEditUndo();
        ASSERT_EQ(tracks.size(), 2u);
        EXPECT_EQ(tracks[0]->name, L"S");
        EXPECT_EQ(tracks[1]->name, L"T");
    }
}

// The target is cut where the source is released. One part goes to the source as a segment of its
// own, the other remains as the target, and both get the junction: 8 points before, 10 after.
TEST_F(TrackEdit, BranchingExtendsTheSourceAlongTheTarget)
{
    struct Case {
        const char* what;
        bool sourceFirst; // the source's first point picked
        std::vector<std::size_t> joinedSizes;
        std::vector<std::size_t> remainderSizes;
    };
    // Target T (0.0-0.25, six points) released on its leg 2-3 at 0.125; source S above it.
    const Case cases[] = {
        {"first point picked: T's start, the junction, then S", true, {4, 2}, {4}},
        {"last point picked: S, then the junction and T's end", false, {2, 4}, {4}},
    };
    ASSERT_NO_FATAL_FAILURE(Open(Gpx(TrackGpx({6}, "T") + TrackGpx({2}, "S", 0.1, 0.08))));
    SmartArray<Track>& tracks = doc->GetProject().tracks;
    ASSERT_EQ(tracks.size(), 2u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Track* source = tracks[1];
        Map().ClearSelection();
        SelectTrack(source);
        const Waypoint* end = c.sourceFirst ? (*source)[0]->front() : (*source)[0]->back();
        Map().SetToolMode(CMapView::ModeBranch);
        const QPoint from = PixelOf(end->lon, end->lat);
        const QPoint to = PixelOf(0.125);
        QTest::mousePress(&Map(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(&Map(), (from + to) / 2);
        QTest::mouseMove(&Map(), to);
        QTest::mouseRelease(&Map(), Qt::LeftButton, Qt::NoModifier, to);
        ASSERT_EQ(tracks.size(), 2u);
        EXPECT_EQ(tracks[0]->name, L"T");
        EXPECT_EQ(tracks[1]->name, L"S");
        // Sizes in track order, so the check also shows on which side of the source's own segment
        // the target's part was added.
        auto sizes = [](const Track& t) {
            std::vector<std::size_t> out;
            for (const TrkSeg* segment : t)
                out.push_back(segment->size());
            return out;
        };
        EXPECT_EQ(sizes(*tracks[0]), c.remainderSizes);
        EXPECT_EQ(sizes(*tracks[1]), c.joinedSizes);
        // Both hold the junction.
        EXPECT_NEAR(c.sourceFirst ? (*tracks[0])[0]->front()->lon : (*tracks[0])[0]->back()->lon, 0.125, 1e-9);
        ASSERT_EQ(UndoNames().size(), 1u);
        doc->OnEditUndo();
        EXPECT_EQ(tracks[0]->CountPoints(), 6u);
        EXPECT_EQ(tracks[1]->CountPoints(), 2u);
    }
}

} // namespace

// While Ctrl routes the legs of a drag the cursor says so: busy while the
// worker routes, routed once the legs wait for the release, the drag's own
// cursor again when Ctrl is let go.
TEST_F(TrackEdit, TheCursorFollowsTheRoutingOfTheDraggedLegs)
{
    ASSERT_NO_FATAL_FAILURE(Open(Gpx(TrackGpx({10}))));
    // The gate holds the worker inside the route search, so the busy state lasts until the test
    // has looked at it instead of depending on timing.
    std::promise<void> gate;
    // A shared future, because the script is stored as a copyable function and may be called for
    // more than one leg; each call can wait on it, and once the gate is open the wait returns at
    // once.
    const std::shared_future<void> open = gate.get_future().share();
    server.routeScript = [this, open](const double from[2], const double to[2], RouteContinueCallback, void*) {
        open.wait();
        return Route(from, to);
    };
    const QPoint to = PixelOfPoint(0, 4) + QPoint(10, -60);
    QTest::mousePress(&Map(), Qt::LeftButton, Qt::NoModifier, PixelOfPoint(0, 4));
    // A first move without Ctrl, to learn the drag's own cursor. It is compared by value later, so
    // the test does not depend on which cursor that is.
    MoveHeld(PixelOfPoint(0, 4) + QPoint(5, -30), Qt::NoModifier);
    const int plain = Map().GetCursorId();
    MoveHeld(to, Qt::ControlModifier);
    EXPECT_EQ(Item()->GetLegRouter().GetState(), LegRouter::Busy);
    EXPECT_EQ(Map().GetCursorId(), CRouteMapCanvas::CursorRouting);
    // The gate has to open before the wait on the next line; the other way round the test and the
    // worker would wait for each other.
    gate.set_value();
    Item()->GetLegRouter().WaitForWorker();
    EXPECT_EQ(Item()->GetLegRouter().GetState(), LegRouter::Done);
    Map().repaint(); // the unfinished picture's repaint
    EXPECT_EQ(Map().GetCursorId(), CRouteMapCanvas::CursorRouted);
    // The cursor stays at the same place and just Ctrl is let go, so the routed cursor must give
    // way without any travel of the mouse.
    MoveHeld(to, Qt::NoModifier);
    EXPECT_EQ(Map().GetCursorId(), plain);
    QTest::mouseRelease(&Map(), Qt::LeftButton, Qt::NoModifier, to);
    // After the release no legs are waiting any more, so the routed cursor must not remain.
    EXPECT_NE(Map().GetCursorId(), CRouteMapCanvas::CursorRouted);
}
