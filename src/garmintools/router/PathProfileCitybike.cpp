#include "garmintools/router/PathProfileCitybike.h"

namespace {

// Tenths of the length by road class: speed classes 0 to 3, then tracks
// of speed class 0 and of 1 to 3. 0 refuses the arc.
constexpr std::int64_t Factors[8][6] = {
    {15, 12, 12, 15, 30, 25},
    {12, 10, 12, 15, 25, 25},
    {10, 10, 12, 17, 25, 25},
    {10, 12, 15, 20, 25, 25},
    {12, 15, 17, 25, 25, 25},
    {20, 23, 25, 27, 25, 25},
    {25, 25, 27, 30, 25, 25},
    {0, 0, 0, 0, 0, 0},
};

} // namespace

std::int64_t PathProfileCitybike::GetCost(const NodArc& arc) const
{
    const std::int64_t l = arc.length;
    const unsigned s = arc.GetSpeedClass();
    if (arc.IsAgainst() || s >= 4 || IsAvoided(arc))
        return -1;
    if (arc.access & NodArc::NoBicycles)
        return (arc.access & NodArc::NoPedestrians) ? -1 : 10 * l;
    const unsigned column = (arc.flags & NodArc::Group2) ? (s == 0 ? 4 : 5) : s;
    const std::int64_t factor = Factors[arc.GetRoadClass()][column];
    return factor == 0 ? -1 : factor * l / 10;
}
