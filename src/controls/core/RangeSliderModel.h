#pragma once

// The arithmetic of a range slider without any toolkit: a visible range
// (left ... right) inside a total range (minimum ... maximum), moved by
// dragging a thumb or the track between them and by the keys. Every change
// reports a code: 0 the left end, 1 the right end, 2 both.
//
// In inverted mode the values are kept negated and swapped, so that they grow
// the other way on the screen; the setters and GetVisible/GetTotal convert.
//
// Library: kv::controls_core (plain C++).

#include <functional>

class RangeSliderModel {
public:
    static constexpr int LeftChanged = 0;
    static constexpr int RightChanged = 1;
    static constexpr int BothChanged = 2;

    enum class DragMode { LeftThumb = 0, RightThumb = 1, Track = 2 };

    // Called with the change code of every notification.
    std::function<void(int code)> notify;

    // The pair in order becomes the total range; the visible range is clamped.
    void SetMinMax(double a, double b);
    // Ignored when a > b; otherwise the visible range, clamped.
    void SetRange(double a, double b);
    void SetInverted(bool inverted);
    bool IsInverted() const { return m_inverted; }
    // Keeps minimum <= left <= right <= maximum, notifying each end it moves.
    void ClampVisibleRange();
    // The whole range becomes visible: -1 nothing changed, else the change code.
    int SelectWholeRange();

    // In the owner's values (inversion undone).
    void GetVisible(double& low, double& high) const;
    void GetTotal(double& low, double& high) const;

    // The stored values (negated and swapped in inverted mode).
    double Minimum() const { return m_minimum; }
    double Maximum() const { return m_maximum; }
    double Left() const { return m_left; }
    double Right() const { return m_right; }

    // The pixel of a stored value along a track of that length; 0 for a zero range.
    int PixelOf(double value, int trackLength) const;

    // One drag step: centre is the position of the grabbed part's centre
    // along the slider. A track length that is not positive changes nothing
    // and reports nothing.
    void Drag(DragMode mode, int centre, int thumbSize, int trackLength);
    // The decreasing or increasing arrow key, with or without Shift.
    // Returns false when the key changed nothing and reported nothing.
    bool StepKey(bool increase, bool shift, int trackLength);

private:
    void Notify(int code)
    {
        if (notify)
            notify(code);
    }

    double m_minimum = 0.0;
    double m_maximum = 1.0;
    double m_left = 0.0;
    double m_right = 1.0;
    bool m_inverted = false;
};
