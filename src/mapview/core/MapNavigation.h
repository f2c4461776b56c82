#pragma once

#include "platform/core/Geometry.h"

#include <cstdint>
#include <functional>

// The arithmetic behind the map view's keys, wheel and mouse thresholds.

// a * b / c rounded to the nearest integer (halves away from zero), computed
// in 64 bits; -1 when c is 0.
int MulDiv(int a, int b, int c);

// How far to scroll so that pixel p comes into the rectangle r: 0 when p lies
// inside in that direction; otherwise so far that p ends a margin inside the
// edge it crossed. The margin is 100 pixels, or half the side when the side is
// shorter than 200 pixels. False (dx = dy = 0) when p lies inside r.
bool ScrollToShow(const Point& p, const Rect& r, int* dx, int* dy);

// The scroll of the held arrow keys: 50 pixels per direction; false (nothing
// to do) when no arrow is held or opposite arrows are held together.
bool ArrowKeyScroll(bool left, bool right, bool up, bool down, int* dx, int* dy);

// Whether p lies farther than the threshold from start on either axis.
bool MovedBeyond(const Point& start, const Point& p, int threshold);

// The wheel's notches from raw deltas: a mouse sends 120 a notch, a touch pad
// smaller deltas, which are summed until a notch is full. A change of
// direction drops what was summed the other way.
class WheelAccumulator {
public:
    // Adds a delta (positive: away from the user) and returns the notches now
    // complete, negative for deltas away from the user (one notch forward
    // gives -1, as a zoom in by one step).
    int Add(int delta);
    void Reset() { m_sum = 0; }
    int Pending() const { return m_sum; }

    static constexpr int Notch = 120;

private:
    int m_sum = 0;
};

// A key that stands for a mouse button: the virtual-key code in the low 16
// bits and the accelerator flags shift (0x04), control (0x08) and alt (0x10)
// from bit 16 up; 0 = none.
struct ButtonKeyBinding {
    std::uint32_t value = 0;

    bool IsSet() const { return value != 0; }
    std::uint16_t Key() const { return static_cast<std::uint16_t>(value & 0xFFFF); }
    // Whether pressing key makes the binding fire: key is one of the
    // binding's keys (its own key, or the Ctrl, Shift or Alt key its flags
    // name) and every one of them is held (isHeld; the pressed key counts as
    // held).
    bool IsDown(std::uint16_t key, const std::function<bool(std::uint16_t)>& isHeld) const;
};
