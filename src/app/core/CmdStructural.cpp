/*
 * Carries out undoable edits on the children of lists, routes, tracks and segments: removing,
 * inserting, merging, shifting, reordering and reversing. Children that leave the project move
 * into holders owned by the command and come back as the same objects. Undo relies on indices kept
 * from Do, so it must meet the arrays just as Do left them, with later commands undone first.
 * Views hear of a removal before and after it, and of an insertion or a new order afterwards;
 * without a view the edits run silently. One helper picks the typed child array by kind, so most
 * commands need a single body for all of them.
 */
#include "app/core/CmdStructural.h"

#include "app/docapi/DocView.h"
#include "geo/model/ProjectContent.h"

#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// Calls f with the array that holds the element's children (points, routes,
// tracks or segments). False, without calling f, for an element without
// children of its own or a reference without an element.
template <class F>
bool WithChildArray(const MetaItem& item, F&& f)
{
    // The getters below are dereferenced, so a reference without an element has to be turned away
    // before its kind is looked at.
    if (item.item == nullptr)
        return false;
    switch (item.kind) {
    case MetaItemKind::WaypointList:
    case MetaItemKind::Route:
    case MetaItemKind::TrackSegment:
        // Waypoint lists, routes and segments are all passed as their base array of points, so f
        // sees one type for the three.
        f(static_cast<SmartArray<Waypoint>&>(*item.GetPoints()));
        return true;
    case MetaItemKind::RouteList:
        f(*item.GetRouteList());
        return true;
    case MetaItemKind::TrackList:
        f(*item.GetTrackList());
        return true;
    case MetaItemKind::Track:
        f(static_cast<SmartArray<TrkSeg>&>(*item.GetTrack()));
        return true;
    default:
        return false;
    }
}

// Indexing an array yields an element pointer; stripping the pointer gives the element type.
// Callbacks need it to cast untyped pointers back before they hand them to the array.
template <class Array>
using ElementOf = std::remove_pointer_t<decltype(std::declval<Array&>()[0])>;

// Runs the same switch with an empty callback, so this answer cannot drift from what
// WithChildArray accepts.
bool HasChildArray(const MetaItem& item)
{
    return WithChildArray(item, [](auto&) {});
}

// The end is exclusive: first 3 and count 2 become FromRange(3, 5), the indices 3 and 4.
IndexSet Range(std::int64_t first, std::int64_t count)
{
    return IndexSet::FromRange(static_cast<IndexSet::Index>(first), static_cast<IndexSet::Index>(first + count));
}

void Notify(IDocView* view, HintCode code, const MetaItem& item, const IndexSet& children)
{
    if (view == nullptr)
        return;
    // The hint lives on the stack and is valid only while UpdateAllViews runs.
    CUpdateHint hint(item, children);
    view->UpdateAllViews(code, &hint);
}

// Marks the document modified as well, unlike Notify, which a removal calls twice and whose
// callers therefore do the marking themselves once the change is complete.
void NotifyOrder(IDocView* view, const MetaItem& item)
{
    if (view == nullptr)
        return;
    CUpdateHint hint(item);
    view->UpdateAllViews(HintCode::OrderChanged, &hint);
    view->SetModified();
}

void SetModified(IDocView* view)
{
    if (view != nullptr)
        view->SetModified();
}

} // namespace

// ---------------------------------------------------------------------------
// CmdDeleteItems

CmdDeleteItems::CmdDeleteItems(const std::wstring& name, IDocView* view, const MetaItem& item,
                               const IndexSet& children)
    : Cmd(name), m_view(view), m_item(item), m_children(children)
{
}

CmdDeleteItems::~CmdDeleteItems() = default;

