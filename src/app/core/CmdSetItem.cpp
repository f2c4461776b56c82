/*
 * Writes one child of a container in place from a stored copy, and undoes that by writing the
 * other copy. The constructor takes both copies before anything changes; Do and Undo differ only
 * in the copy and the end state they pass to Apply. Apply writes through OverwriteChild with one
 * writer that lives as long as the command, so what one write sets aside is there for the next.
 */
#include "app/core/CmdSetItem.h"

#include "app/docapi/DocView.h"

namespace {

// The kinds whose children a property command overwrites.
bool HasChildren(MetaItemKind kind)
{
    return kind >= MetaItemKind::WaypointList && kind <= MetaItemKind::TrackSegment;
}

} // namespace

bool OverwriteChild(const MetaItem& container, std::size_t index, const MetaItem& value, InPlaceWriter& writer)
{
    MetaItem child;
    child.SetToChild(container, index);
    if (child.IsNone())
        return false;
    return writer.Write(child, value);
}

CmdSetItem::CmdSetItem(const std::wstring& name, IDocView* view, const MetaItem& container, std::uint64_t index,
                       const MetaItem& source, std::uint64_t sourceIndex)
    : Cmd(name), m_view(view), m_container(container), m_source(source), m_index(index), m_sourceIndex(sourceIndex)
{
    // On a mismatch both copies stay empty, which is what makes Apply fail later. Indices count
    // from 0, so index 3 in a container of 3 children is already refused.
    if (container.kind != source.kind || index >= container.GetChildCount() || sourceIndex >= source.GetChildCount())
        return;
    MetaItem child;
    child.SetToChild(container, static_cast<std::size_t>(index));
    m_oldValue.Assign(child);
    child.SetToChild(source, static_cast<std::size_t>(sourceIndex));
    m_newValue.Assign(child);
}

CmdSetItem::~CmdSetItem() = default;

bool CmdSetItem::Do() { return Apply(m_newValue, Done); }

bool CmdSetItem::Undo() { return Apply(m_oldValue, Undone); }

bool CmdSetItem::Apply(const MetaItemCopy& value, int state)
{
    // A command built from unfit items holds no value: it must not write.
    if (!HasChildren(m_container.kind) || value.Get().IsNone() ||
        !OverwriteChild(m_container, static_cast<std::size_t>(m_index), value.Get(), m_writer)) {
        SetState(Failed);
        return false;
    }
    if (m_view != nullptr) {
        CUpdateHint hint(m_container, IndexSet{m_index});
        m_view->UpdateAllViews(HintCode::PointsChanged, &hint);
        m_view->SetModified();
    }
    SetState(state);
    return true;
}
