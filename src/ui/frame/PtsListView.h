#pragma once

#include <QTableView>

class QHeaderView;

// The table of the points list: one line per point, whole rows selected, no
// grid and no row numbers; the keys behave as in a list (Home and End go to
// the first and last row, Left and Right scroll sideways).
//
// A table rather than a tree: a tree view walks every row of its model when
// the rows change and when the current row is first moved, which a track of
// a million points makes felt; a table only looks at the rows it shows.
class CPtsListView : public QTableView {
public:
    explicit CPtsListView(QWidget* parent = nullptr);

    // The column titles.
    QHeaderView* header() const { return horizontalHeader(); }
    // Makes every row as high as a line of text wants, with a symbol or without.
    void FitRowHeight(bool withSymbol);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
};
