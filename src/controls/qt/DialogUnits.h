#pragma once

#include "platform/core/Geometry.h"

#include <QRect>
#include <QSize>

class QFont;
class QWidget;

// Dialogs designed in dialog units, laid out in pixels for their font: a
// horizontal unit is a quarter of the font's average character width, a
// vertical unit an eighth of its height.

Size GetDialogBaseUnits(const QFont& font);
// The rectangle (left, top, width, height in dialog units) in pixels for
// the widget's font.
QRect DialogRectToPixels(const QWidget* dialog, int x, int y, int cx, int cy);
QSize DialogSizeToPixels(const QWidget* dialog, int cx, int cy);
