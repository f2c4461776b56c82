/*
 * Renames points by exchanging prepared values with the ones in the document. The first Do formats
 * a value set for each point in walk order, and Exchange swaps these sets with the points, after
 * which the command holds the old values; Undo and a redo are further swaps. No value set records
 * which point it belongs to, so each walk over the target must give the same points in the same
 * order. MakePreview uses the same computed values but writes them to copies.
 */
#include "app/core/CmdRenamePoints.h"

#include "app/core/RenamePattern.h"
#include "app/docapi/DocView.h"
#include "geo/model/MetaIterator.h"
#include "geo/model/Route.h"
#include "geo/model/Track.h"
#include "geo/model/Waypoint.h"
#include "geo/model/Wpts.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace {

std::int64_t SystemClock()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

// With no switch set the command could change nothing, so it gets the mode that lets the processor
// drop it unrun.
int UndoModeOf(const RenamingScheme& scheme)
{
    const unsigned all = RenamingScheme::ChangeName | RenamingScheme::ChangeComment | RenamingScheme::ChangeSymbol;
    return (scheme.switches & all) != 0 ? Cmd::Undoable : Cmd::NothingToDo;
}

bool IsTrackPoint(const MetaItem& container)
{
    return container.kind == MetaItemKind::TrackSegment;
}

} // namespace

CmdRenamePoints::CmdRenamePoints(const std::wstring& name, IDocView* view, const MetaItem& item,
                                 const RenamingScheme& scheme)
    : Cmd(name, UndoModeOf(scheme))
    , m_view(view)
    , m_selectionTarget(false)
    , m_item(item)
    , m_scheme(scheme)
    , m_clock(SystemClock)
{
}

CmdRenamePoints::CmdRenamePoints(const std::wstring& name, IDocView* view, const ItemPointSelections& selection,
                                 const RenamingScheme& scheme)
    : Cmd(name, UndoModeOf(scheme))
    , m_view(view)
    , m_selectionTarget(true)
    , m_selection(selection)
    , m_scheme(scheme)
    , m_clock(SystemClock)
{
}

CmdRenamePoints::~CmdRenamePoints() = default;

// Builds a fresh iterator for each pass. Computing, previewing and exchanging match points to
// values by their place in this walk, so they must all obtain it here.
std::unique_ptr<IMetaIterator> CmdRenamePoints::Walk() const
{
    if (m_selectionTarget)
        return std::make_unique<MetaItemSetIterator>(m_selection);
    return std::make_unique<MetaItemIterator>(m_item);
}

void CmdRenamePoints::ComputeNewValues(std::vector<Values>& values) const
{
    const bool names = (m_scheme.switches & RenamingScheme::ChangeName) != 0;
    const bool comments = (m_scheme.switches & RenamingScheme::ChangeComment) != 0;
    const bool symbols = (m_scheme.switches & RenamingScheme::ChangeSymbol) != 0;
    // Read once, so the name and comment patterns work with the same time for all points of a run.
    const std::int64_t now = m_clock ? m_clock() : SystemClock();
    RenamePattern namePattern;
    RenamePattern commentPattern;
    if (names) {
        namePattern.Compile(m_scheme.namePattern);
        namePattern.SetTime(now);
    }
    if (comments) {
        commentPattern.Compile(m_scheme.commentPattern);
        commentPattern.SetTime(now);
    }
    // One value set for each place in the walk. A place without a waypoint keeps its empty set, so
    // the sets after it do not shift.
    values.assign(m_selectionTarget ? CountSelectedPoints(m_selection) : m_item.CountPoints(), Values{});
    const std::unique_ptr<IMetaIterator> walk = Walk();
    for (std::size_t i = 0; i < values.size() && walk->Next(); ++i) {
        const MetaItem& container = walk->GetContainer();
        const Waypoint* point = walk->GetWaypoint();
        if (point == nullptr)
            continue;
        const std::wstring* prefix = nullptr;
        const std::wstring* group = nullptr;
        static const std::wstring none;
        // The container decides the prefix and the group name: a route gives its own name, a track
        // segment that of its parent. For a waypoint list, or a segment without a parent, group
        // stays null.
        switch (container.kind) {
        case MetaItemKind::WaypointList: prefix = &m_scheme.waypointPrefix; break;
        case MetaItemKind::Route:
            prefix = &m_scheme.routePointPrefix;
            group = &container.GetRoute()->name;
            break;
        case MetaItemKind::TrackSegment:
            prefix = &m_scheme.trackPointPrefix;
            if (container.parent != nullptr)
                group = &container.parent->name;
            break;
        default: break;
        }
        // Both parts are widened to 64 bits before they are added. An index of 4 with a start
        // index of 10 gives 14.
        const std::int64_t overall =
            static_cast<std::int64_t>(walk->GetIndex()) + static_cast<std::int64_t>(m_scheme.startIndex);
        const std::wstring& kindPrefix = prefix != nullptr ? *prefix : none;
        if (names) {
            // The point is passed with its current contents. Nothing is written to the document
            // until all values are computed, so a pattern can't pick up a name given in the same
            // run.
            values[i].name = namePattern.Format(overall, walk->GetIndexInWay(), walk->GetIndexInList(), kindPrefix,
                                                group, *point);
        }
        // Track points get a new name only. Exchange and MakePreview make the same exception, and
        // the three must agree.
        if (IsTrackPoint(container))
            continue;
        if (comments) {
            values[i].comment = commentPattern.Format(overall, walk->GetIndexInWay(), walk->GetIndexInList(),
                                                      kindPrefix, group, *point);
        }
        // Keeps the low 16 bits: 0x12345 becomes 0x2345.
        if (symbols)
            values[i].symbol = static_cast<std::int16_t>(static_cast<std::uint16_t>(m_scheme.symbol & 0xFFFF));
    }
}