// Remembers the children by address instead of by index, so that a later Do finds them even when
// other steps have shifted their places.
void CmdDeleteItems::PinChildren()
{
    m_pinned = true;
    m_pinnedElements.clear();
    // The indices are judged against the children present now. The verdict is kept because they
    // may no longer describe the same elements when Do runs.
    m_pinnedFits = HasChildArray(m_item) && NamesChildren(m_item, m_children);
    if (!m_pinnedFits)
        return;
    for (IndexSet::Index index : m_children) {
        MetaItem child;
        child.SetToChild(m_item, static_cast<std::size_t>(index));
        m_pinnedElements.push_back(child.item);
    }
}

bool CmdDeleteItems::Do()
{
    // A set that does not fit would be refused by the removal after the
    // command had taken the children: it would then hold (and one day delete)
    // elements that are still in the project.
    const bool fits = m_pinned ? m_pinnedFits : NamesChildren(m_item, m_children);
    if (!HasChildArray(m_item) || !fits) {
        SetState(Failed);
        return false;
    }
    if (m_pinned) {
        // Where the pinned children stand now; those that have gone are passed over.
        IndexSet now;
        WithChildArray(m_item, [this, &now](auto& array) {
            using Element = ElementOf<decltype(array)>;
            // If B and D are pinned at 1 and 3 and an earlier step removes the child at 0, they
            // are found at 0 and 2.
            for (const void* element : m_pinnedElements) {
                const auto at = array.IndexOf(static_cast<const Element*>(element));
                if (at >= 0)
                    now.insert(static_cast<IndexSet::Index>(at));
            }
        });
        // With all pinned children gone the command counts as done, not failed, and has nothing to
        // undo.
        if (now.empty()) {
            SetUndoMode(NothingToDo);
            SetState(Done);
            return true;
        }
        // The places just found replace the original ones, so that the records, the hints and Undo
        // all speak of the array as it is now.
        m_children = now;
    }

    // Every record exists before the first child is taken, so nothing can
    // fail between taking the children and removing them from the project.
    m_removed.clear();
    m_removed.reserve(m_children.size());
    for (IndexSet::Index index : m_children) {
        auto record = std::make_unique<Removed>();
        record->index = index;
        m_removed.push_back(std::move(record));
    }
    // All children are still in the array during this loop, so no index has shifted yet. Both
    // loops walk the set in the same order, which keeps k in step with the records.
    std::size_t k = 0;
    for (IndexSet::Index index : m_children) {
        MetaItem child;
        child.SetToChild(m_item, static_cast<std::size_t>(index));
        m_removed[k++]->child.Attach(child);
    }

    // Sent while the children are still in place, so that views can look them up by these indices.
    Notify(m_view, HintCode::ChildrenRemoving, m_item, m_children);
    // The records hold the children by now; the array only drops its pointers.
    WithChildArray(m_item, [this](auto& array) { array.RemoveItemsAt(m_children); });
    Notify(m_view, HintCode::ChildrenRemoved, m_item, m_children);
    SetModified(m_view);

    // A segment without points goes too.
    TrkSeg* segment = m_item.GetTrackSegment();
    if (segment != nullptr && segment->empty() && m_item.parent != nullptr) {
        const auto at = m_item.parent->IndexOf(segment);
        if (at >= 0) {
            // A nested command on the parent track removes the emptied segment. Its own target is
            // a track and not a segment, so the nesting ends after one level.
            m_followUp = std::make_unique<CmdDeleteItems>(EmptyCmdName(), m_view, MetaItem::OfTrack(m_item.parent),
                                                          IndexSet::FromIndex(static_cast<IndexSet::Index>(at)));
            m_followUp->Do();
        }
    }
    SetState(Done);
    return true;
}

