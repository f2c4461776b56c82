/*
 * Follows a recorder from the first point of a trail to a command: Begin starts the trail,
 * AddPoint extends it, and Recognise judges it and ends the recording. The gesture set inside the
 * recorder is filled and trained through a reference.
 */
#include "app/gestures/MapGestureRecorder.h"

#include "app/commands/CommandIds.h"

#include <gtest/gtest.h>

namespace {

TEST(MapGestureRecorder, RecognisesTheTrailOnce)
{
    MapGestureRecorder recorder;
    EXPECT_EQ(recorder.Recognise(), GestureSet::kNotRecognised); // without Begin

    EXPECT_EQ(recorder.Begin({10, 10}), 1u);
    EXPECT_EQ(recorder.Recognise(), GestureSet::kNotRecognised); // a click
    EXPECT_FALSE(recorder.IsRecording());

    recorder.Begin({10, 10});
    // (13, 13) is about 4.2 pixels away in a straight line and still dropped, so the axes are
    // measured separately.
    recorder.AddPoint({13, 13}); // 3 off on both axes: dropped
    recorder.AddPoint({7, 13});
    EXPECT_EQ(recorder.GetTrail().size(), 1u);
    recorder.AddPoint({14, 10}); // 4 to the right: kept
    EXPECT_EQ(recorder.GetTrail().size(), 2u);
    recorder.AddPoint({14, 6}); // 4 up
    EXPECT_EQ(recorder.GetTrail().size(), 3u);

    // A stroke, but no gestures loaded.
    EXPECT_EQ(recorder.Recognise(), GestureSet::kNoGestures);
    EXPECT_TRUE(recorder.GetTrail().empty());
    recorder.AddPoint({50, 50}); // not recording: ignored
    EXPECT_TRUE(recorder.GetTrail().empty());

    GestureSet& set = recorder.GetGestureSet();
    set.Seed(7);
    set.AddSample(CmdId::MapZoomIn, AngleVector(16, 0));
    set.Train(100);
    recorder.Begin({100, 300});
    // Twenty steps upwards match the trained sample, as angle 0 points up.
    for (int y = 290; y >= 100; y -= 10)
        recorder.AddPoint({100, y});
    EXPECT_EQ(recorder.Recognise(), CmdId::MapZoomIn);

    std::wstring name;
    ASSERT_TRUE(recorder.GetCommandName(CmdId::EditUndo, name));
    EXPECT_EQ(name, L"Edit - Undo");
    EXPECT_FALSE(recorder.GetCommandName(1, name));
}

} // namespace
