#pragma once

#include "garmintools/router/PathRestrictedProfile.h"

// A mountain bike: tracks at their length, no fast roads; a bicycle is pushed where only bicycles are banned.
class PathProfileMountainbike : public PathRestrictedProfile {
public:
    using PathRestrictedProfile::PathRestrictedProfile;
    const wchar_t* GetName() const override { return L"MoutainBike"; }
    std::int64_t GetCost(const NodArc& arc) const override;
    bool IgnoresRestriction(const NodArcRestriction&) const override { return true; }
    bool AllowsTurnBack() const override { return true; }
    bool IgnoresTurnCosts() const override { return false; }
};
