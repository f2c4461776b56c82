/*
 * Does the integer arithmetic for scrolling, drag thresholds, wheel notches and key bindings of
 * the map view. The functions depend on their arguments alone; WheelAccumulator is the exception
 * and carries a remainder from one call to the next.
 */
#include "mapview/core/MapNavigation.h"

#include <cstdlib>

namespace {

constexpr std::uint16_t VkShift = 0x10;
constexpr std::uint16_t VkControl = 0x11;
constexpr std::uint16_t VkMenu = 0x12;

int Margin(int side)
{
    return side < 200 ? side / 2 : 100;
}

} // namespace

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const long long product = static_cast<long long>(a) * b;
    long long q = product / c;
    const long long rest = product % c;
    // Division truncates toward zero, so a rest of half the divisor or more moves the result one
    // further out: 7 * 1 / 2 gives 3 rest 1, hence 4, and -7 gives -4.
    if (2 * std::llabs(rest) >= std::llabs(static_cast<long long>(c)))
        q += ((product < 0) != (c < 0)) ? -1 : 1;
    return static_cast<int>(q);
}

bool ScrollToShow(const Point& p, const Rect& r, int* dx, int* dy)
{
    *dx = 0;
    *dy = 0;
    if (r.Contains(p))
        return false;
    const int mx = Margin(r.Width());
    const int my = Margin(r.Height());
    // The right edge is exclusive, so p.x equal to it is already outside. With r from 0 to 800 and
    // p.x = 820, dx is 120 and p ends at 700, the margin of 100 inside.
    if (p.x >= r.right)
        *dx = p.x - r.right + mx;
    else if (p.x < r.left)
        *dx = p.x - r.left - mx;
    if (p.y >= r.bottom)
        *dy = p.y - r.bottom + my;
    else if (p.y < r.top)
        *dy = p.y - r.top - my;
    return true;
}

bool ArrowKeyScroll(bool left, bool right, bool up, bool down, int* dx, int* dy)
{
    *dx = 0;
    *dy = 0;
    if ((left && right) || (up && down) || !(left || right || up || down))
        return false;
    *dx = ((right ? 1 : 0) - (left ? 1 : 0)) * 50;
    *dy = ((down ? 1 : 0) - (up ? 1 : 0)) * 50;
    return true;
}

bool MovedBeyond(const Point& start, const Point& p, int threshold)
{
    return std::abs(start.x - p.x) > threshold || std::abs(start.y - p.y) > threshold;
}

int WheelAccumulator::Add(int delta)
{
    if ((delta > 0 && m_sum < 0) || (delta < 0 && m_sum > 0))
        m_sum = 0;
    m_sum += delta;
    // Deltas of 100 and 50 sum to 150: one notch is returned as -1 and 30 stays for the next call.
    // Truncation treats negative sums alike, leaving -30 of -150.
    const int notches = m_sum / Notch;
    m_sum -= notches * Notch;
    return -notches;
}

bool ButtonKeyBinding::IsDown(std::uint16_t key, const std::function<bool(std::uint16_t)>& isHeld) const
{
    if (!IsSet() || key == 0)
        return false;
    const std::uint32_t flags = value >> 16;
    std::uint16_t keys[4];
    int count = 0;
    // Four slots suffice for the binding's own key and three modifiers.
    keys[count++] = Key();
    if (flags & 0x08)
        keys[count++] = VkControl;
    if (flags & 0x04)
        keys[count++] = VkShift;
    if (flags & 0x10)
        keys[count++] = VkMenu;
    bool isOne = false;
    for (int i = 0; i < count; ++i)
        isOne = isOne || keys[i] == key;
    if (!isOne)
        return false;
    // The pressed key is not asked about, as it counts as held. For 0x00080041, pressing 0x41 asks
    // for control, and pressing control asks for 0x41, so either order fires.
    for (int i = 0; i < count; ++i) {
        if (keys[i] != key && !isHeld(keys[i]))
            return false;
    }
    return true;
}
