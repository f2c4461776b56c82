/*
 * Gives the car's fixed answers on turns and restrictions, and leaves the arc price to GetCost.
 */
#pragma once

#include "garmintools/router/PathRestrictedProfile.h"

// A car: one-way streets, roads closed to cars; fast roads cheap.
class PathProfileCar : public PathRestrictedProfile {
public:
    using PathRestrictedProfile::PathRestrictedProfile;
    const wchar_t* GetName() const override { return L"Car"; }
    std::int64_t GetCost(const NodArc& arc) const override;
    // Bit 0x01 of the exception alone decides: 0x21 makes the restriction ignored, 0x20 does not.
    bool IgnoresRestriction(const NodArcRestriction& restriction) const override { return (restriction.GetException() & 0x01) != 0; }
    bool AllowsTurnBack() const override { return false; }
    bool IgnoresTurnCosts() const override { return false; }
};
