/*
 * Prices an arc at its plain length, whatever its flags.
 */
#include "garmintools/router/PathProfileDefault.h"

std::int64_t PathProfileDefault::GetCost(const NodArc& arc) const { return arc.length; }
