/*
 * Prices an arc for walking by its speed class, with -1 as refusal.
 */
#include "garmintools/router/PathProfileFoot.h"

std::int64_t PathProfileFoot::GetCost(const NodArc& arc) const
{
    const std::int64_t l = arc.length;
    if ((arc.access & NodArc::NoPedestrians) || IsAvoided(arc, false))
        return -1;
    // Settled before the speed class, so a ferry of speed class 4 is not refused.
    if (arc.flags & NodArc::Group3)
        return l;
    switch (arc.GetSpeedClass()) {
    case 1: return 2 * l;
    case 2:
    case 3: return 10 * l;
    case 4: return -1;
    default: return l;
    }
}
