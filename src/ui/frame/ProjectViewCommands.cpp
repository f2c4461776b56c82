// The project tree's commands: the table of what each command does and
// when it is enabled, then the rules and the handlers the rows name. Every
// change goes through the document as one undo step; the tree follows the
// hints that come back.
#include "ui/frame/ProjectView.h"

#include "app/commands/CommandIds.h"
#include "app/doc/Clipboard.h"
#include "app/doc/SelectionCommands.h"
#include "app/docapi/DocUi.h"
#include "controls/qt/ColumnTreeView.h"

namespace {

bool IsWay(MetaItemKind kind)
{
    return kind == MetaItemKind::Route || kind == MetaItemKind::Track || kind == MetaItemKind::TrackSegment;
}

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

    // The row as the one child of its parent it names.
    IndexSet Own() const { return IndexSet::FromIndex(static_cast<IndexSet::Index>(index < 0 ? 0 : index)); }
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
        // Edit/Insert: the waypoint list, a list or a way.
        {CmdId::EditInsert, CmdId::EditInsert, Row::EnabledWhen<&V::CanInsert>, RunMember<&V::InsertItem>},
        // Edit/Delete, Cut and Copy: a route, track or track segment.
        {CmdId::EditDelete, CmdId::EditDelete, Row::EnabledWhen<&V::IsWaySelected>, RunMember<&V::DeleteItem>},
        {CmdId::EditCut, CmdId::EditCut, Row::EnabledWhen<&V::IsWaySelected>, RunMember<&V::CutItem>},
        {CmdId::EditCopy, CmdId::EditCopy, Row::EnabledWhen<&V::IsWaySelected>, RunMember<&V::CopyItem>},
        // Edit/Paste: the clipboard offers what goes into or beside the row.
        {CmdId::EditPaste, CmdId::EditPaste, Row::EnabledWhen<&V::CanPaste>, RunMember<&V::Paste>},
        // Edit/Properties: the project, a route or a track.
        {CmdId::EditProperties, CmdId::EditProperties, Row::EnabledWhen<&V::CanEditProperties>,
         RunMember<&V::EditProperties>},
        // Edit/Copy Special/Copy CSV: always.
        {CmdId::EditCopyCsv, CmdId::EditCopyCsv, Row::AlwaysEnabled, RunMember<&V::CopyCsv>},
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
        // View/Arrange Fields: always.
        {CmdId::ViewArrangeFields, CmdId::ViewArrangeFields, Row::AlwaysEnabled, RunMember<&V::ArrangeFields>},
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
    return {.holds = SelectionKind::Project | SelectionKind::Lists | SelectionKind::Ways,
            .selected = SelectionKind::Of(selected.kind),
            .count = selected.IsNone() ? 0u : 1u,
            .element = selected};
}

void CProjectView::KeepSelected(const MetaItem& element) const
{
    // A changed element's rows are built anew: select it again.
    m_document.SelectItem(element, nullptr);
}

// --- rules ---------------------------------------------------------------------------------------

bool CProjectView::ClipboardOffers(ClipboardFormat format) const
{
    IDocClipboard* clipboard = m_document.GetUi().GetClipboard();
    return clipboard != nullptr && clipboard->HasFormat(format);
}

bool CProjectView::CanInsert() const
{
    const MetaItemKind kind = GetSelectedMetaItem().kind;
    return kind == MetaItemKind::WaypointList || kind == MetaItemKind::RouteList || kind == MetaItemKind::TrackList ||
           IsWay(kind);
}

bool CProjectView::IsWaySelected() const { return IsWay(GetSelectedMetaItem().kind); }

bool CProjectView::CanPaste() const
{
    const MetaItem& selected = GetSelectedMetaItem();
    if (selected.IsNone())
        return false;
    const MetaItemKind kind = selected.kind;
    return (ClipboardOffers(ClipboardFormat::Routes) &&
            (kind == MetaItemKind::Route || kind == MetaItemKind::RouteList)) ||
           (ClipboardOffers(ClipboardFormat::Tracks) &&
            (kind == MetaItemKind::Track || kind == MetaItemKind::TrackList)) ||
           (ClipboardOffers(ClipboardFormat::TrackSegments) &&
            (kind == MetaItemKind::TrackSegment || kind == MetaItemKind::Track));
}

bool CProjectView::CanEditProperties() const
{
    const MetaItemKind kind = GetSelectedMetaItem().kind;
    return kind == MetaItemKind::Project || IsRouteOrTrack(kind);
}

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

void CProjectView::InsertItem()
{
    const MetaItem selected = GetSelectedMetaItem();
    m_document.InsertNewItem(selected, -1);
}

void CProjectView::DeleteItem()
{
    const SelectedRow s = Selected(*this);
    m_document.DeleteItem(s.parent, s.Own(), false);
}

void CProjectView::CutItem()
{
    const SelectedRow s = Selected(*this);
    m_document.DeleteItem(s.parent, s.Own(), true);
}

void CProjectView::CopyItem()
{
    const SelectedRow s = Selected(*this);
    m_document.CopyItem(s.parent, s.Own());
}

void CProjectView::Paste()
{
    QTreeWidgetItem* row = GetTreeCtrl().currentItem();
    const MetaItem selected = GetMetaItem(row);
    if (selected.IsNone())
        return;
    // The first format offered decides whether the items go beside the row.
    MetaItemKind sibling = MetaItemKind::None;
    if (ClipboardOffers(ClipboardFormat::Routes))
        sibling = MetaItemKind::Route;
    else if (ClipboardOffers(ClipboardFormat::Tracks))
        sibling = MetaItemKind::Track;
    else if (ClipboardOffers(ClipboardFormat::TrackSegments))
        sibling = MetaItemKind::TrackSegment;
    if (sibling != MetaItemKind::None && selected.kind == sibling)
        m_document.Paste(GetMetaItem(row->parent()), GetChildIndex(row));
    else
        m_document.Paste(selected, -1);
}

void CProjectView::EditProperties()
{
    const MetaItem selected = GetSelectedMetaItem();
    m_document.EditItemProperties(selected);
}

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