bool CmdDeleteItems::Undo()
{
    // The last step of Do is reversed first, so the segment is back in its track before its points
    // return. After the reset a redo decides afresh whether a follow-up is needed.
    if (m_followUp) {
        m_followUp->Undo();
        m_followUp.reset();
    }
    // In ascending index order, so every child returns to its old place; a
    // run of neighbouring places goes back in one insertion (one by one, a
    // long run would shift the array's tail once per child).
    bool ok = true;
    for (std::size_t first = 0; first < m_removed.size();) {
        std::size_t end = first + 1;
        // Removed indices 2, 3, 4 and 7 form two runs: three children go in at 2, then one at 7.
        // By then everything in front of 7 is back, so that index is right again.
        while (end < m_removed.size() && m_removed[end]->index == m_removed[end - 1]->index + 1)
            ++end;
        // The call stands left of the && so that it runs even after an earlier failure: each run
        // is attempted, and ok stays false once one has failed.
        ok = WithChildArray(m_item,
                            [this, first, end](auto& array) {
                                using Element = ElementOf<decltype(array)>;
                                std::vector<Element*> run;
                                run.reserve(end - first);
                                for (std::size_t k = first; k < end; ++k) {
                                    MetaItem child;
                                    // Detach takes the child from its record before the array
                                    // receives the pointer, so that the two do not both own it.
                                    m_removed[k]->child.Detach(child);
                                    run.push_back(static_cast<Element*>(child.item));
                                }
                                array.InsertAt(run.data(), run.size(),
                                               static_cast<std::ptrdiff_t>(m_removed[first]->index));
                            }) &&
             ok;
        first = end;
    }
    Notify(m_view, HintCode::ChildrenInserted, m_item, m_children);
    SetModified(m_view);
    m_removed.clear();
    SetState(ok ? Undone : Failed);
    return ok;
}

// ---------------------------------------------------------------------------
// CmdInsertItems

CmdInsertItems::CmdInsertItems(const std::wstring& name, IDocView* view, const MetaItem& target,
                               const MetaItem& source, std::int64_t index)
    : Cmd(name), m_view(view), m_target(target), m_source(source), m_index(index),
      m_count(static_cast<std::int64_t>(m_source.Get().GetChildCount()))
{
    // Any index outside 0 to n means the end: with four children, -1 and 9 both become 4.
    const auto n = static_cast<std::int64_t>(m_target.GetChildCount());
    if (m_index < 0 || m_index > n)
        m_index = n;
}

CmdInsertItems::CmdInsertItems(const std::wstring& name, IDocView* view, const MetaItem& target,
                               const MetaItem& source, const IndexSet& sourceChildren, std::int64_t index)
    : CmdInsertItems(name, view, target, source, index)
{
    // A constructor cannot return a failure, so a set that does not fit the source is remembered
    // here and refused by Do.
    m_refused = !NamesChildren(source, sourceChildren);
    IndexSet dropped;
    // The delegated constructor took in all children, so those not chosen are sorted out again.
    // With four children and {1, 3} chosen, dropped becomes {0, 2}.
    for (std::size_t i = 0; i < m_source.Get().GetChildCount(); ++i) {
        if (!sourceChildren.contains(i))
            dropped.insert(i);
    }
    WithChildArray(m_source.Get(), [&dropped](auto& array) { array.RemoveIndices(dropped); });
    // Counted again because the delegated constructor counted the dropped children too.
    m_count = static_cast<std::int64_t>(m_source.Get().GetChildCount());
}

CmdInsertItems::~CmdInsertItems() = default;

// Describes the children's place in the target only after Do has settled m_index.
IndexSet CmdInsertItems::InsertedRange() const
{
    return Range(m_index, m_count);
}

bool CmdInsertItems::Do()
{
    // The target may have shrunk since construction (an earlier step of the
    // same macro): the children then land at its end, and the range announced
    // and later undone must say so.
    const auto n = static_cast<std::int64_t>(m_target.GetChildCount());
    if (m_index > n)
        m_index = n;
    // m_refused is tested first, so a refused set moves nothing. A successful move leaves the
    // elements in the target until Undo fetches them back.
    if (m_refused || !m_target.MoveChildren(m_source.Get(), Range(0, m_count), m_index)) {
        SetState(Failed);
        return false;
    }
    Notify(m_view, HintCode::ChildrenInserted, m_target, InsertedRange());
    SetModified(m_view);
    SetState(Done);
    return true;
}