void CmdRenamePoints::MakePreview(Wpts& preview) const
{
    std::vector<Values> values;
    ComputeNewValues(values);
    preview.SetSize(values.size());
    const std::unique_ptr<IMetaIterator> walk = Walk();
    for (std::size_t i = 0; i < values.size() && walk->Next(); ++i) {
        const Waypoint* point = walk->GetWaypoint();
        if (point == nullptr)
            continue;
        Waypoint& copy = *preview[i];
        // Copies the whole point first, so fields whose switch is off show their present values.
        // The document's point is only read.
        copy = *point;
        if ((m_scheme.switches & RenamingScheme::ChangeName) != 0)
            copy.name = values[i].name;
        if (IsTrackPoint(walk->GetContainer()))
            continue;
        if ((m_scheme.switches & RenamingScheme::ChangeComment) != 0)
            copy.comment = values[i].comment;
        if ((m_scheme.switches & RenamingScheme::ChangeSymbol) != 0)
            copy.symbol = values[i].symbol;
    }
}

void CmdRenamePoints::Exchange(bool backwards)
{
    const bool names = (m_scheme.switches & RenamingScheme::ChangeName) != 0;
    const bool comments = (m_scheme.switches & RenamingScheme::ChangeComment) != 0;
    const bool symbols = (m_scheme.switches & RenamingScheme::ChangeSymbol) != 0;

    // The points in walk order, whether each is a track point, and where
    // each container's points end (the index past its last, and the container).
    std::vector<Waypoint*> points;
    // Remembered from the walk because the swaps below go by index, perhaps backwards, while the
    // iterator only moves forwards.
    std::vector<char> trackPoint;
    std::vector<std::pair<std::size_t, MetaItem>> containerEnds;
    points.reserve(m_values.size());
    trackPoint.reserve(m_values.size());
    {
        const std::unique_ptr<IMetaIterator> walk = Walk();
        for (std::size_t i = 0; i < m_values.size() && walk->Next(); ++i) {
            points.push_back(walk->GetWaypoint());
            trackPoint.push_back(IsTrackPoint(walk->GetContainer()) ? 1 : 0);
            if (walk->IsLastInContainer())
                containerEnds.emplace_back(i + 1, walk->GetContainer());
        }
    }

    std::vector<char> changed(points.size(), 0);
    for (std::size_t k = 0; k < points.size(); ++k) {
        // Undo has to go backwards in case the walk meets one point twice. Take a point named A
        // with the new names X and Y: going forwards, the sets end up holding A and X and the
        // point is Y. Backwards, the second set restores X and the first restores A; forwards
        // again, the point would end as X.
        const std::size_t i = backwards ? points.size() - 1 - k : k;
        Waypoint* point = points[i];
        if (point == nullptr)
            continue;
        Values& values = m_values[i];
        // Equal values are not marked as changed, so a container in which nothing differs causes
        // no hint and does not set the modified flag.
        if (names && values.name != point->name) {
            values.name.swap(point->name);
            changed[i] = 1;
        }
        if (trackPoint[i] == 0) {
            if (comments && values.comment != point->comment) {
                values.comment.swap(point->comment);
                changed[i] = 1;
            }
            if (symbols && values.symbol != point->symbol) {
                std::swap(values.symbol, point->symbol);
                changed[i] = 1;
            }
        }
    }

    // One hint for every container with a changed point, in walk order.
    if (m_view == nullptr)
        return;
    // Each container covers the places from the previous end up to its own. Two containers of 3
    // and 2 points have the ends 3 and 5, so the places 0 to 2 and 3 to 4 are checked.
    std::size_t from = 0;
    for (const auto& [end, container] : containerEnds) {
        if (std::any_of(changed.begin() + static_cast<std::ptrdiff_t>(from),
                        changed.begin() + static_cast<std::ptrdiff_t>(end), [](char c) { return c != 0; })) {
            // Names all children of the container, even when a single point changed.
            CUpdateHint hint(container, IndexSet::FromRange(0, container.GetChildCount()));
            m_view->UpdateAllViews(HintCode::PointsChanged, &hint);
            m_view->SetModified();
        }
        from = end;
    }
}

bool CmdRenamePoints::Do()
{
    // Computed in state New only. Later the sets hold the values that Undo swapped out, and
    // computing again could give other results, for example from a later time.
    if (GetState() == New)
        ComputeNewValues(m_values);
    Exchange(false);
    SetState(Done);
    return true;
}

bool CmdRenamePoints::Undo()
{
    Exchange(true);
    SetState(Undone);
    return true;
}
