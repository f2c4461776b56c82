/*
 * Sets up a flat, multi-select view for search hits and turns its selection model into row numbers
 * and button states. UpdateResultButtons gets the focused row from CurrentResultRow, while
 * SelectedResultRows gathers the rows to act on; these accept a list that has no selection model
 * yet. The tool-tip, Enter-key and text-order helpers keep no state and need no list.
 */
#include "ui/search/SearchResultList.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPushButton>
#include <QString>
#include <QTreeView>

std::wstring SharedSearchToolTip(int controlId)
{
    switch (controlId) {
    case SearchControl::Search:
        return L"Start search";
    case SearchControl::All:
        return L"Select all results";
    case SearchControl::Show:
        return L"Show focused result in map";
    case SearchControl::Waypoint:
        return L"Create waypoints from selected results";
    default:
        return {};
    }
}

std::wstring CutSearchToolTip(std::wstring text)
{
    if (text.size() > MaxSearchToolTipLength)
        text.resize(MaxSearchToolTipLength);
    return text;
}

void SetUpResultList(QTreeView& list, int columns)
{
    list.setRootIsDecorated(false);
    list.setUniformRowHeights(true);
    list.setAllColumnsShowFocus(true);
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    list.setSelectionBehavior(QAbstractItemView::SelectRows);
    list.setItemsExpandable(false);
    // Every column keeps its width; room the pane gives beyond the last one
    // stays empty.
    list.header()->setStretchLastSection(false);
    // The header ignores a width for a column it does not have, so the columns must exist before
    // this loop.
    for (int column = 0; column < columns; ++column)
        list.setColumnWidth(column, 100);
    list.header()->setSectionsClickable(true);
    list.header()->setSortIndicatorShown(false);
}

void UpdateResultButtons(const QAbstractItemView& list, QPushButton& all, QPushButton& show, QPushButton& waypoint)
{
    all.setEnabled(list.model() != nullptr && list.model()->rowCount() > 0);
    show.setEnabled(CurrentResultRow(list) >= 0);
    waypoint.setEnabled(list.selectionModel() != nullptr && list.selectionModel()->hasSelection());
}

int CurrentResultRow(const QAbstractItemView& list)
{
    // Focus and selection are separate: a row deselected with Ctrl+click is still current, so Show
    // can be enabled while Waypoint is not.
    const QModelIndex current = list.selectionModel() != nullptr ? list.selectionModel()->currentIndex() : QModelIndex();
    return current.isValid() ? current.row() : -1;
}

std::vector<int> SelectedResultRows(const QAbstractItemView& list)
{
    std::vector<int> rows;
    const QItemSelectionModel* selection = list.selectionModel();
    if (selection == nullptr || !selection->hasSelection())
        return rows;
    const QAbstractItemModel* model = list.model();
    // Going through the model from row 0 gives the rows in shown order, whatever order they were
    // selected in. Column 0 can stand for the row because SetUpResultList selects whole rows.
    for (int row = 0; row < model->rowCount(); ++row) {
        if (selection->isSelected(model->index(row, 0)))
            rows.push_back(row);
    }
    return rows;
}

bool IsPlainEnter(const QEvent& event)
{
    if (event.type() != QEvent::KeyPress)
        return false;
    const auto& key = static_cast<const QKeyEvent&>(event);
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && key.modifiers() == Qt::NoModifier;
}

int CompareCodeUnits(const std::wstring& a, const std::wstring& b)
{
    // Where wchar_t has 32 bits, comparing directly would order by code point. In UTF-16, U+1F600
    // is D83D DE00 and comes before U+FF21, although its code point is greater.
    const std::u16string ua = QString::fromStdWString(a).toStdU16String();
    const std::u16string ub = QString::fromStdWString(b).toStdU16String();
    const int c = ua.compare(ub);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