// Moves the inserted elements back into m_source in their order, so that a redo inserts the same
// objects and pointers held by later commands stay meaningful.
bool CmdInsertItems::Undo()
{
    const IndexSet range = InsertedRange();
    Notify(m_view, HintCode::ChildrenRemoving, m_target, range);
    if (!m_source.Get().MoveChildren(m_target, range, 0)) {
        SetState(Failed);
        return false;
    }
    Notify(m_view, HintCode::ChildrenRemoved, m_target, range);
    SetModified(m_view);
    SetState(Undone);
    return true;
}

// ---------------------------------------------------------------------------
// CmdMergeItems

namespace {

// Only containers whose children hold children of their own can be merged; single points have
// nothing to join.
bool IsMergeContainer(const MetaItem& item)
{
    return item.item != nullptr && (item.kind == MetaItemKind::RouteList || item.kind == MetaItemKind::TrackList ||
                                    item.kind == MetaItemKind::Track);
}

} // namespace

CmdMergeItems::CmdMergeItems(const std::wstring& name, IDocView* view, const MetaItem& container,
                             const IndexSet& children)
    : Cmd(name), m_view(view), m_container(container), m_children(children)
{
    // One child merges into itself; a set that runs past the end is refused
    // by Do, however few it names.
    if (m_children.size() < 2 && NamesChildren(m_container, m_children))
        SetUndoMode(NothingToDo);
    // m_holding is for the original children and m_result for the merged one. Both have the
    // container's kind so that children can move between them. For other kinds they stay unset and
    // Do refuses.
    if (IsMergeContainer(m_container)) {
        m_holding.CreateEmpty(m_container);
        m_result.CopyFrom(m_holding);
    }
}

CmdMergeItems::~CmdMergeItems() = default;

// Clones the first held child and adds copies of the others' contents in order. The originals stay
// in m_holding for Undo. At least one child must be held, since element 0 is read without a check;
// Do makes sure of that.
bool CmdMergeItems::BuildMerged()
{
    const MetaItem& held = m_holding.Get();
    const MetaItem& result = m_result.Get();
    switch (m_container.kind) {
    case MetaItemKind::RouteList: {
        const SmartArray<Route>& routes = *held.GetRouteList();
        auto merged = std::make_unique<Route>(*routes[0]);
        for (std::size_t i = 1; i < routes.size(); ++i)
            merged->InsertCopiesAll(*routes[i]);
        result.GetRouteList()->Append(std::move(merged));
        return true;
    }
    case MetaItemKind::TrackList: {
        const SmartArray<Track>& tracks = *held.GetTrackList();
        // Merging tracks gathers their segments without joining them: tracks of two and three
        // segments give one of five.
        auto merged = std::make_unique<Track>(*tracks[0]);
        for (std::size_t i = 1; i < tracks.size(); ++i)
            merged->InsertCopiesAll(*tracks[i]);
        result.GetTrackList()->Append(std::move(merged));
        return true;
    }
    case MetaItemKind::Track: {
        const Track& segments = *held.GetTrack();
        // Within one track the children are segments, so here the points themselves are strung
        // together into a single segment.
        auto merged = std::make_unique<TrkSeg>(*segments[0]);
        for (std::size_t i = 1; i < segments.size(); ++i)
            merged->InsertCopiesAll(*segments[i]);
        result.GetTrack()->Append(std::move(merged));
        return true;
    }
    default:
        return false;
    }
}

