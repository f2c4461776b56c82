/*
 * Replaces the points of a route or track by fewer of them, and sets the originals aside for Undo.
 * CmdThinOut holds the common flow: the first Do calls the derived class's Compute, which reads
 * TargetPoints, chooses what stays and passes it to Keep, which stores copies in m_result.
 * Exchange then moves the target's children into m_displaced and those of m_result into the
 * target; Undo makes the same exchange the other way. When Compute ends without calling Keep, the
 * command turns into one with nothing to do.
 */
#include "app/core/CmdSimplify.h"

#include "app/docapi/DocView.h"
#include "geo/calc/WayThinning.h"
#include "geo/model/Route.h"
#include "geo/model/Track.h"
#include "geo/model/Waypoint.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

constexpr double SamePointDegrees = 2e-8;

std::uint64_t CountTargetPoints(const MetaItem& target)
{
    switch (target.kind) {
    case MetaItemKind::Route: return target.GetRoute()->GetCount();
    case MetaItemKind::Track: return target.GetTrack()->CountPoints();
    default: return 0;
    }
}

bool IsWay(const MetaItem& target)
{
    return target.kind == MetaItemKind::Route || target.kind == MetaItemKind::Track;
}

// Both differences must be below the limit: 1e-8 degrees apart in latitude at equal longitude is
// the same position, 3e-8 is not.
bool SamePosition(const Waypoint& a, const Waypoint& b)
{
    return std::fabs(a.lat - b.lat) < SamePointDegrees && std::fabs(a.lon - b.lon) < SamePointDegrees;
}

} // namespace

// --- CmdThinOut ------------------------------------------------------------------

CmdThinOut::CmdThinOut(const std::wstring& name, IDocView* view, const MetaItem& target)
    : Cmd(name), m_pointCount(CountTargetPoints(target)), m_view(view), m_target(target)
{
    // Exchange needs an item of the target's kind to move the old children into.
    if (IsWay(target))
        m_displaced.CreateEmpty(target);
}

CmdThinOut::~CmdThinOut() = default;

std::vector<Waypoint*> CmdThinOut::TargetPoints() const
{
    // The pointers still refer to the target's own points. Those of a track run on from segment to
    // segment, so the boundaries are not seen by Compute.
    std::vector<Waypoint*> points;
    if (const Route* route = m_target.GetRoute()) {
        points.assign(route->begin(), route->end());
    } else if (const Track* track = m_target.GetTrack()) {
        for (const TrkSeg* segment : *track)
            points.insert(points.end(), segment->begin(), segment->end());
    }
    return points;
}

// Stores copies, because the original points must go to m_displaced unchanged. A track result has
// a single segment: segments of 5 and 4 points with 6 points kept become one segment of 6.
void CmdThinOut::Keep(const std::vector<const Waypoint*>& points)
{
    if (m_target.kind == MetaItemKind::Route) {
        auto route = std::make_unique<Route>();
        for (const Waypoint* p : points)
            route->Append(std::make_unique<Waypoint>(*p));
        m_result.Attach(MetaItem::OfRoute(route.release()));
    } else if (m_target.kind == MetaItemKind::Track) {
        auto track = std::make_unique<Track>();
        auto segment = std::make_unique<TrkSeg>();
        for (const Waypoint* p : points)
            segment->Append(std::make_unique<Waypoint>(*p));
        track->Append(std::move(segment));
        m_result.Attach(MetaItem::OfTrack(track.release()));
    }
}

// Empties the target into one item, then fills it from the other. Children are moved, not copied,
// so after Do m_result is empty and m_displaced holds the originals, ready for Undo to call this
// with the two swapped.
bool CmdThinOut::Exchange(const MetaItem& out, const MetaItem& in)
{
    // Built before the move, while the target still has its children; the same range of old
    // indices then serves the removed hint, when the target can no longer supply it.
    CUpdateHint before(m_target, IndexSet::FromRange(0, m_target.GetChildCount()));
    if (m_view != nullptr)
        m_view->UpdateAllViews(HintCode::ChildrenRemoving, &before);
    const bool moved = out.MoveChildren(m_target, IndexSet::FromRange(0, m_target.GetChildCount()), -1);
    if (m_view != nullptr)
        m_view->UpdateAllViews(HintCode::ChildrenRemoved, &before);
    if (!moved)
        return false;
    const std::size_t incoming = in.GetChildCount();
    const bool back = m_target.MoveChildren(in, IndexSet::FromRange(0, incoming), -1);
    if (m_view != nullptr) {
        // The target was emptied above, so its full range now is the range of inserted children.
        CUpdateHint inserted(m_target, IndexSet::FromRange(0, m_target.GetChildCount()));
        m_view->UpdateAllViews(HintCode::ChildrenInserted, &inserted);
        m_view->SetModified();
    }
    return back;
}

