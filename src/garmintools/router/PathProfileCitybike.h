#pragma once

#include "garmintools/router/PathRestrictedProfile.h"

// A city bike: priced by road and speed class, no fast roads.
class PathProfileCitybike : public PathRestrictedProfile {
public:
    using PathRestrictedProfile::PathRestrictedProfile;
    const wchar_t* GetName() const override { return L"CityBike"; }
    std::int64_t GetCost(const NodArc& arc) const override;
    bool IgnoresRestriction(const NodArcRestriction& restriction) const override { return (restriction.GetException() & 0x20) != 0; }
    bool AllowsTurnBack() const override { return true; }
    bool IgnoresTurnCosts() const override { return false; }
};
