/*
 * Holds a visible range inside a total range and moves it by drags and key steps given in pixels.
 * The setters negate and swap the owner's values in inverted mode and the getters undo it, so
 * clamping, dragging and stepping work on stored values alone and need no case for inversion.
 * Changes of the limits or the range end in ClampVisibleRange, which restores the order of the
 * four values.
 */
#include "controls/core/RangeSliderModel.h"

#include <algorithm>
#include <cmath>

void RangeSliderModel::SetMinMax(double a, double b)
{
    const double low = std::min(a, b);
    const double high = std::max(a, b);
    // Negating reverses the order, so the ends change places too: 2 and 10 are stored as -10 and
    // -2, and minimum <= maximum still holds.
    if (m_inverted) {
        m_minimum = -high;
        m_maximum = -low;
    } else {
        m_minimum = low;
        m_maximum = high;
    }
    ClampVisibleRange();
}

void RangeSliderModel::SetRange(double a, double b)
{
    if (a > b)
        return;
    if (m_inverted) {
        m_left = -b;
        m_right = -a;
    } else {
        m_left = a;
        m_right = b;
    }
    ClampVisibleRange();
}

void RangeSliderModel::SetInverted(bool inverted)
{
    if (inverted == m_inverted)
        return;
    // All four are copied first because each new value comes from the old value of the opposite
    // end. Nothing is notified: the owner's values read the same before and after.
    const double left = m_left, right = m_right, minimum = m_minimum, maximum = m_maximum;
    m_left = -right;
    m_right = -left;
    m_minimum = -maximum;
    m_maximum = -minimum;
    m_inverted = inverted;
}

void RangeSliderModel::ClampVisibleRange()
{
    // A visible range wholly outside the total one shrinks to a point at the nearer end. With a
    // total of 5 to 10 and a visible range of 1 to 3, left becomes 5, right is then pulled up to
    // 5, and each move is notified separately.
    if (m_minimum > m_left) {
        m_left = m_minimum;
        Notify(LeftChanged);
        if (m_left > m_right) {
            m_right = m_left;
            Notify(RightChanged);
        }
    }
    if (m_maximum < m_right) {
        m_right = m_maximum;
        Notify(RightChanged);
        if (m_right < m_left) {
            m_left = m_right;
            Notify(LeftChanged);
        }
    }
}

// Sends no notification itself; the change is told only by the return value.
int RangeSliderModel::SelectWholeRange()
{
    const bool leftChanges = m_left != m_minimum;
    const bool rightChanges = m_right != m_maximum;
    m_left = m_minimum;
    m_right = m_maximum;
    if (leftChanges && rightChanges)
        return BothChanged;
    if (leftChanges)
        return LeftChanged;
    if (rightChanges)
        return RightChanged;
    return -1;
}

void RangeSliderModel::GetVisible(double& low, double& high) const
{
    if (m_inverted) {
        low = -m_right;
        high = -m_left;
    } else {
        low = m_left;
        high = m_right;
    }
}

void RangeSliderModel::GetTotal(double& low, double& high) const
{
    if (m_inverted) {
        low = -m_maximum;
        high = -m_minimum;
    } else {
        low = m_minimum;
        high = m_maximum;
    }
}

int RangeSliderModel::PixelOf(double value, int trackLength) const
{
    if (m_maximum == m_minimum)
        return 0;
    // The 0.5 rounds to the nearest pixel before the cast cuts the fraction: 0.25 of a range 0 to
    // 1 on a track of 50 pixels gives 12.5 + 0.5, so pixel 13.
    return static_cast<int>((value - m_minimum) / (m_maximum - m_minimum) * trackLength + 0.5);
}

void RangeSliderModel::Drag(DragMode mode, int centre, int thumbSize, int trackLength)
{
    // A slider shorter than its two thumbs has no track to map.
    if (trackLength <= 0)
        return;
    const double scale = (m_maximum - m_minimum) / trackLength;
    int code = BothChanged;
    switch (mode) {
    case DragMode::LeftThumb:
        // The track starts half a thumb in: with a thumb of 10 pixels, a centre at 5 stands for
        // the minimum.
        m_left = (centre - thumbSize / 2) * scale + m_minimum;
        if (m_left >= m_right)
            m_left = m_right;
        if (m_minimum >= m_left)
            m_left = m_minimum;
        code = LeftChanged;
        break;
    case DragMode::RightThumb: {
        const double old = m_right;
        // The left thumb lies in front of this one, so the offset is one and a half thumbs: with
        // size 10, a centre at 15 stands for the minimum.
        m_right = (centre - thumbSize * 3 / 2) * scale + m_minimum;
        if (m_left >= m_right)
            m_right = m_left;
        if (m_right >= m_maximum)
            m_right = m_maximum;
        code = m_right != old ? RightChanged : LeftChanged;
        break;
    }
    case DragMode::Track: {
        const double middle = (centre - thumbSize) * scale + m_minimum;
        // The width is taken before either end moves and put back at a border, so a drag too far
        // pushes the range against the border without shrinking it. In a total of 0 to 100, width
        // 20 and middle 5 give -5 to 15, which becomes 0 to 20.
        const double width = m_right - m_left;
        m_right = middle + width * 0.5;
        m_left = middle - width * 0.5;
        if (m_minimum >= m_left) {
            m_left = m_minimum;
            m_right = m_minimum + width;
        }
        if (m_right >= m_maximum) {
            m_right = m_maximum;
            m_left = m_maximum - width;
        }
        code = BothChanged;
        break;
    }
    }
    Notify(code);
}

bool RangeSliderModel::StepKey(bool increase, bool shift, int trackLength)
{
    if (trackLength <= 0)
        return false;
    const double step = (m_maximum - m_minimum) / trackLength;
    if (step == 0.0)
        return false;
    const int delta = increase ? 1 : -1;
    const int p = PixelOf(m_left, trackLength);
    const int q = PixelOf(m_right, trackLength);
    const int q2 = q + delta;
    const int p2 = shift ? p : p + delta;
    // A step that would leave the track or cross the ends is refused as a whole. Both ends are set
    // from whole pixels, so even with Shift the left end may settle on its pixel's value.
    if (p2 >= 0 && q2 <= trackLength && p2 <= q2) {
        m_left = p2 * step + m_minimum;
        m_right = q2 * step + m_minimum;
    }
    Notify(shift ? RightChanged : BothChanged);
    return true;
}
