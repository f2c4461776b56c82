// Right-button gestures drawn on the map of the main window: the stroke goes
// to the recorder, a recognised gesture runs its command through the
// window's routing while the command is enabled, and the status line tells
// what happened until the status timer restores the idle text.
#include "app/commands/CommandIds.h"
#include "app/doc/AppDoc.h"
#include "app/gestures/GestureSet.h"
#include "app/gestures/MapGestureRecorder.h"
#include "geo/model/Wpts.h"
#include "ui/frame/RouteMapView.h"
#include "ProgramRun.h"

#include <QFocusEvent>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// A stroke as steps of 12 pixels in the directions given (degrees clockwise
// from up), from the middle of the map.
std::vector<QPoint> Stroke(std::initializer_list<std::pair<double, int>> runs)
{
    std::vector<QPoint> points{QPoint(500, 300)};
    QPointF at(500, 300);
    for (const auto& [angle, steps] : runs) {
        const double r = angle * M_PI / 180.0;
        for (int i = 0; i < steps; ++i) {
            at += QPointF(12.0 * std::sin(r), -12.0 * std::cos(r));
            points.push_back(at.toPoint());
        }
    }
    return points;
}

class MapGestures : public uitest::ProgramRun<> {
protected:
    void Start() override
    {
        ASSERT_NO_FATAL_FAILURE(StartDocument());
        ASSERT_NO_FATAL_FAILURE(StartMainWindow(1000, 700));
    }

    CRouteMapView& View() { return *frame->GetMapView(); }
    CRouteMapCanvas& Map() { return View().GetMap(); }
    std::wstring Status() const { return frame->statusBar()->currentMessage().toStdWString(); }

    // Presses the right button at the first point, moves through the others
    // and, with release, lets go at the last.
    void Draw(const std::vector<QPoint>& points, bool release = true)
    {
        QTest::mousePress(&Map(), Qt::RightButton, Qt::NoModifier, points.front());
        for (std::size_t i = 1; i < points.size(); ++i)
            QTest::mouseMove(&Map(), points[i]);
        if (release)
            QTest::mouseRelease(&Map(), Qt::RightButton, Qt::NoModifier, points.back());
    }
    // What the loaded set answers for the stroke, as the recorder would see it.
    int32_t Recognised(const std::vector<QPoint>& points)
    {
        MapGestureRecorder& recorder = View().Gestures().GetRecorder();
        recorder.Begin({points.front().x(), points.front().y()});
        for (const QPoint& p : points)
            recorder.AddPoint({p.x(), p.y()});
        return recorder.Recognise();
    }
    // Adds a waypoint as one undo step.
    void AddUndoStep()
    {
        Wpts points;
        points.Append(std::make_unique<Waypoint>());
        ASSERT_TRUE(doc->InsertItems(MetaItem::WaypointList(&doc->GetProject().waypoints),
                                     MetaItem::WaypointList(&points), -1));
    }
    double Zoom() { return Map().GetMapServer()->GetZoomFactor() * Map().GetMapServer()->GetScale(); }
};

TEST_F(MapGestures, ARecognisedStrokeRunsItsCommandWhileEnabled)
{
    // Left is Edit/Undo in the built-in set, a command of the document: with
    // nothing to undo it is named but does not run; with a step, the step
    // is undone.
    const std::vector<QPoint> left = Stroke({{270, 16}});
    ASSERT_EQ(Recognised(left), CmdId::EditUndo);

    Draw(left);
    EXPECT_EQ(Status(), L"Mouse Gesture: Edit - Undo");
    EXPECT_TRUE(View().Gestures().GetStatusTimer().isActive());
    EXPECT_EQ(View().Gestures().GetStatusTimer().interval(), 2000);

    ASSERT_NO_FATAL_FAILURE(AddUndoStep());
    ASSERT_EQ(doc->GetProject().waypoints.size(), 1u);
    Draw(left);
    EXPECT_EQ(Status(), L"Mouse Gesture: Edit - Undo");
    EXPECT_EQ(doc->GetProject().waypoints.size(), 0u);

    // Up is Zoom In, a command of the map view.
    const double zoom = Zoom();
    Draw(Stroke({{0, 16}}));
    EXPECT_EQ(Status(), L"Mouse Gesture: Map - Zoom - 0 Zoom In");
    EXPECT_LT(Zoom(), zoom);
}

TEST_F(MapGestures, AnUnknownStrokeIsSaidUntilTheStatusTimerAndRunsNothing)
{
    // A "W" the built-in set does not take.
    const std::vector<QPoint> zigzag = Stroke({{160, 4}, {20, 4}, {160, 4}, {20, 4}});
    ASSERT_EQ(Recognised(zigzag), GestureSet::kNotRecognised);
    ASSERT_NO_FATAL_FAILURE(AddUndoStep());
    const double zoom = Zoom();

    Draw(zigzag);
    EXPECT_EQ(Status(), L"Mouse Gesture: not recognized");
    EXPECT_EQ(doc->GetProject().waypoints.size(), 1u);
    EXPECT_EQ(Zoom(), zoom);
    QSignalSpy fired(&View().Gestures().GetStatusTimer(), &QTimer::timeout);
    EXPECT_EQ(Status(), L"Mouse Gesture: not recognized");
    ASSERT_TRUE(fired.wait(10000));
    EXPECT_EQ(Status(), L"");
}

TEST_F(MapGestures, ACancelledStrokeIsSaidAndRunsNothing)
{
    const std::vector<QPoint> left = Stroke({{270, 16}});
    ASSERT_NO_FATAL_FAILURE(AddUndoStep());
    Draw(left, false);
    EXPECT_EQ(Status(), L"Mouse Gesture: tracking");
    EXPECT_FALSE(View().Gestures().GetStatusTimer().isActive());
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(&Map(), &out);
    EXPECT_EQ(Status(), L"Mouse Gesture: cancelled");
    EXPECT_TRUE(View().Gestures().GetStatusTimer().isActive());
    QTest::mouseRelease(&Map(), Qt::RightButton, Qt::NoModifier, left.back());
    EXPECT_EQ(doc->GetProject().waypoints.size(), 1u);
    EXPECT_FALSE(View().Gestures().GetRecorder().IsRecording());
}

TEST_F(MapGestures, TheSetComesFromTheSettings)
{
    // A set of one gesture: right is Zoom In.
    GestureSet set;
    set.Seed(7);
    AngleVector right(16, 90.0);
    ASSERT_GE(set.AddSample(CmdId::MapZoomIn, right), 0);
    set.Train(100);
    std::vector<uint8_t> blob;
    ASSERT_TRUE(set.Save(blob));
    AppSettings changed = doc->GetSettings();
    changed.GesturesV2 = blob;
    doc->GetSettingsForUpdate() = changed;
    doc->UpdateAllViews(nullptr, HintCode::Gestures, nullptr);

    const double zoom = Zoom();
    Draw(Stroke({{90, 16}}));
    EXPECT_EQ(Status(), L"Mouse Gesture: Map - Zoom - 0 Zoom In");
    EXPECT_LT(Zoom(), zoom);

    // Gestures off: the drag is no gesture.
    doc->GetSettingsForUpdate().GesturesEnable = false;
    doc->UpdateAllViews(nullptr, HintCode::Gestures, nullptr);
    frame->statusBar()->clearMessage();
    const double after = Zoom();
    Draw(Stroke({{90, 16}}));
    EXPECT_EQ(Status(), L"");
    EXPECT_EQ(Zoom(), after);
}

} // namespace
