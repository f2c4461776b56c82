#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "fit/decode/FitListeners.h"

// The times of one FIT file. A date_time below DeviceTimeLimit counts the
// seconds since the device was switched on, not since the FIT epoch: action
// cameras and some watches write their records so. A timestamp_correlation
// message gives the UTC time (its timestamp) of one device time (its
// system_timestamp); a device time t is then UTC timestamp + (t -
// system_timestamp), after the last correlation that came. Without any, a
// device time is no time.
//
// As a listener the clock takes the correlations of the file it is read
// with; register it before the listeners that ask it for times.
class FitClock : public fit::TimestampCorrelationMesgListener {
public:
    static constexpr std::uint32_t DeviceTimeLimit = 0x10000000;

    void OnMesg(fit::TimestampCorrelationMesg& mesg) override;

    // Seconds since 1970 of a date_time value of the file; 0 (no time) for
    // the invalid value and for a device time without a correlation.
    std::int64_t ToUnixTime(std::uint32_t fitTime) const;
    // "YYYY-MM-DDThh:mm:ssZ" of ToUnixTime; empty for no time.
    std::wstring TimeText(std::uint32_t fitTime) const;

    // Whether a device time was asked for before the first correlation of
    // the file came, so that it got no time although the file has one.
    bool CorrelatedTooLate() const { return uncorrelated_ && first_.has_value(); }
    // A clock to read the same file again with: it knows the file's first
    // correlation from the start, and takes the later ones as they come.
    FitClock Rewound() const;

private:
    struct Correlation {
        std::uint32_t utc;
        std::uint32_t device;
    };

    std::optional<Correlation> first_;
    std::optional<Correlation> current_;
    mutable bool uncorrelated_ = false;
};
