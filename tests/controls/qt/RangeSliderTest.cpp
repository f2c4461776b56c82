// The range slider widget: keys, mouse drags, inverted vertical layout.
#include "controls/qt/RangeSlider.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace {

std::pair<double, double> Visible(const CRangeSlider& slider)
{
    // GetRange fills two out-parameters; pairing them lets a test compare both ends in one exact
    // check.
    double a = 0, b = 0;
    slider.GetRange(a, b);
    return {a, b};
}

} // namespace

// Space selects the whole range, but a signal goes out only if that changes something. With 0 to
// 100 already selected the count stays 0; from 20 to 100 one press gives one signal. That count of
// 1 also shows that SetRange itself emits nothing.
TEST(RangeSlider, SpaceWithEverythingSelectedSignalsNothing)
{
    CRangeSlider slider;
    slider.resize(220, 20);
    slider.SetMinMax(0.0, 100.0);
    slider.SetRange(0.0, 100.0);
    QSignalSpy spy(&slider, &CRangeSlider::rangeChanged);
    QTest::keyClick(&slider, Qt::Key_Space);
    EXPECT_EQ(spy.count(), 0);
    slider.SetRange(20.0, 100.0);
    QTest::keyClick(&slider, Qt::Key_Space);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toInt(), 0);
    EXPECT_EQ(Visible(slider), std::make_pair(0.0, 100.0));
}

TEST(RangeSlider, ShiftArrowMovesOnlyTheRightEnd)
{
    CRangeSlider slider;
    slider.resize(220, 10); // thumbs of 10 px, a track of 200 px: 0.5 per pixel
    slider.SetMinMax(0.0, 100.0);
    slider.SetRange(20.0, 40.0);
    QSignalSpy spy(&slider, &CRangeSlider::rangeChanged);
    QTest::keyClick(&slider, Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toInt(), 1);
    EXPECT_EQ(Visible(slider), std::make_pair(20.0, 40.5));
    // Without Shift both ends move by one pixel's worth, so 20 to 40.5 becomes 19.5 to 40 and the
    // signal's argument is 2 instead of 1.
    QTest::keyClick(&slider, Qt::Key_Left);
    EXPECT_EQ(spy[1][0].toInt(), 2);
    EXPECT_EQ(Visible(slider), std::make_pair(19.5, 40.0));
    // A vertical slider ignores Left and Right.
    slider.SetVertical(true);
    QTest::keyClick(&slider, Qt::Key_Right);
    EXPECT_EQ(spy.count(), 2);
}

TEST(RangeSlider, DraggingTheLeftThumbStopsAtTheRightOne)
{
    CRangeSlider slider;
    slider.resize(220, 10);
    slider.SetMinMax(0.0, 100.0);
    slider.SetRange(20.0, 40.0);
    slider.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
    QSignalSpy spy(&slider, &CRangeSlider::rangeChanged);
    const QPoint grab = slider.GetLeftThumb().center();
    QTest::mousePress(&slider, Qt::LeftButton, {}, grab);
    // 200 pixels are worth 100 units and would carry the left end from 20 to 120. It stops at 40,
    // leaving an empty range, and doesn't push the right end along.
    QTest::mouseMove(&slider, grab + QPoint(200, 0));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, grab + QPoint(200, 0));
    ASSERT_GE(spy.count(), 1);
    EXPECT_EQ(spy.last()[0].toInt(), 0);
    EXPECT_EQ(Visible(slider), std::make_pair(40.0, 40.0));
}

TEST(RangeSlider, InvertedVerticalHasItsMinimumAtTheBottom)
{
    CRangeSlider slider;
    slider.SetVertical(true);
    slider.SetInverted(true);
    slider.resize(10, 120); // a track of 100 px
    slider.SetMinMax(0.0, 100.0);
    slider.SetRange(0.0, 50.0);
    // The slider is never shown here, so grab() makes it paint once before the thumbs are read.
    slider.grab();
    // The lower half is visible: the bottom thumb sits at the bottom.
    EXPECT_EQ(slider.GetRightThumb().bottom(), 119);
    // The thumbs are named by place, not by value: the upper one holds the maximum here. Value 50
    // lies 50 px above the bottom thumb's top edge at 110, so at 60, and the 10 px thumb ends
    // there, which puts its top at 50.
    EXPECT_EQ(slider.GetLeftThumb().top(), 50);
    EXPECT_EQ(Visible(slider), std::make_pair(0.0, 50.0));
}
