/*
 * Turns a table view into a list of whole rows: the row height comes from the style and not from
 * the rows' contents, Home and End change only the row, and Left and Right scroll sideways.
 */
#include "ui/frame/PtsListView.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>

CPtsListView::CPtsListView(QWidget* parent) : QTableView(parent)
{
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The header raises a smaller default size to its minimum, so a low minimum lets FitRowHeight
    // set the height the style gives.
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FitRowHeight(false);
}

void CPtsListView::FitRowHeight(bool withSymbol)
{
    // What the item delegate asks of the style for a line of text (and a
    // symbol), without asking the model for a row.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("0");
    if (withSymbol) {
        option.features |= QStyleOptionViewItem::HasDecoration;
        option.decorationSize = iconSize();
    }
    const int height = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height();
    // An unchanged height is skipped to spare the header a new layout.
    if (height > 0 && height != verticalHeader()->defaultSectionSize())
        verticalHeader()->setDefaultSectionSize(height);
}

QModelIndex CPtsListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    switch (action) {
    case MoveHome:
    case MoveEnd: {
        // The first or last row, as in a list, in the column of now.
        const QModelIndex target = QTableView::moveCursor(action, modifiers | Qt::ControlModifier);
        const QModelIndex current = currentIndex();
        // Control makes the base class change the column too, so the old one is restored: End from
        // row 5, column 2 of 100 rows gives row 99, column 2.
        return target.isValid() ? target.sibling(target.row(), current.isValid() ? current.column() : 0) : target;
    }
    case MoveLeft:
    case MoveRight: {
        QScrollBar* bar = horizontalScrollBar();
        // The bar keeps the value within its range, and returning the current index leaves the
        // current row alone.
        bar->setValue(bar->value() + (action == MoveLeft ? -bar->singleStep() : bar->singleStep()));
        return currentIndex();
    }
    default: return QTableView::moveCursor(action, modifiers);
    }
}
