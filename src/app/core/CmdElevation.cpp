/*
 * Changes elevations by way of two copies of the target. The first Do copies the target twice,
 * lets the virtual Compute alter the working copy, and ApplyElevations then writes that copy's
 * values into the live points; Undo makes the same write from the unaltered copy. The smoothing
 * and obtaining commands replace Compute alone, so the state changes, the refusal of bad index
 * sets and the view hints stay in one place. A Compute that returns false ends the first Do before
 * the target is written.
 */
#include "app/core/CmdElevation.h"

#include "app/docapi/DocView.h"
#include "app/docapi/ElevationSource.h"
#include "geo/calc/WayStatistics.h"
#include "geo/model/Track.h"
#include "geo/model/Waypoint.h"
#include "geo/model/Wpts.h"

#include <memory>
#include <vector>

namespace {

// For these kinds a child index names a point. For a track it names a segment, which is why
// callers branch on this before using an index set.
bool HasOwnPoints(const MetaItem& item)
{
    return item.kind == MetaItemKind::WaypointList || item.kind == MetaItemKind::Route ||
           item.kind == MetaItemKind::TrackSegment;
}

// The points chosen in an item: the chosen points of a list, route or
// segment; all points of the chosen segments of a track.
std::vector<Waypoint*> ChosenPoints(const MetaItem& item, const IndexSet& children)
{
    // The pointers lead into the item itself, so writing through them changes the item, and they
    // are good only as long as its points exist.
    std::vector<Waypoint*> points;
    if (HasOwnPoints(item)) {
        const Wpts& list = *item.GetPoints();
        // Indexes at or beyond the count are skipped: the set {1, 7} on a list of 5 points yields
        // the point at 1 alone.
        for (const IndexSet::Index i : children) {
            if (i < list.GetCount())
                points.push_back(list[static_cast<std::size_t>(i)]);
        }
    } else if (const Track* track = item.GetTrack()) {
        for (const IndexSet::Index i : children) {
            if (i < track->GetCount()) {
                const TrkSeg& segment = *(*track)[static_cast<std::size_t>(i)];
                points.insert(points.end(), segment.begin(), segment.end());
            }
        }
    }
    return points;
}

} // namespace

CmdClearElevation::CmdClearElevation(const std::wstring& name, IDocView* view, const MetaItem& target,
                                     const IndexSet& children)
    : Cmd(name), m_view(view), m_target(target), m_children(children)
{
}

CmdClearElevation::~CmdClearElevation() = default;

bool CmdClearElevation::Compute()
{
    for (Waypoint* p : ChosenPoints(m_working.Get(), m_children))
        p->elevation = NoValue;
    return true;
}

bool CmdClearElevation::ApplyElevations(const MetaItem& target, const MetaItemCopy& source)
{
    const MetaItem& from = source.Get();
    if (HasOwnPoints(target) && from.kind == target.kind) {
        const Wpts& to = *target.GetPoints();
        const Wpts& values = *from.GetPoints();
        // Points are paired by position, so the target must still have the order it had when it
        // was copied. The shorter list ends the loop, and fields other than the elevation are left
        // alone.
        for (std::size_t i = 0; i < to.GetCount() && i < values.GetCount(); ++i)
            to[i]->elevation = values[i]->elevation;
    } else if (target.kind == MetaItemKind::Track && from.kind == MetaItemKind::Track) {
        const Track& to = *target.GetTrack();
        const Track& values = *from.GetTrack();
        for (std::size_t s = 0; s < to.GetCount() && s < values.GetCount(); ++s) {
            for (std::size_t i = 0; i < to[s]->GetCount() && i < values[s]->GetCount(); ++i)
                (*to[s])[i]->elevation = (*values[s])[i]->elevation;
        }
    } else {
        return false;
    }
    // The values are in place before the views are told, so a view that reads the points during
    // the call gets the new ones.
    if (m_view != nullptr) {
        CUpdateHint hint(target, m_children);
        m_view->UpdateAllViews(HintCode::PointsChanged, &hint);
        m_view->SetModified();
    }
    return true;
}

bool CmdClearElevation::Do()
{
    if (GetState() == New) {
        // A set that runs past the target's end is refused, not cut short.
        if (!NamesChildren(m_target, m_children)) {
            SetState(Failed);
            return false;
        }
        // Both copies must be taken before ApplyElevations writes to the target, as Undo has no
        // other source for the old values.
        m_undo.Assign(m_target);
        m_working.Assign(m_target);
        if (!Compute()) {
            SetState(Failed);
            return false;
        }
    }
    const bool ok = ApplyElevations(m_target, m_working);
    SetState(ok ? Done : Failed);
    return ok;
}

bool CmdClearElevation::Undo()
{
    const bool ok = ApplyElevations(m_target, m_undo);
    SetState(ok ? Undone : Failed);
    return ok;
}

// --- smoothing ------------------------------------------------------------------

CmdSmoothElevation::CmdSmoothElevation(const std::wstring& name, IDocView* view, const MetaItem& target,
                                       double radius)
    : CmdClearElevation(name, view, target, IndexSet::FromRange(0, target.GetChildCount())), m_radius(radius)
{
    // The negated test also catches NaN, for which radius > 0.0 is false.
    if (!(radius > 0.0))
        SetUndoMode(NothingToDo);
}

bool CmdSmoothElevation::Compute()
{
    WayStatistics statistics;
    statistics.Build(m_working.Get(), GeodesyMethod::Ellipsoid, false, 0.0, m_radius);
    statistics.Compute(WayQuantity::Elevation);
    for (std::size_t row = 0; row < statistics.GetRowCount(); ++row)
        statistics.GetRows()[row].point->elevation = statistics.GetValue(row, WayQuantity::Elevation);
    return true;
}

// --- obtaining ------------------------------------------------------------------

CmdObtainElevation::CmdObtainElevation(const std::wstring& name, IDocView* view, IElevationProvider& provider,
                                       const MetaItem& target, const IndexSet& children)
    : CmdClearElevation(name, view, target, children), m_provider(provider)
{
}

bool CmdObtainElevation::Compute()
{
    const MetaItem& working = m_working.Get();
    // The children are point indexes here, so the provider can take the working list and the index
    // set as they are.
    if (HasOwnPoints(working))
        return m_provider.ObtainElevations(*working.GetPoints(), m_children, false);
    if (working.kind != MetaItemKind::Track)
        return true; // nothing to obtain; applying then fails
    // The points of the chosen segments as one list, asked at once.
    const std::vector<Waypoint*> points = ChosenPoints(working, m_children);
    // Holds positions only, one entry for each chosen point in the same order. With segments 0 and
    // 2 chosen, having 3 and 2 points, it gets 5 entries, and entry 3 is the first point of
    // segment 2.
    Wpts list;
    for (const Waypoint* p : points) {
        auto copy = std::make_unique<Waypoint>();
        copy->lat = p->lat;
        copy->lon = p->lon;
        list.Append(std::move(copy));
    }
    if (!m_provider.ObtainElevations(list, IndexSet::FromRange(0, list.GetCount()), false))
        return false;
    // Relies on both lists having the same order and length; the results reach the working copy
    // only here, after the provider has agreed.
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i]->elevation = list[i]->elevation;
    return true;
}
