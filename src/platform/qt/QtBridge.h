#pragma once

// Conversions between the engines' plain types and Qt's, used at the border
// between engine code and drawing or widget code.

#include "platform/core/Colour.h"
#include "platform/core/Geometry.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>
#include <string>

QColor ToQColor(COLORREF colour);
COLORREF FromQColor(const QColor& colour);

// Rect excludes its right and bottom edges; QRect includes them.
QRect ToQRect(const Rect& rect);
Rect FromQRect(const QRect& rect);

inline QPoint ToQPoint(Point p) { return {p.x, p.y}; }
inline Point FromQPoint(const QPoint& p) { return {p.x(), p.y()}; }

QString ToQString(const std::wstring& text);
std::wstring FromQString(const QString& text);

// A path between the engines (see PathBytes.h) and Qt's file classes, which
// name files by QFile::decodeName of their bytes. Only the byte form is
// exchanged, so a name Qt can hold survives in both directions.
QString PathToQString(const std::wstring& path);
std::wstring PathFromQString(const QString& path);
