/*
 * Converts a speed or pace into metres per second; 300 s/km gives 1000 / 300 = 3.33.
 */
#include "geo/calc/SpeedUnits.h"

double SpeedFromUnitValue(int unit, double value)
{
    if (unit < 0 || static_cast<std::size_t>(unit) >= SpeedUnitCount)
        return 0.0;
    const double factor = SpeedUnitTable[unit].factor;
    if (factor >= 0.0)
        return factor * value;
    return value == 0.0 ? 0.0 : -factor / value;
}
