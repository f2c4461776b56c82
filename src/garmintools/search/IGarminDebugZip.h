#pragma once

#include "garmin/img/RgnObject.h"

#include <vector>

// The search page's receiver of the positions behind a postcode result (for
// checking the index); the postcode search takes it and makes no call.
class IGarminDebugZip {
public:
    virtual ~IGarminDebugZip() = default;
    virtual void ShowPoints(const std::vector<GarminPosition>& points) = 0;
};
