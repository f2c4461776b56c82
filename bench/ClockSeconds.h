#pragma once

// The reading of a clock in seconds: a processor-time clock of this thread,
// this process or another one (clock_getcpuclockid), or a wall clock.
#include <time.h>

inline double ClockSeconds(clockid_t clock)
{
    timespec now{};
    ::clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}
