#pragma once

#include <cstdint>

// Positions as Garmin devices and FIT files carry them: signed 32-bit
// semicircles, 2^31 of them to 180 degrees.

// What DegreesToSemicircles gives for degrees 32 bits do not hold.
inline constexpr std::int32_t InvalidSemicircles = 0x7FFFFFFF;

// semicircles × 180 / 2^31.
double SemicirclesToDegrees(std::int32_t semicircles);

// degrees × 2^31 / 180 truncated toward zero; 180 degrees (and what lies
// within a semicircle below it) gives -2^31, the same meridian as -180
// degrees; degrees beyond ±180, or not a number, give InvalidSemicircles.
std::int32_t DegreesToSemicircles(double degrees);
