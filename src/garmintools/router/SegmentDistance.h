#pragma once

#include "garmin/img/RgnObject.h"

// The planar distance in degrees (x longitude, y latitude) from q to the
// segment p0-p1, and where the foot point lies on it: 0 at p0, 1 at p1. A
// foot point beyond an end gives the distance to that end.
double SegmentDistance(const GarminPosition& p0, const GarminPosition& p1, const GarminPosition& q, double& fraction);
