// The range slider's ranges, clamping codes, drags and keys.
#include "controls/core/RangeSliderModel.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Collects the codes the model reports, in order: 0 for the left end, 1 for the right end, 2 for
// both. The callback holds the address of this object, so a Recorder must not be copied or moved;
// a copy would still write into the codes of the first.
struct Recorder {
    RangeSliderModel model;
    std::vector<int> codes;
    Recorder()
    {
        model.notify = [this](int code) { codes.push_back(code); };
    }
    // Reads through GetVisible, which gives the values as the caller set them, even while the
    // model holds them negated.
    std::pair<double, double> Visible() const
    {
        double a = 0, b = 0;
        model.GetVisible(a, b);
        return {a, b};
    }
    std::pair<double, double> Total() const
    {
        double a = 0, b = 0;
        model.GetTotal(a, b);
        return {a, b};
    }
};

} // namespace

TEST(RangeSliderModel, SettersOrderClampAndReport)
{
    Recorder r;
    r.model.SetRange(5.0, 3.0);
    EXPECT_EQ(r.Visible(), std::make_pair(0.0, 1.0));
    // Reversed limits are swapped, giving 3 ... 5.
    r.model.SetMinMax(5.0, 3.0);
    EXPECT_EQ(r.Total(), std::make_pair(3.0, 5.0));
    EXPECT_EQ(r.codes, (std::vector<int>{0, 1})); // 0 ... 1 pushed up into 3 ... 5
    EXPECT_EQ(r.Visible(), std::make_pair(3.0, 3.0));

    r.codes.clear();
    r.model.SetMinMax(0.0, 100.0);
    r.model.SetRange(20.0, 40.0);
    // A range that fits is set silently; the setters report only ends they had to push.
    EXPECT_TRUE(r.codes.empty());
    r.model.SetMinMax(0.0, 10.0);
    EXPECT_EQ(r.Visible(), std::make_pair(10.0, 10.0));
    // Pushed down from 20 ... 40 to the new maximum of 10, the right end is reported first; pushed
    // up, it was the left one.
    EXPECT_EQ(r.codes, (std::vector<int>{1, 0}));
}

TEST(RangeSliderModel, WholeRangeReportsWhatChanged)
{
    struct Case {
        double left, right;
        int code;
    } cases[] = {{0.0, 100.0, -1}, {10.0, 100.0, 0}, {0.0, 90.0, 1}, {10.0, 90.0, 2}};
    // SelectWholeRange returns the code itself, with -1 when both ends were already at the limits.
    for (const Case& c : cases) {
        Recorder r;
        r.model.SetMinMax(0.0, 100.0);
        r.model.SetRange(c.left, c.right);
        EXPECT_EQ(r.model.SelectWholeRange(), c.code);
        EXPECT_EQ(r.Visible(), std::make_pair(0.0, 100.0));
    }
}

TEST(RangeSliderModel, InvertedValuesRunTheOtherWay)
{
    Recorder r;
    r.model.SetInverted(true);
    r.model.SetMinMax(100.0, 600.0);
    r.model.SetRange(200.0, 300.0);
    // Inverted, the model keeps each value negated and swaps the ends: 100 ... 600 becomes -600
    // ... -100, and the left end is -300. Left, Minimum and PixelOf work on these inner values,
    // GetVisible and GetTotal on the outer ones.
    EXPECT_EQ(r.model.Minimum(), -600.0);
    EXPECT_EQ(r.model.Left(), -300.0);
    EXPECT_EQ(r.Visible(), std::make_pair(200.0, 300.0));
    EXPECT_EQ(r.Total(), std::make_pair(100.0, 600.0));
    // 600 (the maximum) sits at pixel 0: the top of a vertical slider.
    EXPECT_EQ(r.model.PixelOf(-600.0, 100), 0);
    EXPECT_EQ(r.model.PixelOf(-100.0, 100), 100);
    // Switching back converts the stored values too, so the visible range stays as it was.
    r.model.SetInverted(false);
    EXPECT_EQ(r.model.Left(), 200.0);
    EXPECT_EQ(r.model.Maximum(), 600.0);
    EXPECT_EQ(r.Visible(), std::make_pair(200.0, 300.0));
}

