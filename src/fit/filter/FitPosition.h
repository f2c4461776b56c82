#pragma once

#include "geo/base/Semicircles.h"

#include <cstdint>

// FIT positions: signed 32-bit semicircles, 2^31 of them to 180 degrees.
// 0x7FFFFFFF marks an invalid position.
inline constexpr std::int32_t FitInvalidPosition = InvalidSemicircles;

// The position of a latitude and a longitude field in degrees; false when
// either holds the invalid marker or the position is off the globe (32 bits
// of semicircles reach ±180 degrees, a latitude only ±90).
bool SemicirclesToPosition(std::int32_t lat, std::int32_t lon, double& latDegrees, double& lonDegrees);
