/*
 * Checks how a clock turns FIT times into Unix times and text. UTC values convert on their own,
 * while device seconds need a correlation message the clock has already seen. The clock also
 * remembers when device seconds were asked for before a correlation came, so that a caller can
 * read again with a rewound copy.
 */
#include "fit/filter/FitClock.h"

#include <gtest/gtest.h>

#include <string>

#include "fit/filter/FitTime.h"

namespace {

constexpr std::uint32_t Utc = 867551651;        // 2017-06-28T02:34:11Z
constexpr std::int64_t UtcUnix = 1498617251;

fit::TimestampCorrelationMesg Correlation(std::uint32_t utc, std::uint32_t device)
{
    fit::TimestampCorrelationMesg mesg;
    mesg.SetTimestamp(utc);
    mesg.SetSystemTimestamp(device);
    return mesg;
}

} // namespace

// Times from 0x10000000 on are UTC; below it they count device seconds,
// which only a correlation dates.
TEST(FitClock, DeviceSecondsAreDatedOnlyByACorrelation)
{
    FitClock clock;
    EXPECT_EQ(clock.ToUnixTime(FitClock::DeviceTimeLimit), FitToUnixTime(FitClock::DeviceTimeLimit));
    EXPECT_EQ(clock.ToUnixTime(0xFFFFFFFE), FitToUnixTime(0xFFFFFFFE));
    EXPECT_EQ(clock.ToUnixTime(0xFFFFFFFF), 0);
    EXPECT_FALSE(clock.CorrelatedTooLate());
    EXPECT_EQ(clock.ToUnixTime(FitClock::DeviceTimeLimit - 1), 0);
    EXPECT_EQ(clock.TimeText(67), L"");
    // Asked too early, but nothing came: nothing to read again for.
    EXPECT_FALSE(clock.CorrelatedTooLate());

    auto first = Correlation(Utc, 67);
    clock.OnMesg(first);
    EXPECT_TRUE(clock.CorrelatedTooLate());
    EXPECT_EQ(clock.ToUnixTime(67), UtcUnix);
    // Seconds before the tied pair count backwards from it, so device second 0 lies 67 seconds
    // earlier.
    EXPECT_EQ(clock.ToUnixTime(0), UtcUnix - 67);
    EXPECT_EQ(clock.TimeText(70), L"2017-06-28T02:34:14Z");
    auto later = Correlation(Utc + 500, 1000);
    clock.OnMesg(later);
    // The newest correlation wins: 1001 - 1000 + 500 gives 501, where the first would give 934.
    EXPECT_EQ(clock.ToUnixTime(1001), UtcUnix + 501);

    // Read again, the file's first correlation holds from the start.
    const FitClock rewound = clock.Rewound();
    // 10 - 67 is -57; the later pair would give -490.
    EXPECT_EQ(rewound.ToUnixTime(10), UtcUnix - 57);
    EXPECT_FALSE(rewound.CorrelatedTooLate());
}

TEST(FitClock, CorrelationsThatTieNoUtcTimeAreNone)
{
    fit::TimestampCorrelationMesg onlyUtc;
    onlyUtc.SetTimestamp(Utc);
    fit::TimestampCorrelationMesg onlyDevice;
    onlyDevice.SetSystemTimestamp(67);
    // Each message lacks a usable half: a UTC side below the limit or invalid, or a device side
    // that is invalid or unset.
    fit::TimestampCorrelationMesg cases[] = {
        Correlation(FitClock::DeviceTimeLimit - 1, 67), Correlation(0xFFFFFFFF, 67), Correlation(Utc, 0xFFFFFFFF),
        onlyUtc, onlyDevice};
    for (fit::TimestampCorrelationMesg& mesg : cases) {
        FitClock clock;
        clock.OnMesg(mesg);
        EXPECT_EQ(clock.ToUnixTime(67), 0);
        EXPECT_FALSE(clock.CorrelatedTooLate());
    }
}
