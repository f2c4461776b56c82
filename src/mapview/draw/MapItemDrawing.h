#pragma once

#include "platform/core/Colour.h"

#include <QPen>

class QPainter;

// Drawing helpers shared by the map items.

// A solid pen of the width (at least 1) with round ends and joins.
QPen MapSolidPen(COLORREF colour, int width);

// An ellipse covering the pixels left..right-1, top..bottom-1, outline included.
void MapEllipse(QPainter* painter, int left, int top, int right, int bottom);
