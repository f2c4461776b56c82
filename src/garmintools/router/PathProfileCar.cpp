/*
 * Prices an arc for a car as a multiple of its length, or answers -1 to refuse it; a track gets
 * its price before speed or road class is looked at.
 */
#include "garmintools/router/PathProfileCar.h"

std::int64_t PathProfileCar::GetCost(const NodArc& arc) const
{
    const std::int64_t l = arc.length;
    if (arc.IsAgainst() || (arc.access & NodArc::NoCars) || IsAvoided(arc))
        return -1;
    if (arc.flags & NodArc::Group2)
        return 50 * l;
    const unsigned s = arc.GetSpeedClass();
    if (s == 0)
        return 15 * l;
    if (s == 4 && arc.IsOneWay())
        return l;
    switch (arc.GetRoadClass()) {
    case 0: return 12 * l;
    case 1: return 6 * l;
    case 2: return 3 * l;
    // Multiplying before the division loses at most the final half: a length of 5 costs 12.
    case 3: return 5 * l / 2;
    case 4:
    case 5: return 2 * l;
    default: return 3 * l / 2;
    }
}
