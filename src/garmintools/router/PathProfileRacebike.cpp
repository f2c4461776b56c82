/*
 * Prices an arc for a racing bike mainly by road class, with -1 as refusal.
 */
#include "garmintools/router/PathProfileRacebike.h"

std::int64_t PathProfileRacebike::GetCost(const NodArc& arc) const
{
    const std::int64_t l = arc.length;
    if (arc.IsAgainst() || (arc.flags & NodArc::Group2) || IsAvoided(arc) || (arc.access & NodArc::NoBicycles))
        return -1;
    const unsigned s = arc.GetSpeedClass();
    // Tested before the road class, so such an arc is priced even where the switch would refuse
    // it.
    if (s >= 4)
        return 10 * l;
    switch (arc.GetRoadClass()) {
    case 0: return 5 * l;
    case 1: return s != 0 ? 3 * l / 2 : 2 * l;
    case 2:
    case 3: return l;
    case 4: return 3 * l / 2;
    case 5: return 3 * l;
    case 6: return 10 * l;
    default: return -1;
    }
}