TEST(RangeSliderModel, DragsStopAtTheOtherThumbAndKeepTheWidth)
{
    Recorder r;
    r.model.SetMinMax(0.0, 100.0);
    r.model.SetRange(20.0, 40.0);
    // Track of 100 px, thumbs of 10 px: a value v has its left thumb's centre at v + 5.
    r.model.Drag(RangeSliderModel::DragMode::LeftThumb, 80, 10, 100);
    // Pixel 80 means the value 75, beyond the right end, so the left thumb stops at 40 and the
    // range becomes empty.
    EXPECT_EQ(r.Visible(), std::make_pair(40.0, 40.0));
    r.model.SetRange(20.0, 40.0);
    r.model.Drag(RangeSliderModel::DragMode::Track, 10, 10, 100); // against the left end
    EXPECT_EQ(r.Visible(), std::make_pair(0.0, 20.0));
    r.model.Drag(RangeSliderModel::DragMode::Track, 200, 10, 100); // against the right end
    EXPECT_EQ(r.Visible(), std::make_pair(80.0, 100.0));
    r.model.Drag(RangeSliderModel::DragMode::RightThumb, 115, 10, 100); // right thumb's centre at v + 15
    EXPECT_EQ(r.Visible(), std::make_pair(80.0, 100.0));
    EXPECT_EQ(r.codes, (std::vector<int>{0, 2, 2, 0})); // the right end did not move: code 0

    // No track between the thumbs: nothing moves and nothing is reported.
    r.codes.clear();
    // A slider smaller than its thumbs can have such a length, and there is no scale from pixels
    // to values then.
    for (int length : {0, -4}) {
        r.model.Drag(RangeSliderModel::DragMode::LeftThumb, 3, 10, length);
        EXPECT_FALSE(r.model.StepKey(true, false, length));
    }
    EXPECT_TRUE(r.codes.empty());
    EXPECT_EQ(r.Visible(), std::make_pair(80.0, 100.0));
}

TEST(RangeSliderModel, ArrowKeysSnapToPixelsAndShiftMovesOnlyTheRightEnd)
{
    struct Case {
        double left, right;
        bool increase, shift;
        double newLeft, newRight;
        int code;
    } cases[] = {
        {20.0, 40.0, true, false, 21.0, 41.0, 2},
        {20.0, 40.0, false, false, 19.0, 39.0, 2},
        {20.0, 40.0, true, true, 20.0, 41.0, 1},
        {20.0, 40.0, false, true, 20.0, 39.0, 1},
        {0.0, 40.0, false, false, 0.0, 40.0, 2},   // would leave the range: unchanged, still reported
        {20.0, 100.0, true, false, 20.0, 100.0, 2},
        {30.0, 30.0, false, true, 30.0, 30.0, 1},  // right end would pass the left one
    };
    for (const Case& c : cases) {
        Recorder r;
        r.model.SetMinMax(0.0, 200.0);
        // The table is written in pixels. With 200 units on 100 pixels, 20 becomes 40, and one
        // step to pixel 21 gives 42.
        r.model.SetRange(c.left * 2, c.right * 2);
        // The result is true even when the step is refused at an end; it is false only where no
        // step can be computed, as in the flat range below.
        EXPECT_TRUE(r.model.StepKey(c.increase, c.shift, 100)); // 2 units per pixel
        EXPECT_EQ(r.Visible(), std::make_pair(c.newLeft * 2, c.newRight * 2)) << c.left << " " << c.increase;
        EXPECT_EQ(r.codes, std::vector<int>{c.code});
    }
    Recorder flat;
    flat.model.SetMinMax(5.0, 5.0);
    // SetMinMax has already reported pushing the initial range to 5, which is not what is checked
    // here.
    flat.codes.clear();
    EXPECT_FALSE(flat.model.StepKey(true, false, 100));
    EXPECT_TRUE(flat.codes.empty());
    // Minimum and maximum are equal, so a plain scaling would divide by zero; the position is 0
    // instead.
    EXPECT_EQ(flat.model.PixelOf(5.0, 100), 0);
}
