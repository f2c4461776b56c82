#pragma once

#include "platform/core/Colour.h"
#include "platform/qt/QtBridge.h"

#include <QPen>

// A pen like a GDI solid pen: round caps and joins, width 0 = one pixel.
inline QPen MapViewSolidPen(COLORREF colour, int width)
{
    QPen pen(ToQColor(colour));
    pen.setWidth(width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}
