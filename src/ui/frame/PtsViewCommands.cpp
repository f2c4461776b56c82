// The points list's own command (Toggle Selection) and what the list does
// for the commands the views share (SelectionCommands.h): its selection as
// the points of their containers, and its current row as the place where
// Insert and Paste add.
#include "ui/frame/PtsView.h"

#include "app/commands/CommandIds.h"
#include "app/doc/SelectionCommands.h"
#include "app/docapi/DocUi.h"
#include "platform/qt/MessageBox.h"
#include "ui/frame/PtsListView.h"

#include <QItemSelectionModel>

namespace {

constexpr const wchar_t* AppendItemText =
    L"Append item?\nPress Yes to append item at end of list or No to insert item at current position.";

// Every row not selected becomes selected and every selected one not.
void ToggleSelection(CPtsView& view)
{
    const std::vector<int> selected = view.GetSelectedRows();
    std::vector<int> rows;
    std::size_t s = 0;
    for (int row = 0; row < view.GetRowCount(); ++row) {
        if (s < selected.size() && selected[s] == row)
            ++s;
        else
            rows.push_back(row);
    }
    view.SelectRows(rows);
}

} // namespace

const CommandHandlers<CPtsView>& CPtsView::Commands()
{
    using Row = CommandRow<CPtsView>;
    // clang-format off
    static constexpr Row rows[] = {
        // Edit/Toggle Selection: the list has rows.
        {CmdId::EditToggleSelection, CmdId::EditToggleSelection,
         [](const CPtsView& v, unsigned, DocCommandState& s) { s.enabled = v.GetRowCount() > 0; },
         [](CPtsView& v, unsigned) { ToggleSelection(v); }},
    };
    // clang-format on
    static constexpr CommandHandlers<CPtsView> table(rows);
    return table;
}

bool CPtsView::OnUpdateCmdUI(unsigned id, DocCommandState& state) const
{
    return Commands().Update(*this, id, state) || UpdateSelectionCommand(m_document, *this, id, state);
}

bool CPtsView::OnCmdMsg(unsigned id)
{
    // A command whose rule does not hold (a shortcut typed anyway) does nothing.
    return Commands().Run(*this, id) || RunSelectionCommand(m_document, *this, id);
}

// --- what the shared commands act on ---------------------------------------------------------

ItemPointSelections CPtsView::GetSelection() const
{
    DocWaitCursor wait(m_document.GetUi());
    return CollectSelection();
}

SelectionKinds CPtsView::GetSelectionKinds() const
{
    const bool selected = HasSelectedRows();
    SelectionKinds kinds;
    kinds.holds = SelectionKind::Points;
    kinds.selected = selected ? SelectionKind::Points : 0u;
    kinds.count = selected ? 1u : 0u;
    kinds.element = m_listed;
    kinds.selectable = static_cast<std::size_t>(GetRowCount());
    kinds.columns = true;
    // The point of the current row.
    MetaItem container;
    std::size_t at = 0;
    if (m_currentRow >= 0 && m_currentRow < GetRowCount() &&
        m_cells.GetStatistics().GetPointItem(static_cast<std::size_t>(m_currentRow), container, at)) {
        kinds.point.SetToChild(container, at);
        if (kinds.point.kind != MetaItemKind::Point)
            kinds.point = MetaItem();
    }
    return kinds;
}

bool CPtsView::HasSelectedRows() const { return m_list->selectionModel()->hasSelection() && GetRowCount() > 0; }

void CPtsView::SelectAll() { m_list->selectAll(); }

void CPtsView::ClearSelection() { m_list->selectionModel()->clearSelection(); }

// Before the current row; at the end of the listed element without one. On
// the last row the user chooses: Yes appends, No inserts before it, Cancel
// does nothing.
InsertPlace CPtsView::ChooseInsertPlace()
{
    const InsertPlace atEnd{m_listed, -1, false};
    const int row = m_currentRow;
    if (row < 0 || row >= GetRowCount())
        return atEnd;
    if (row == GetRowCount() - 1) {
        const MessageResult answer =
            ShowMessageBox(this, AppendItemText, {}, MessageIcon::Question, MessageButtons::YesNoCancel);
        if (answer == MessageResult::Cancel)
            return {MetaItem(), -1, true};
        if (answer == MessageResult::Yes)
            return atEnd;
    }
    MetaItem container;
    std::size_t at = 0;
    if (!m_cells.GetStatistics().GetPointItem(static_cast<std::size_t>(row), container, at))
        return atEnd;
    return {container, static_cast<std::int64_t>(at), false};
}
