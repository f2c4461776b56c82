#pragma once

#include "platform/core/Geometry.h"

class QPainter;

// The notices the map view draws over its picture.

// Memory ran out while the map was drawn: white over the client rectangle
// with the notice in its middle.
void DrawOutOfMemoryNotice(QPainter* painter, const Rect& clientRect);
// The items ran out of their time: a framed line at the top of the view.
void DrawTooManyItemsNotice(QPainter* painter, const Rect& clientRect);