bool CmdThinOut::Do()
{
    // Compute runs once; a redo moves the same result back in.
    if (GetState() == New) {
        Compute();
        // The undo mode is stored in the command, so Undo and a redo also see that there is
        // nothing to move.
        if (m_result.Get().IsNone())
            SetUndoMode(NothingToDo);
    }
    if (GetUndoMode() == NothingToDo) {
        SetState(Done);
        return true;
    }
    const bool ok = Exchange(m_displaced.Get(), m_result.Get());
    SetState(ok ? Done : Failed);
    return ok;
}

bool CmdThinOut::Undo()
{
    if (GetUndoMode() == NothingToDo) {
        SetState(Undone);
        return true;
    }
    const bool ok = Exchange(m_result.Get(), m_displaced.Get());
    SetState(ok ? Undone : Failed);
    return ok;
}

// --- CmdSimplify ---------------------------------------------------------------------

CmdSimplify::CmdSimplify(const std::wstring& name, IDocView* view, const MetaItem& target, double tolerance)
    : CmdThinOut(name, view, target), m_tolerance(tolerance), m_form(1)
{
    // The negated test also catches a tolerance that is not a number.
    if (!(tolerance >= 0.0))
        SetUndoMode(NothingToDo);
}

CmdSimplify::CmdSimplify(const std::wstring& name, IDocView* view, const MetaItem& target, std::uint64_t maxPoints)
    : CmdThinOut(name, view, target), m_maxPoints(maxPoints), m_form(0)
{
    // A target that is neither route nor track counts 0 points and ends here for any limit.
    if (m_pointCount < maxPoints || maxPoints < 2)
        SetUndoMode(NothingToDo);
}

CmdSimplify::~CmdSimplify() = default;

void CmdSimplify::Compute()
{
    const std::vector<Waypoint*> points = TargetPoints();
    const std::vector<std::size_t> kept =
        m_form == 0 ? ThinWayToCount(points, m_maxPoints) : ThinWayToTolerance(points, m_tolerance);
    m_pointCount = kept.size();
    // Nothing was dropped, so no result is stored and the target stays as it is; a track keeps its
    // segments instead of having them joined by Keep.
    if (kept.size() == points.size())
        return;
    std::vector<const Waypoint*> keep;
    keep.reserve(kept.size());
    for (const std::size_t i : kept)
        keep.push_back(points[i]);
    Keep(keep);
}

// --- CmdStraighten -----------------------------------------------------------------------

CmdStraighten::CmdStraighten(const std::wstring& name, IDocView* view, const MetaItem& target)
    : CmdThinOut(name, view, target)
{
    if (m_pointCount < 3)
        SetUndoMode(NothingToDo);
}

CmdStraighten::~CmdStraighten() = default;

void CmdStraighten::Compute()
{
    const std::vector<Waypoint*> points = TargetPoints();
    struct Cell {
        const Waypoint* point = nullptr;
        Cell* next = nullptr;
        Cell* previous = nullptr;
    };
    // The cells form a linked list inside a vector that does not change size, so the pointers stay
    // valid and dropping a point only relinks its neighbours.
    std::vector<Cell> cells(points.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        cells[i].point = points[i];
        cells[i].previous = i > 0 ? &cells[i - 1] : nullptr;
        cells[i].next = i + 1 < cells.size() ? &cells[i + 1] : nullptr;
    }
    if (cells.empty())
        return;
    bool removed = false;
    // Repeated points.
    for (Cell* cell = &cells[0]; cell->next != nullptr;) {
        Cell* next = cell->next;
        if (SamePosition(*cell->point, *next->point)) {
            // The kept cell stays current and is compared with the next one, so the first point of
            // a run remains. With longitudes 0, 1.5e-8 and 3e-8 at one latitude, the second is
            // dropped; the third is then 3e-8 from the first and stays.
            cell->next = next->next;
            if (cell->next != nullptr)
                cell->next->previous = cell;
            removed = true;
        } else {
            cell = next;
        }
    }
    // Spikes: A, B, A' with A' exactly on A.
    Cell* b = cells[0].next;
    // Here b always has a previous cell: the loop starts at the second cell, and each step below
    // keeps this true, so a is never null.
    while (b != nullptr && b->next != nullptr) {
        Cell* c = b->next;
        Cell* a = b->previous;
        if (c->point->lat == a->point->lat && c->point->lon == a->point->lon) {
            // Drops B and A' together and joins A to what follows.
            a->next = c->next;
            if (a->next != nullptr)
                a->next->previous = a;
            removed = true;
            // Steps back, as the removal may have exposed an outer spike. In A, B, C, B, A the
            // inner B, C, B shrinks to B; going back to that B finds A, B, A, and only A is left.
            // When a is the first cell, the scan goes on with its new successor.
            b = a->previous != nullptr ? a : a->next;
        } else {
            b = c;
        }
    }
    if (!removed)
        return;
    std::vector<const Waypoint*> kept;
    // Both passes drop only cells behind another one, so the first cell is still in the list and
    // the walk can start there.
    for (const Cell* cell = &cells[0]; cell != nullptr; cell = cell->next)
        kept.push_back(cell->point);
    m_pointCount = kept.size();
    Keep(kept);
}
