/*
 * Prices an arc for a mountain bike, or answers -1 to refuse it; a track is settled before its
 * road class is looked at.
 */
#include "garmintools/router/PathProfileMountainbike.h"

std::int64_t PathProfileMountainbike::GetCost(const NodArc& arc) const
{
    const std::int64_t l = arc.length;
    if (arc.IsAgainst() || arc.GetSpeedClass() >= 4 || IsAvoided(arc))
        return -1;
    if (arc.access & NodArc::NoBicycles)
        return (arc.access & NodArc::NoPedestrians) ? -1 : 10 * l;  // the bicycle is pushed
    if (arc.flags & NodArc::Group2)
        return l;
    switch (arc.GetRoadClass()) {
    case 0:
    case 5: return 6 * l;
    case 1:
    case 2:
    case 3: return 2 * l;
    // The division truncates before the doubling: a length of 5 goes to 15, 7, then 14.
    case 4: return 3 * l / 2 * 2;
    case 6: return 20 * l;
    default: return -1;
    }
}
