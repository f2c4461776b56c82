/*
 * Chooses the side of the cursor a tip goes to and the place of its pointer so that the window
 * fits the desktop. In a direction, the bits 0x30 are the side and the low digit the position;
 * flipping 0x10 gives the opposite side, and flipping 1, 2 or 3 changes the position. A horizontal
 * pass corrects the direction, a vertical pass continues from its result, and the anchor is
 * computed last from the final direction.
 */
#include "controls/core/TipPlacement.h"

bool IsTipDirection(int direction)
{
    // The mask refuses low digits above 2 inside the range: 0x12 passes, 0x13 does not.
    return direction >= 0 && direction <= 0x32 && (direction & 0x0F) <= 2;
}

TipPlacement PlaceTip(int direction, Point cursor, Size body, int pointerLength, int pointerDistance,
                      const Rect& desktop)
{
    int d = IsTipDirection(direction) ? direction : 0x10;
    const int x = cursor.x;
    const int y = cursor.y;
    const int m = pointerDistance;
    const int left = desktop.left;
    const int top = desktop.top;
    const int right = desktop.right;
    const int bottom = desktop.bottom;

    // The window holds the body and the pointer beside it.
    const bool vertical = d < 0x20;
    // The passes below may flip a side only to its opposite, so the pointer stays on the same axis
    // and these sizes remain right.
    const int w = body.cx + (vertical ? 0 : pointerLength);
    const int h = body.cy + (vertical ? pointerLength : 0);

    // Along the horizontal: the side for left and right pointers, the
    // pointer's position for top and bottom ones.
    switch (d) {
    case 0x20: case 0x21: case 0x22:
        if (x + w > right)
            d ^= 0x10;
        break;
    case 0x30: case 0x31: case 0x32:
        if (x - w < left)
            d ^= 0x10;
        break;
    case 0x00: case 0x10:
        // With the pointer near the left end the window spans x - m to x - m + w. If that passes
        // the right border, the pointer moves to the other end, or to the centre if the window
        // would then pass the left border. With x = 950, m = 20, w = 200 and a desktop of 0 to
        // 1000, 1130 is too far but 770 fits, so 0x10 becomes 0x11.
        if (x - m + w > right)
            d = x + m - w < left ? d | 2 : d ^ 1;
        break;
    case 0x01: case 0x11:
        if (x + m - w < left)
            d = x - m + w <= right ? d ^ 1 : d ^ 3;
        break;
    case 0x02: case 0x12:
        // A centred pointer needs more than m to both borders; near the left one it becomes
        // position 0, near the right one 2 ^ 3 = 1.
        if (x - left <= m)
            d ^= 2;
        else if (right - x <= m)
            d ^= 3;
        break;
    default: break;
    }
    // Along the vertical, with the direction found so far.
    switch (d) {
    case 0x00: case 0x01: case 0x02:
        if (y + h > bottom)
            d ^= 0x10;
        break;
    case 0x10: case 0x11: case 0x12:
        if (y - h < top)
            d ^= 0x10;
        break;
    case 0x20: case 0x30:
        if (y - m + h > bottom)
            d = y + m - h < top ? d | 2 : d ^ 1;
        break;
    case 0x21: case 0x31:
        if (y + m - h < top)
            d = y - m + h <= bottom ? d ^ 1 : d ^ 3;
        break;
    case 0x22: case 0x32:
        if (y - top <= m)
            d ^= 2;
        else if (bottom - y <= m)
            d ^= 3;
        break;
    default: break;
    }

    TipPlacement result;
    result.direction = d;
    result.window = Size{w, h};
    Point& a = result.anchor;
    const int side = d & 0x30;
    const int position = d & 0x0F;
    if (side == 0x00 || side == 0x10) {
        a.y = side == 0x00 ? 0 : h;
        if (position == 0) {
            a.x = m;
        } else if (position == 1) {
            a.x = w - m;
        } else {
            // The anchor grows or shrinks by the overhang, so the window slides while the pointer
            // stays at the cursor. With x = 950, w = 200 and a right border of 1000, it becomes
            // 100 + 50 = 150 and the window spans 800 to 1000.
            a.x = w / 2;
            if (x + w / 2 > right && x - w / 2 >= left)
                a.x += x + w / 2 - right;
            else if (x + w / 2 <= right && x - w / 2 < left)
                a.x += x - w / 2 - left;
        }
        // The window stays on the desktop.
        if (position == 1) {
            if (x - a.x + w > right)
                a.x = x - right + w;
        } else if (x - a.x < left) {
            // A cursor closer to the border than the anchor shortens it: x = 5 with an anchor of
            // 20 and left = 0 gives 5, which puts the window at 0.
            a.x = x - left;
        }
    } else {
        a.x = side == 0x20 ? 0 : w;
        if (position == 0) {
            a.y = m;
        } else if (position == 1) {
            a.y = h - m;
        } else {
            a.y = h / 2;
            if (y + h / 2 > bottom && y - h / 2 >= top)
                a.y += y + h / 2 - bottom;
            else if (y + h / 2 <= bottom && y - h / 2 < top)
                a.y += y - h / 2 - top;
        }
        // The same hold on the desktop, with top and bottom in place of left and right.
        if (position == 1) {
            if (y - a.y + h > bottom)
                a.y = y - bottom + h;
        } else if (y - a.y < top) {
            a.y = y - top;
        }
    }
    return result;
}
