#pragma once

#include "garmintools/router/IPathProfile.h"

namespace kvtest::router {

// A profile that callers hand on without reading: every arc at its length.
class InertProfile : public IPathProfile {
public:
    const wchar_t* GetName() const override { return nullptr; }
    std::int64_t GetCost(const NodArc& arc) const override { return arc.length; }
    bool IgnoresRestriction(const NodArcRestriction&) const override { return false; }
    bool AllowsTurnBack() const override { return false; }
    bool IgnoresTurnCosts() const override { return false; }
};

} // namespace kvtest::router
