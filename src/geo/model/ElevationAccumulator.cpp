/*
 * Add compares each valid elevation with two triggers around a reference; reaching one adds the
 * difference to a sum and moves all three.
 */
#include "geo/model/ElevationAccumulator.h"

ElevationAccumulator::ElevationAccumulator(double thresholdMetres) : threshold(thresholdMetres)
{
    Reset();
}

void ElevationAccumulator::Reset()
{
    restart = true;
    count = 0;
    validCount = 0;
    ascent = NoValue;
    descent = NoValue;
    minimum = NoValue;
    maximum = NoValue;
    reference = NoValue;
    lowTrigger = NoValue;
    highTrigger = NoValue;
}

void ElevationAccumulator::Add(double x)
{
    ++count;
    if (!HasValue(x))
        return;

    if (restart) {
        reference = x;
        restart = false;
        lowTrigger = x - threshold;
        highTrigger = x + threshold;
        // Sums already begun stay, so a restart replaces only the reference and the triggers.
        if (!HasValue(ascent))
            ascent = 0.0;
        if (!HasValue(descent))
            descent = 0.0;
    } else if (x >= highTrigger) {
        ascent += x - reference;
        reference = x;
        // The trigger moves to x itself, so further climbing counts without the threshold: with
        // threshold 10, the series 100, 112, 115, 108, 101 gives ascent 12 + 3 and descent -14.
        highTrigger = x;
        lowTrigger = x - threshold;
    } else if (x <= lowTrigger) {
        descent += x - reference;
        reference = x;
        lowTrigger = x;
        highTrigger = x + threshold;
    }

    if (validCount == 0) {
        minimum = x;
        maximum = x;
    } else if (x > maximum) {
        maximum = x;
    } else if (x < minimum) {
        minimum = x;
    }
    ++validCount;
}
