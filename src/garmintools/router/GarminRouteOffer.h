#pragma once

#include "garmin/img/RgnObject.h"
#include "garmintools/router/RouteOffer.h"

#include <vector>

// A route found on a Garmin map: a copy of the router's positions.
class GarminRouteOffer : public IRouteOffer {
public:
    explicit GarminRouteOffer(const std::vector<GarminPosition>& points);

    std::size_t GetCount() const override { return values_.size() / 2; }
    const double* GetElement(std::size_t i) const override { return &values_[2 * i]; }
    bool GetAt(std::size_t i, double* latitude, double* longitude) const override;

private:
    std::vector<double> values_;  // latitude, longitude, ...
};
