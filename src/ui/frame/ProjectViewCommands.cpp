// The project tree's own commands (moving and merging its rows): the table
// of what each command does and when it is enabled, then the rules and the
// handlers the rows name. Every change goes through the document as one undo
// step; the tree follows the hints that come back. The commands the views
// share answer from the tree's selection (SelectionCommands.h).
#include "ui/frame/ProjectView.h"

#include "app/commands/CommandIds.h"
#include "app/doc/SelectionCommands.h"
#include "controls/qt/ColumnTreeView.h"

namespace {

bool IsRouteOrTrack(MetaItemKind kind)
{
    return kind == MetaItemKind::Route || kind == MetaItemKind::Track;
}

// Every point of a waypoint list, route or segment, every segment of a track.
IndexSet EveryChild(const MetaItem& item) { return IndexSet::FromRange(0, item.GetChildCount()); }

MetaItem ChildOf(const MetaItem& parent, std::size_t index)
{
    MetaItem child;
    child.SetToChild(parent, index);
    return child;
}

// The selected row with its element, its parent's element and its place
// among its siblings.
struct SelectedRow {
    QTreeWidgetItem* row;
    MetaItem selected;
    MetaItem parent;
    int index;
};

SelectedRow Selected(const CProjectView& view)
{
    QTreeWidgetItem* row = view.GetTreeCtrl().currentItem();
    return {row, CProjectView::GetMetaItem(row), CProjectView::GetMetaItem(row != nullptr ? row->parent() : nullptr),
            CProjectView::GetChildIndex(row)};
}

} // namespace

const CommandHandlers<CProjectView>& CProjectView::Commands()
{
    using Row = CommandRow<CProjectView>;
    using V = CProjectView;
    // clang-format off
    static constexpr Row rows[] = {
        // Project/Move Up and Move Down: a route or track with a sibling there.
        {CmdId::ProjectMoveUp, CmdId::ProjectMoveUp, Row::EnabledWhen<&V::HasPreviousSibling>,
         RunMember<&V::MoveUp>},
        {CmdId::ProjectMoveDown, CmdId::ProjectMoveDown, Row::EnabledWhen<&V::HasNextSibling>,
         RunMember<&V::MoveDown>},
        // Project/Merge all Subitems: a list with more than one element, or a
        // track with more than one segment while the segments are shown.
        {CmdId::ProjectMergeAll, CmdId::ProjectMergeAll, Row::EnabledWhen<&V::CanMergeAll>,
         RunMember<&V::MergeAll>},
        // Project/Merge with Previous: a route or track with a previous sibling.
        {CmdId::ProjectMergeWithPrevious, CmdId::ProjectMergeWithPrevious, Row::EnabledWhen<&V::HasPreviousSibling>,
         RunMember<&V::MergeWithPrevious>},
    };
    // clang-format on
    static constexpr CommandHandlers<CProjectView> table(rows);
    return table;
}

bool CProjectView::OnUpdateCmdUI(unsigned id, DocCommandState& state) const
{
    return Commands().Update(*this, id, state) || UpdateSelectionCommand(m_document, *this, id, state);
}

bool CProjectView::OnCmdMsg(unsigned id)
{
    // A command whose rule does not hold (a shortcut typed anyway) does nothing.
    return Commands().Run(*this, id) || RunSelectionCommand(m_document, *this, id);
}

// --- the selection the shared commands act on ---------------------------------------------

ItemPointSelections CProjectView::GetSelection() const
{
    const MetaItem& selected = GetSelectedMetaItem();
    if (selected.IsNone())
        return {};
    return {ItemPointSelection{selected, {}}};
}

SelectionKinds CProjectView::GetSelectionKinds() const
{
    const MetaItem& selected = GetSelectedMetaItem();
    SelectionKinds kinds;
    kinds.holds = SelectionKind::Project | SelectionKind::Lists | SelectionKind::Ways;
    kinds.selected = SelectionKind::Of(selected.kind);
    kinds.count = selected.IsNone() ? 0u : 1u;
    kinds.element = selected;
    kinds.columns = true;
    return kinds;
}

void CProjectView::KeepSelected(const MetaItem& element) const
{
    // A changed element's rows are built anew: select it again.
    m_document.SelectItem(element, nullptr);
}

// --- rules ---------------------------------------------------------------------------------------

bool CProjectView::HasPreviousSibling() const
{
    const SelectedRow s = Selected(*this);
    return IsRouteOrTrack(s.selected.kind) && s.row != nullptr && s.row->parent() != nullptr && s.index > 0;
}

bool CProjectView::HasNextSibling() const
{
    const SelectedRow s = Selected(*this);
    return IsRouteOrTrack(s.selected.kind) && s.row != nullptr && s.row->parent() != nullptr &&
           s.index + 1 < s.row->parent()->childCount();
}

bool CProjectView::CanMergeAll() const
{
    const MetaItem& selected = GetSelectedMetaItem();
    const MetaItemKind kind = selected.kind;
    return ((kind == MetaItemKind::RouteList || kind == MetaItemKind::TrackList) && selected.GetChildCount() > 1) ||
           (kind == MetaItemKind::Track && selected.GetChildCount() > 1 && !m_segmentsHidden);
}

// --- handlers ------------------------------------------------------------------------------------

void CProjectView::MoveUp() { Move(true); }

void CProjectView::MoveDown() { Move(false); }

void CProjectView::Move(bool up)
{
    QTreeWidgetItem* row = GetTreeCtrl().currentItem();
    if (row == nullptr || row->parent() == nullptr)
        return;
    const MetaItem parent = GetMetaItem(row->parent());
    const int i = GetChildIndex(row);
    const int j = up ? i - 1 : i + 1;
    if (j < 0 || j >= row->parent()->childCount())
        return;
    if (m_document.ShiftItems(parent, IndexSet::FromIndex(static_cast<IndexSet::Index>(i)), j))
        m_document.SelectItem(ChildOf(parent, static_cast<std::size_t>(j)), nullptr);
}

void CProjectView::MergeAll()
{
    const MetaItem selected = GetSelectedMetaItem();
    m_document.MergeItems(selected, EveryChild(selected));
}

void CProjectView::MergeWithPrevious()
{
    const SelectedRow s = Selected(*this);
    if (m_document.MergeItems(s.parent, IndexSet{static_cast<IndexSet::Index>(s.index - 1),
                                                 static_cast<IndexSet::Index>(s.index)}))
        m_document.SelectItem(ChildOf(s.parent, static_cast<std::size_t>(s.index - 1)), nullptr);
}

