/*
 * Flattens positions into one array of doubles, two per point, so point 3 has its latitude at
 * index 6.
 */
#include "garmintools/router/GarminRouteOffer.h"

GarminRouteOffer::GarminRouteOffer(const std::vector<GarminPosition>& points)
{
    values_.reserve(points.size() * 2);
    for (const GarminPosition& p : points) {
        values_.push_back(p.lat);
        values_.push_back(p.lon);
    }
}

bool GarminRouteOffer::GetAt(std::size_t i, double* latitude, double* longitude) const
{
    // An index past the end leaves both outputs untouched.
    if (i >= GetCount())
        return false;
    if (latitude)
        *latitude = values_[2 * i];
    if (longitude)
        *longitude = values_[2 * i + 1];
    return true;
}
