#pragma once

#include "garmintools/router/PathRestrictedProfile.h"

// A racing bike: no tracks, no roads closed to bicycles; minor paved roads cheap.
class PathProfileRacebike : public PathRestrictedProfile {
public:
    using PathRestrictedProfile::PathRestrictedProfile;
    const wchar_t* GetName() const override { return L"RacingBike"; }
    std::int64_t GetCost(const NodArc& arc) const override;
    bool IgnoresRestriction(const NodArcRestriction& restriction) const override { return (restriction.GetException() & 0x20) != 0; }
    bool AllowsTurnBack() const override { return false; }
    bool IgnoresTurnCosts() const override { return false; }
};
