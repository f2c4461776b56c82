#include "geo/base/WorldPosition.h"

bool IsWorldPosition(double lat, double lon)
{
    // Written so that NaN fails: each test is true only for a number in range.
    return lat >= -90.0 && lat <= 90.0 && lon >= -180.0 && lon <= 180.0;
}
