/*
 * Shifts times on a private copy of the target and then writes whole copies back. The first Do
 * takes two copies, one left as it was for Undo and one that ShiftWorkingCopy changes; a later Do
 * or Undo only hands one of them to ApplyPointTimes. Undo thus restores the recorded times instead
 * of subtracting the offset. Since all point times are written, not just the chosen ones, the
 * target's times must be as the command last left them.
 */
#include "app/core/CmdTimeStampOffset.h"

#include "app/core/PointTimes.h"
#include "geo/model/Track.h"
#include "geo/model/Wpts.h"

namespace {

bool Shift(Waypoint& point, std::int64_t offset)
{
    if (!point.HasTime())
        return true;
    // On overflow the builtin still stores the wrapped sum in point.time, so this may run only on
    // a copy that is dropped on failure.
    return !__builtin_add_overflow(point.time, offset, &point.time);
}

} // namespace

CmdTimeStampOffset::CmdTimeStampOffset(const std::wstring& name, IDocView* view, const MetaItem& target,
                                       const IndexSet& children, std::int64_t offset)
    // No offset changes nothing, unless the set runs past the target's end:
    // Do refuses that.
    : Cmd(name, offset == 0 && NamesChildren(target, children) ? NothingToDo : Undoable)
    , m_view(view)
    , m_target(target)
    , m_children(children)
    , m_offset(offset)
{
}

CmdTimeStampOffset::~CmdTimeStampOffset() = default;

bool CmdTimeStampOffset::ShiftWorkingCopy()
{
    const MetaItem& copy = m_working.Get();
    switch (copy.kind) {
    case MetaItemKind::WaypointList:
    case MetaItemKind::Route:
    case MetaItemKind::TrackSegment: {
        Wpts& points = *copy.GetPoints();
        for (IndexSet::Index i : m_children) {
            if (i < points.GetCount() && !Shift(*points[i], m_offset))
                return false;
        }
        return true;
    }
    case MetaItemKind::Track: {
        Track& track = *copy.GetTrack();
        for (IndexSet::Index s : m_children) {
            if (s >= track.GetCount())
                continue;
            TrkSeg& segment = *track[s];
            for (std::size_t i = 0; i < segment.GetCount(); ++i) {
                if (!Shift(*segment[i], m_offset))
                    return false;
            }
        }
        return true;
    }
    default:
        return false;
    }
}

bool CmdTimeStampOffset::Do()
{
    if (GetState() == New) {
        if (!NamesChildren(m_target, m_children)) {
            SetState(Failed);
            return false;
        }
        // Both copies must be taken before the target is written; a redo skips this block and
        // reuses them.
        m_undo.Assign(m_target);
        m_working.Assign(m_target);
        if (!ShiftWorkingCopy()) {
            m_undo.Release();
            m_working.Release();
            SetState(Failed);
            return false;
        }
    }
    const bool done = ApplyPointTimes(m_view, m_target, m_working.Get(), m_children);
    SetState(done ? Done : Failed);
    return done;
}

bool CmdTimeStampOffset::Undo()
{
    const bool done = ApplyPointTimes(m_view, m_target, m_undo.Get(), m_children);
    SetState(done ? Undone : Failed);
    return done;
}
