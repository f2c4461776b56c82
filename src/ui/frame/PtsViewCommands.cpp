// The points list's commands: the table of what each command does and when
// it is enabled, then the rules and the handlers the rows name. They act on
// the selected rows (CollectSelection) or at the current row, each change
// one undo step through the document.
#include "ui/frame/PtsView.h"

#include "app/commands/CommandIds.h"
#include "app/doc/Clipboard.h"
#include "app/doc/SelectionCommands.h"
#include "app/docapi/DocUi.h"
#include "platform/qt/MessageBox.h"
#include "ui/frame/PtsListView.h"

#include <QItemSelectionModel>

namespace {

constexpr const wchar_t* AppendItemText =
    L"Append item?\nPress Yes to append item at end of list or No to insert item at current position.";

} // namespace

const CommandHandlers<CPtsView>& CPtsView::Commands()
{
    using Row = CommandRow<CPtsView>;
    using V = CPtsView;
    // clang-format off
    static constexpr Row rows[] = {
        // Edit/Cut and Copy: a row is selected.
        {CmdId::EditCut, CmdId::EditCut, Row::EnabledWhen<&V::HasSelectedRows>, RunMember<&V::CutSelection>},
        {CmdId::EditCopy, CmdId::EditCopy, Row::EnabledWhen<&V::HasSelectedRows>, RunMember<&V::CopySelection>},
        // Edit/Paste: waypoints on the clipboard and an item listed.
        {CmdId::EditPaste, CmdId::EditPaste, Row::EnabledWhen<&V::CanPaste>, RunMember<&V::PasteAtCurrentRow>},
        // Edit/Delete: a row is selected.
        {CmdId::EditDelete, CmdId::EditDelete, Row::EnabledWhen<&V::HasSelectedRows>,
         RunMember<&V::DeleteSelection>},
        // Edit/Insert: an item is listed.
        {CmdId::EditInsert, CmdId::EditInsert, Row::EnabledWhen<&V::IsItemListed>,
         RunMember<&V::InsertAtCurrentRow>},
        // Edit/Copy Special/Copy CSV: a row is selected.
        {CmdId::EditCopyCsv, CmdId::EditCopyCsv, Row::EnabledWhen<&V::HasSelectedRows>, RunMember<&V::CopyCsv>},
        // Edit/Select All and Toggle Selection: the list has rows.
        {CmdId::EditSelectAll, CmdId::EditSelectAll, Row::EnabledWhen<&V::HasRows>, RunMember<&V::SelectAllRows>},
        {CmdId::EditToggleSelection, CmdId::EditToggleSelection, Row::EnabledWhen<&V::HasRows>,
         RunMember<&V::ToggleSelection>},
        // Edit/Open Link: the current row's point has a link.
        {CmdId::EditOpenLink, CmdId::EditOpenLink, Row::EnabledWhen<&V::HasCurrentPointLink>,
         RunMember<&V::OpenCurrentPointLink>},
        // Edit/Properties: a row is selected.
        {CmdId::EditProperties, CmdId::EditProperties, Row::EnabledWhen<&V::HasSelectedRows>,
         RunMember<&V::EditPoints>},
        // Arrange Fields (the context menu): always.
        {CmdId::ViewArrangeFields, CmdId::ViewArrangeFields, Row::AlwaysEnabled, RunMember<&V::ArrangeFields>},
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

// --- the selection the shared commands act on ---------------------------------------------

ItemPointSelections CPtsView::GetSelection() const { return CollectSelectionWaiting(); }

SelectionKinds CPtsView::GetSelectionKinds() const
{
    const bool selected = HasSelectedRows();
    return {.holds = SelectionKind::Points,
            .selected = selected ? SelectionKind::Points : 0u,
            .count = selected ? 1u : 0u,
            .element = m_listed};
}

// --- rules ---------------------------------------------------------------------------------------

bool CPtsView::ClipboardOffers(ClipboardFormat format) const
{
    IDocClipboard* clipboard = m_document.GetUi().GetClipboard();
    return clipboard != nullptr && clipboard->HasFormat(format);
}

bool CPtsView::HasSelectedRows() const { return m_list->selectionModel()->hasSelection() && GetRowCount() > 0; }

bool CPtsView::HasRows() const { return GetRowCount() > 0; }

bool CPtsView::IsItemListed() const { return !m_listed.IsNone(); }

bool CPtsView::CanPaste() const { return !m_listed.IsNone() && ClipboardOffers(ClipboardFormat::Waypoints); }

bool CPtsView::GetCurrentPoint(MetaItem& point) const
{
    const int row = m_currentRow;
    if (row < 0 || row >= GetRowCount())
        return false;
    MetaItem container;
    std::size_t at = 0;
    if (!m_cells.GetStatistics().GetPointItem(static_cast<std::size_t>(row), container, at))
        return false;
    point.SetToChild(container, at);
    return point.kind == MetaItemKind::Point;
}

bool CPtsView::HasCurrentPointLink() const
{
    MetaItem point;
    std::wstring link;
    return GetCurrentPoint(point) && point.GetPointLink(link);
}

// --- handlers ------------------------------------------------------------------------------------

ItemPointSelections CPtsView::CollectSelectionWaiting() const
{
    DocWaitCursor wait(m_document.GetUi());
    return CollectSelection();
}

void CPtsView::CutSelection() { RemoveSelection(true); }

void CPtsView::DeleteSelection() { RemoveSelection(false); }

void CPtsView::RemoveSelection(bool cut)
{
    if (m_document.DeleteItems(CollectSelectionWaiting(), cut))
        m_list->selectionModel()->clearSelection();
}

void CPtsView::CopySelection()
{
    DocWaitCursor wait(m_document.GetUi());
    m_document.CopyItems(CollectSelection());
}

void CPtsView::EditPoints() { m_document.EditPointsProperties(CollectSelectionWaiting()); }

void CPtsView::OpenCurrentPointLink()
{
    MetaItem point;
    if (GetCurrentPoint(point))
        m_document.OpenPointLink(point);
}

void CPtsView::SelectAllRows() { m_list->selectAll(); }

void CPtsView::ToggleSelection()
{
    const std::vector<int> selected = GetSelectedRows();
    std::vector<int> rows;
    std::size_t s = 0;
    for (int row = 0; row < GetRowCount(); ++row) {
        if (s < selected.size() && selected[s] == row)
            ++s;
        else
            rows.push_back(row);
    }
    SelectRows(rows);
}

// --- insert and paste ------------------------------------------------------------------------------

MessageResult CPtsView::AskAppendAtEnd()
{
    return ShowMessageBox(this, AppendItemText, {}, MessageIcon::Question, MessageButtons::YesNoCancel);
}

bool CPtsView::InsertPosition(MetaItem& container, std::int64_t& index, bool& cancelled)
{
    cancelled = false;
    const int row = m_currentRow;
    if (row < 0 || row >= GetRowCount())
        return false;
    if (row == GetRowCount() - 1) {
        const MessageResult answer = AskAppendAtEnd();
        if (answer == MessageResult::Cancel) {
            cancelled = true;
            return false;
        }
        if (answer == MessageResult::Yes)
            return false;
    }
    std::size_t at = 0;
    if (!m_cells.GetStatistics().GetPointItem(static_cast<std::size_t>(row), container, at))
        return false;
    index = static_cast<std::int64_t>(at);
    return true;
}

void CPtsView::PasteAtCurrentRow()
{
    DocWaitCursor wait(m_document.GetUi());
    MetaItem container;
    std::int64_t index = -1;
    bool cancelled = false;
    if (InsertPosition(container, index, cancelled))
        m_document.Paste(container, index);
    else if (!cancelled)
        m_document.Paste(m_listed, -1);
}

void CPtsView::InsertAtCurrentRow()
{
    MetaItem container;
    std::int64_t index = -1;
    bool cancelled = false;
    if (InsertPosition(container, index, cancelled))
        m_document.InsertNewItem(container, index);
    else if (!cancelled)
        m_document.InsertNewItem(m_listed, -1);
}
