/*
 * The conversion rests on two kept pairs: current_ does the reckoning, and first_ remembers where
 * the file began so that Rewound can start a second reading with it.
 */
#include "fit/filter/FitClock.h"

#include "filters/core/FilterTime.h"
#include "fit/filter/FitTime.h"

namespace {

constexpr std::uint32_t InvalidTime = 0xFFFFFFFF;

} // namespace

// The later pair replaces current_, while first_ is set once. A pair with an invalid half, or
// whose UTC value is itself a device time, leaves both untouched.
void FitClock::OnMesg(fit::TimestampCorrelationMesg& mesg)
{
    // Only a UTC time ties the device's count to the calendar.
    const std::uint32_t utc = mesg.GetTimestamp();
    const std::uint32_t device = mesg.GetSystemTimestamp();
    if (utc == InvalidTime || utc < DeviceTimeLimit || device == InvalidTime)
        return;
    current_ = Correlation{utc, device};
    if (!first_)
        first_ = current_;
}

std::int64_t FitClock::ToUnixTime(std::uint32_t fitTime) const
{
    if (fitTime == InvalidTime)
        return 0;
    if (fitTime >= DeviceTimeLimit)
        return FitToUnixTime(fitTime);
    if (!current_) {
        uncorrelated_ = true;
        return 0;
    }
    // Signed 64-bit sums let a device time lie before its correlation: device 100 at UTC u makes
    // device time 40 read as u - 60.
    const std::int64_t utc = std::int64_t{current_->utc} + std::int64_t{fitTime} - std::int64_t{current_->device};
    return FitToUnixTime(0) + utc;
}

std::wstring FitClock::TimeText(std::uint32_t fitTime) const
{
    const std::int64_t time = ToUnixTime(fitTime);
    if (time == 0)
        return {};
    const std::string text = FormatIso8601Time(time);
    return std::wstring(text.begin(), text.end());
}

FitClock FitClock::Rewound() const
{
    FitClock clock;
    clock.first_ = first_;
    clock.current_ = first_;
    return clock;
}
