#pragma once

#include "app/gestures/GestureStroke.h"

#include <QStyledItemDelegate>
#include <string>

class QPainter;
class QPalette;
class QRect;

// A gesture line: the text form of one angle vector with a name, each angle
// followed by "|", then "#" and the name: "90.000000|...|0.000000|#name".
// The lists and combo boxes of the gesture dialogs and page carry such lines.

// Writes each angle as "%lf|", then "#" and the name; returns the angle count.
std::size_t FormatGestureLine(const AngleVector& angles, const std::wstring& name, std::wstring& line);
// Reads the numbers before "|" (a missing number reads 0) until a character
// other than "|" or the end; after "#" the rest is the name. Returns the
// number of angles read.
std::size_t ParseGestureLine(const std::wstring& line, AngleVector& angles, std::wstring& name);

// Paints one row holding a gesture line: the figure in a square at the left
// with the name beside it, or across the whole row without a name; odd rows
// on a lighter background, the selected row in the selection colours.
void DrawGestureItem(QPainter& painter, const QRect& rect, const QString& line, int row, bool selected, bool focus,
                     const QPalette& palette);

// The item delegate of lists and combo boxes of gesture lines: rows of the
// given height drawn by DrawGestureItem.
class CGestureItemDelegate : public QStyledItemDelegate {
public:
    explicit CGestureItemDelegate(int itemHeight, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int m_itemHeight;
};
