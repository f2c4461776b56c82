#pragma once

#include "garmintools/router/PathRestrictedProfile.h"

// Every arc at its length; nothing refused, no avoid setting read.
class PathProfileDefault : public PathRestrictedProfile {
public:
    using PathRestrictedProfile::PathRestrictedProfile;
    const wchar_t* GetName() const override { return nullptr; }
    std::int64_t GetCost(const NodArc& arc) const override;
    bool IgnoresRestriction(const NodArcRestriction&) const override { return false; }
    bool AllowsTurnBack() const override { return false; }
    bool IgnoresTurnCosts() const override { return false; }
};
