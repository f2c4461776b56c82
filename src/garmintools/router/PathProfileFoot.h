#pragma once

#include "garmintools/router/PathRestrictedProfile.h"

// A pedestrian: one-way streets and tolls do not count; ferries at their length.
class PathProfileFoot : public PathRestrictedProfile {
public:
    using PathRestrictedProfile::PathRestrictedProfile;
    const wchar_t* GetName() const override { return L"Pedestrian"; }
    std::int64_t GetCost(const NodArc& arc) const override;
    bool IgnoresRestriction(const NodArcRestriction&) const override { return true; }
    bool AllowsTurnBack() const override { return true; }
    bool IgnoresTurnCosts() const override { return true; }
};