bool CmdMergeItems::Do()
{
    if (m_children.size() < 2 && NamesChildren(m_container, m_children))
        return true;
    // Checked first: with a set that does not fit nothing would be held and
    // there would be no first element to build the merged one from.
    if (!IsMergeContainer(m_container) || m_holding.Get().kind != m_container.kind ||
        !NamesChildren(m_container, m_children)) {
        SetState(Failed);
        return false;
    }
    // The lowest chosen index. The other chosen children stand behind it, so taking them out does
    // not shift this place: for {2, 5} the merged element goes in at 2.
    const IndexSet::Index first = *m_children.begin();

    Notify(m_view, HintCode::ChildrenRemoving, m_container, m_children);
    m_holding.Get().MoveChildren(m_container, m_children, 0);
    Notify(m_view, HintCode::ChildrenRemoved, m_container, m_children);

    // Built on the first run only. On a redo the merged element is waiting in m_result, where Undo
    // put it, and the same object goes in again.
    if (GetState() == New && !BuildMerged()) {
        SetState(Failed);
        return false;
    }
    if (!m_container.MoveChildren(m_result.Get(), IndexSet::FromIndex(0), static_cast<std::int64_t>(first))) {
        SetState(Failed);
        return false;
    }
    Notify(m_view, HintCode::ChildrenInserted, m_container, IndexSet::FromIndex(first));
    SetModified(m_view);
    SetState(Done);
    return true;
}

bool CmdMergeItems::Undo()
{
    if (m_children.size() < 2)
        return true;
    const IndexSet::Index first = *m_children.begin();
    const IndexSet merged = IndexSet::FromIndex(first);

    Notify(m_view, HintCode::ChildrenRemoving, m_container, merged);
    // The merged element has to leave first, because the original indices count places without it.
    if (!m_result.Get().MoveChildren(m_container, merged, 0)) {
        SetState(Failed);
        return false;
    }
    Notify(m_view, HintCode::ChildrenRemoved, m_container, merged);
    // Takes the head of m_holding each time and goes up through the indices. For {2, 5} the first
    // child returns to 2 and the second then to 5, where everything in front of it is already
    // back.
    for (IndexSet::Index index : m_children)
        m_container.MoveChildren(m_holding.Get(), IndexSet::FromIndex(0), static_cast<std::int64_t>(index));
    Notify(m_view, HintCode::ChildrenInserted, m_container, m_children);
    SetModified(m_view);
    SetState(Undone);
    return true;
}

// ---------------------------------------------------------------------------
// CmdShiftItems

CmdShiftItems::CmdShiftItems(const std::wstring& name, IDocView* view, const MetaItem& item,
                             const IndexSet& children, std::int64_t target)
    : Cmd(name), m_view(view), m_item(item), m_children(children), m_target(target)
{
    if (HasChildArray(m_item))
        m_holding.CreateEmpty(m_item);
}

CmdShiftItems::~CmdShiftItems() = default;

bool CmdShiftItems::Do()
{
    if (!HasChildArray(m_item) || m_holding.Get().kind != m_item.kind || !NamesChildren(m_item, m_children)) {
        SetState(Failed);
        return false;
    }
    const MetaItem& holding = m_holding.Get();
    // The children leave before the target is applied, so m_target counts places among those that
    // remain. In A B C D, shifting {0, 1} to 1 leaves C D and gives C A B D.
    holding.MoveChildren(m_item, m_children, 0);
    // Clamped once and kept, so that Undo finds the children where Do put them.
    const auto remaining = static_cast<std::int64_t>(m_item.GetChildCount());
    if (m_target < 0 || m_target > remaining)
        m_target = remaining;
    m_item.MoveChildren(holding, Range(0, static_cast<std::int64_t>(m_children.size())), m_target);
    NotifyOrder(m_view, m_item);
    SetState(Done);
    return true;
}

bool CmdShiftItems::Undo()
{
    const MetaItem& holding = m_holding.Get();
    // The shifted children stand in one block from m_target on, however scattered they were
    // before.
    if (!holding.MoveChildren(m_item, Range(m_target, static_cast<std::int64_t>(m_children.size())), 0)) {
        SetState(Failed);
        return false;
    }
    // Ascending order puts each child back at its old index. From C A B D the block A B is taken
    // out, then A goes to 0 and B to 1, which gives A B C D.
    for (IndexSet::Index index : m_children)
        m_item.MoveChildren(holding, IndexSet::FromIndex(0), static_cast<std::int64_t>(index));
    NotifyOrder(m_view, m_item);
    SetState(Undone);
    return true;
}

// ---------------------------------------------------------------------------
// CmdReorderItems

