#pragma once

#include "garmintools/router/NodArc.h"

#include <cstdint>

// What a kind of traveller pays for the road graph: the cost of an arc, the
// arcs refused, whether turn restrictions, turning back and turn costs apply
// to it, and the name a routed item is labelled with. A map server hands it
// on to its router unchanged; whoever holds one deletes it. A profile holds
// no state but its settings and may be read from a search's worker thread.
class IPathProfile {
public:
    virtual ~IPathProfile() = default;
    // The label of routed items, or null.
    virtual const wchar_t* GetName() const = 0;
    // The cost of the arc in the router's units, -1 when it may not be used.
    virtual std::int64_t GetCost(const NodArc& arc) const = 0;
    // Whether the restriction does not bind this traveller.
    virtual bool IgnoresRestriction(const NodArcRestriction& restriction) const = 0;
    // Turning back onto the same road costs 20 instead of being forbidden.
    virtual bool AllowsTurnBack() const = 0;
    // Turns cost nothing (restrictions are still tested).
    virtual bool IgnoresTurnCosts() const = 0;
};
