#pragma once

#include <cstdint>

// FIT positions: signed 32-bit semicircles, 2^31 of them to 180 degrees.
// 0x7FFFFFFF marks an invalid position.
inline constexpr std::int32_t FitInvalidPosition = 0x7FFFFFFF;

// semicircles × 180 / 2^31.
double SemicirclesToDegrees(std::int32_t semicircles);

// degrees × 2^31 / 180 truncated toward zero; degrees outside what 32 bits
// hold (beyond ±180, or not a number) give FitInvalidPosition.
std::int32_t DegreesToSemicircles(double degrees);