namespace {

// Range and repetition are the only things to test: n values below n without a repeat must name
// every index once. An empty order passes.
bool IsPermutation(const std::vector<std::uint64_t>& order)
{
    std::vector<bool> seen(order.size(), false);
    for (std::uint64_t i : order) {
        if (i >= order.size() || seen[static_cast<std::size_t>(i)])
            return false;
        seen[static_cast<std::size_t>(i)] = true;
    }
    return true;
}

} // namespace

CmdReorderItems::CmdReorderItems(const std::wstring& name, IDocView* view, const MetaItem& item,
                                 const std::vector<std::uint64_t>& order)
    : Cmd(name), m_view(view), m_item(item), m_order(order)
{
    // A permutation that never steps down is the identity, so there would be nothing to move. {0,
    // 2, 1} steps down at its last entry.
    bool descends = false;
    for (std::size_t i = 1; i < m_order.size() && !descends; ++i)
        descends = m_order[i] < m_order[i - 1];
    if (m_order.size() != m_item.GetChildCount() || !descends)
        SetUndoMode(NothingToDo);
}

CmdReorderItems::~CmdReorderItems() = default;

bool CmdReorderItems::Apply(bool inverse)
{
    // Routes, tracks and segments are refused here although they do have child arrays.
    const bool isList = m_item.kind == MetaItemKind::WaypointList || m_item.kind == MetaItemKind::RouteList ||
                        m_item.kind == MetaItemKind::TrackList;
    // An order that names a child twice would hold it twice and lose another.
    if (!isList || m_item.item == nullptr || m_order.size() != m_item.GetChildCount() || !IsPermutation(m_order))
        return false;
    WithChildArray(m_item, [this, inverse](auto& array) {
        using Element = ElementOf<decltype(array)>;
        const std::vector<Element*> now(array.begin(), array.end());
        std::vector<Element*> next(now.size());
        // m_order[i] is the old index of the child that goes to place i. For A B C, the order {2,
        // 0, 1} gives C A B; the inverse sends C back to 2, A to 0 and B to 1.
        for (std::size_t i = 0; i < now.size(); ++i) {
            const auto j = static_cast<std::size_t>(m_order[i]);
            if (inverse)
                next[j] = now[i];
            else
                next[i] = now[j];
        }
        // The same pointers in their new order: nothing is copied or freed.
        array.RemoveItemsAt(IndexSet::FromRange(0, now.size()));
        array.InsertAt(next.data(), next.size(), 0);
    });
    NotifyOrder(m_view, m_item);
    return true;
}

bool CmdReorderItems::Do()
{
    const bool ok = Apply(false);
    SetState(ok ? Done : Failed);
    return ok;
}

bool CmdReorderItems::Undo()
{
    // Reads the same m_order the other way round, so no inverse order has to be stored.
    const bool ok = Apply(true);
    SetState(ok ? Undone : Failed);
    return ok;
}

// ---------------------------------------------------------------------------
// CmdInvertOrder

CmdInvertOrder::CmdInvertOrder(const std::wstring& name, IDocView* view, const MetaItem& item)
    : Cmd(name), m_view(view), m_item(item)
{
}

CmdInvertOrder::~CmdInvertOrder() = default;

// Reversing twice restores the order, so Do and Undo share this method and nothing is recorded in
// between.
bool CmdInvertOrder::Invert()
{
    // A track has to be caught before the general case, which would accept it too but only turn
    // round the order of its segments.
    if (Track* track = m_item.GetTrack())
        track->InvertOrder();
    else if (!WithChildArray(m_item, [](auto& array) { array.Reverse(); }))
        return false;
    NotifyOrder(m_view, m_item);
    return true;
}

bool CmdInvertOrder::Do()
{
    const bool ok = Invert();
    SetState(ok ? Done : Failed);
    return ok;
}

bool CmdInvertOrder::Undo()
{
    const bool ok = Invert();
    SetState(ok ? Undone : Failed);
    return ok;
}
