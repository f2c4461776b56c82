/*
 * Copies point times by position from one element to another of the same kind and then tells the
 * view. A track is walked segment by segment, the other accepted kinds as one run of points. The
 * children are only passed on in the hint; they do not limit which times are written.
 */
#include "app/core/PointTimes.h"

#include "app/docapi/DocView.h"
#include "geo/model/MetaItem.h"
#include "geo/model/Track.h"
#include "geo/model/Wpts.h"

#include <algorithm>

namespace {

void CopyTimes(Wpts& target, const Wpts& source)
{
    // Only places that both sides have are written: a target of 5 points with a source of 3 keeps
    // its last two times.
    const std::size_t n = std::min(target.GetCount(), source.GetCount());
    for (std::size_t i = 0; i < n; ++i)
        target[i]->time = source[i]->time;
}

} // namespace

bool ApplyPointTimes(IDocView* view, const MetaItem& target, const MetaItem& source, const IndexSet& children)
{
    if (target.kind != source.kind || target.item == nullptr || source.item == nullptr)
        return false;
    switch (target.kind) {
    case MetaItemKind::WaypointList:
    case MetaItemKind::Route:
    case MetaItemKind::TrackSegment:
        CopyTimes(*target.GetPoints(), *source.GetPoints());
        break;
    case MetaItemKind::Track: {
        Track& track = *target.GetTrack();
        const Track& from = *source.GetTrack();
        const std::size_t n = std::min(track.GetCount(), from.GetCount());
        for (std::size_t i = 0; i < n; ++i)
            CopyTimes(*track[i], *from[i]);
        break;
    }
    default:
        return false;
    }
    if (view != nullptr) {
        CUpdateHint hint(target, children);
        view->UpdateAllViews(HintCode::PointsChanged, &hint);
        view->SetModified();
    }
    return true;
}
