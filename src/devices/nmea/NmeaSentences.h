#pragma once

#include <cstddef>
#include <cstdint>

// Building NMEA 0183 sentences, and the number forms they use.
//
// The writers take each value by pointer; a null pointer (or a value that is
// no finite number, or a position outside the world) stands for "not
// known" and leaves its fields empty. Latitude and longitude in degrees,
// time in seconds since 1970-01-01 UTC, course in degrees, speed in m/s,
// distances in metres. Numbers are written without looking at the locale.
// The sentence, "$" to CR LF, goes to the buffer: as much of it and its
// closing NUL as fits. The length of the whole sentence (without the NUL)
// is returned; callers pass NmeaSentenceBufferSize bytes.
inline constexpr std::size_t NmeaSentenceBufferSize = 256;

// "$GPRMC,hhmmss,A,ddmm.mmmm,N,dddmm.mmmm,E,knots,course,ddmmyy,,*cs": 13
// fields; status V and empty position fields without a position.
std::size_t FormatGprmcSentence(char* buffer, std::size_t size, const double* latitude, const double* longitude,
                                const std::int64_t* time, const double* course, const double* speed);

// "$GPGGA,hhmmss,ddmm.mmmm,N,dddmm.mmmm,E,1,ss,hdop,alt,M,geoid,M,,*cs": 15
// fields; fix quality 0 without a position. At most 12 satellites are
// written; the horizontal error is written divided by 100 as the dilution.
std::size_t FormatGpggaSentence(char* buffer, std::size_t size, const double* latitude, const double* longitude,
                                const std::int64_t* time, const unsigned* satellites, const double* horizontalError,
                                const double* altitude, const double* geoidSeparation);

// ddmm.mmmm (or dddmm.mmmm) to degrees.
double NmeaToDegrees(double value);
// The same for a value read from a sentence: false, and degrees unchanged,
// when the value is negative or not finite or its minutes are 60 or more
// ("4760.000" is no position, though the arithmetic would make it 48°).
bool NmeaToDegrees(double value, double& degrees);
// Degrees (not negative) to ddmm.mmmm.
double DegreesToNmea(double degrees);
// 0-15 for '0'-'9', 'a'-'f' and 'A'-'F'; above 15 for any other byte.
unsigned HexDigitValue(unsigned char c);
