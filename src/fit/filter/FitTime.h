#pragma once

#include <cstdint>
#include <string>

// FIT times: unsigned seconds since 1989-12-31 00:00:00 UTC.

// Seconds since 1970 (the FIT epoch is 631065600); 0 only when the epoch
// cannot be made. The value is not checked: callers test 0xFFFFFFFF.
std::int64_t FitToUnixTime(std::uint32_t fitTime);
// "YYYY-MM-DDThh:mm:ssZ" of FitToUnixTime; empty when it cannot be written.
std::wstring FitTimeText(std::uint32_t fitTime);
