/*
 * Builds default item names from a prefix letter and a number padded to the width of the device's
 * limit. The limit comes through the virtual getters, so a subclass changes the padding by
 * overriding a limit alone. The shared fallback traits object lives here too.
 */
#include "filters/core/DeviceTraits.h"

namespace {

std::wstring DefaultName(wchar_t prefix, int number, int limit)
{
    // A limit of 20 gives width 2, so route 5 becomes "R05"; a negative limit counts as 0, which
    // gives width 1.
    const int width = CountDecimalDigits(static_cast<std::uint64_t>(limit < 0 ? 0 : limit));
    return prefix + FormatZeroPadded(number, width);
}

} // namespace

bool DeviceTraits::GetDefaultRouteName(std::wstring& name, int number) const
{
    name = DefaultName(L'R', number, GetMaxRoutes());
    return true;
}

bool DeviceTraits::GetDefaultTrackName(std::wstring& name, int number) const
{
    name = DefaultName(L'T', number, GetMaxTracks());
    return true;
}

bool DeviceTraits::GetDefaultWaypointName(std::wstring& name, int number) const
{
    name = DefaultName(L'W', number, GetMaxWaypoints());
    return true;
}

DeviceTraits* GetStandardDeviceTraits()
{
    static StandardDeviceTraits traits;
    return &traits;
}

int CountDecimalDigits(std::uint64_t value)
{
    int digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

std::wstring FormatZeroPadded(long long number, int width)
{
    const bool negative = number < 0;
    // Work on the magnitude as unsigned so the smallest value has one too.
    unsigned long long magnitude =
        negative ? 0ull - static_cast<unsigned long long>(number) : static_cast<unsigned long long>(number);
    std::wstring digits;
    do {
        digits.insert(digits.begin(), static_cast<wchar_t>(L'0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude > 0);
    // The sign takes one place of the width: -7 at width 3 gets one zero and becomes "-07". Longer
    // numbers are not cut.
    const int used = static_cast<int>(digits.size()) + (negative ? 1 : 0);
    if (used < width)
        digits.insert(0, static_cast<std::size_t>(width - used), L'0');
    if (negative)
        digits.insert(digits.begin(), L'-');
    return digits;
}
