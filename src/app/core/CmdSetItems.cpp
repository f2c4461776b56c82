/*
 * Overwrites a chosen set of children from a stored copy of the whole item, and undoes it from a
 * second copy. The two constructors differ in how they fill the new copy: from an edited source,
 * or from the item itself with some fields replaced. Do and Undo then share Apply, which checks
 * the whole index set before it writes children one by one through OverwriteChild.
 */
#include "app/core/CmdSetItems.h"

#include "app/core/CmdSetItem.h"
#include "app/docapi/DocView.h"

namespace {

bool HasChildren(MetaItemKind kind)
{
    return kind >= MetaItemKind::WaypointList && kind <= MetaItemKind::TrackSegment;
}

bool HasPoints(MetaItemKind kind)
{
    return kind == MetaItemKind::WaypointList || kind == MetaItemKind::Route || kind == MetaItemKind::TrackSegment;
}

} // namespace

CmdSetItems::CmdSetItems(const std::wstring& name, IDocView* view, const MetaItem& item, const MetaItem& source,
                         const IndexSet& children)
    : Cmd(name), m_view(view), m_item(item), m_source(source), m_children(children)
{
    // Both copies stay empty, so the comparison of kinds in Apply fails the command.
    if (item.kind != source.kind)
        return;
    m_oldValues.Assign(item);
    m_newValues.Assign(source);
}

CmdSetItems::CmdSetItems(const std::wstring& name, IDocView* view, const MetaItem& item, const IndexSet& children,
                         const Waypoint& values, unsigned fields)
    : Cmd(name), m_view(view), m_item(item), m_children(children)
{
    m_oldValues.Assign(item);
    m_newValues.Assign(item);
    // Only a set that fits is applied; Do refuses one that does not.
    const MetaItem& copy = m_newValues.Get();
    if (!HasPoints(copy.kind) || !NamesChildren(copy, children))
        return;
    // These are the points of the command's own copy; the item itself changes only when Do runs.
    Wpts* points = copy.GetPoints();
    for (IndexSet::Index i : children)
        (*points)[static_cast<std::size_t>(i)]->AssignFields(values, fields);
}

CmdSetItems::~CmdSetItems() = default;

bool CmdSetItems::Do() { return Apply(m_newValues, Done); }

bool CmdSetItems::Undo() { return Apply(m_oldValues, Undone); }

bool CmdSetItems::Apply(const MetaItemCopy& values, int state)
{
    if (!HasChildren(m_item.kind) || values.Get().kind != m_item.kind) {
        SetState(Failed);
        return false;
    }
    std::size_t count = 0;
    // Both sides are checked before the first write, so no part of an unfit set is applied: {1, 7}
    // on a route of 5 points writes nothing, count stays 0 against a size of 2, and the command
    // fails.
    if (NamesChildren(m_item, m_children) && NamesChildren(values.Get(), m_children)) {
        MetaItem value;
        for (IndexSet::Index i : m_children) {
            value.SetToChild(values.Get(), static_cast<std::size_t>(i));
            OverwriteChild(m_item, static_cast<std::size_t>(i), value, m_writer);
        }
        count = m_children.size();
    }
    if (count != 0 && m_view != nullptr) {
        CUpdateHint hint(m_item, m_children);
        m_view->UpdateAllViews(HintCode::PointsChanged, &hint);
        m_view->SetModified();
    }
    // An empty set gives 0 == 0 and so succeeds, without a broadcast.
    const bool ok = count == m_children.size();
    SetState(ok ? state : Failed);
    return ok;
}
