/*
 * Copies values into existing objects and adjusts child counts by moving children to and from a
 * store per element. The writes for routes, segments and tracks set the plain fields, let FitCount
 * match the number of children, then write the children one by one, so a track descends through
 * its segments to their points. A segment put away keeps its own entry in m_points, because it
 * remains the same object and finds that entry again on its return.
 */
#include "app/core/InPlaceWriter.h"

#include <memory>

namespace {

// Brings the array to count children: the surplus goes to the front of the
// kept ones, in order; missing children come from the front of the kept ones,
// then new default objects.
template <class T>
void FitCount(SmartArray<T>& array, std::size_t count, SmartArray<T>& kept)
{
    // With five children and a count of 3, children 3 and 4 go before those already kept; a
    // following call with a count of 5 takes exactly these two from the front again.
    if (array.size() > count) {
        kept.MoveFrom(array, IndexSet::FromRange(count, array.size()), 0);
        return;
    }
    const std::size_t missing = count - array.size();
    const std::size_t reused = missing < kept.size() ? missing : kept.size();
    if (reused != 0)
        array.MoveFrom(kept, IndexSet::FromRange(0, reused), -1);
    while (array.size() < count)
        array.Append(std::make_unique<T>());
}

} // namespace

void InPlaceWriter::Write(Waypoint& target, const Waypoint& value)
{
    if (&target != &value)
        target = value;
}

void InPlaceWriter::WritePoints(Wpts& target, const Wpts& value)
{
    if (&target == &value)
        return;
    target.visible = value.visible;
    // The lookup creates an entry if there is none, so an empty one is erased below; kept must not
    // be used after that.
    SmartArray<Waypoint>& kept = m_points[&target];
    FitCount<Waypoint>(target, value.size(), kept);
    for (std::size_t i = 0; i < value.size(); ++i)
        Write(*target[i], *value[i]);
    if (kept.empty())
        m_points.erase(&target);
}

void InPlaceWriter::Write(Route& target, const Route& value)
{
    if (&target == &value)
        return;
    target.name = value.name;
    target.comment = value.comment;
    target.colour = value.colour;
    WritePoints(target, value);
}

void InPlaceWriter::Write(TrkSeg& target, const TrkSeg& value) { WritePoints(target, value); }

void InPlaceWriter::Write(Track& target, const Track& value)
{
    if (&target == &value)
        return;
    target.name = value.name;
    target.comment = value.comment;
    target.colour = value.colour;
    target.visible = value.visible;
    target.lineType = value.lineType;
    SmartArray<TrkSeg>& kept = m_segments[&target];
    FitCount<TrkSeg>(target, value.size(), kept);
    for (std::size_t i = 0; i < value.size(); ++i)
        Write(*target[i], *value[i]);
    if (kept.empty())
        m_segments.erase(&target);
}

bool InPlaceWriter::Write(const MetaItem& target, const MetaItem& value)
{
    if (target.kind != value.kind || target.item == nullptr || value.item == nullptr)
        return false;
    switch (target.kind) {
    case MetaItemKind::Route:
        Write(*target.GetRoute(), *value.GetRoute());
        return true;
    case MetaItemKind::Track:
        Write(*target.GetTrack(), *value.GetTrack());
        return true;
    case MetaItemKind::TrackSegment:
        Write(*target.GetTrackSegment(), *value.GetTrackSegment());
        return true;
    case MetaItemKind::Point:
        Write(*target.GetPoint(), *value.GetPoint());
        return true;
    // A waypoint list ends up here too and is refused.
    default:
        return false;
    }
}

std::size_t InPlaceWriter::KeptCount() const
{
    std::size_t n = 0;
    for (const auto& entry : m_points)
        n += entry.second.size();
    // A kept segment counts as one, however many points it contains.
    for (const auto& entry : m_segments)
        n += entry.second.size();
    return n;
}
