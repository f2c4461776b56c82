/*
 * Moves FIT seconds onto the Unix scale by adding the epoch, built from its calendar date.
 */
#include "fit/filter/FitTime.h"

#include <ctime>

#include "filters/core/FilterTime.h"

std::int64_t FitToUnixTime(std::uint32_t fitTime)
{
    std::tm epoch{};
    epoch.tm_year = 1989 - 1900;
    epoch.tm_mon = 11;
    epoch.tm_mday = 31;
    std::int64_t seconds = 0;
    if (!MakeUtcTime(&seconds, &epoch))
        return 0;
    // Added in 64 bits: even 0xFFFFFFFF cannot wrap.
    return seconds + std::int64_t{fitTime};
}

std::wstring FitTimeText(std::uint32_t fitTime)
{
    const std::string text = FormatIso8601Time(FitToUnixTime(fitTime));
    return std::wstring(text.begin(), text.end());
}
