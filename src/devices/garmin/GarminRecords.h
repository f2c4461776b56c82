#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Waypoint;

// The record formats of the Garmin device protocol and their conversions
// to and from our points. Positions travel as semicircles, floats as 32-bit
// IEEE values (GarminNoFloat marks one as not valid), texts as
// Windows-1252: fixed fields upper-cased and padded with zero bytes,
// variable fields NUL-terminated.
namespace GarminRecords {

inline constexpr float NoFloat = 1.0e25f;
// Seconds from 1970-01-01 to 1989-12-31 00:00:00 UTC.
inline constexpr std::int64_t TimeOffset = 631065600;
// The symbol number of a waypoint without symbol.
inline constexpr int DefaultSymbol = 178;

// Whether the waypoint format is one of the table (D100-D155).
bool IsWaypointFormat(int format);

// The record of a waypoint in the format; false for a format outside the
// table. Variable texts are cut so the record holds at most maxData bytes.
bool EncodeWaypoint(int format, const Waypoint& point, std::uint32_t maxData, std::vector<std::uint8_t>& record);
// The waypoint of a record; false (the point untouched or partly set) for
// an unknown format, a record shorter than its format, or a position off
// the globe.
bool DecodeWaypoint(int format, const std::uint8_t* data, std::size_t size, Waypoint& point);

// D103 and D107 symbol codes.
int SymbolNumberToCode(int number);
int SymbolCodeToNumber(int code);

// Byte helpers shared with the transfers.
void Put16(std::vector<std::uint8_t>& out, std::size_t at, unsigned value);
void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value);
void PutFloat(std::vector<std::uint8_t>& out, std::size_t at, float value);
unsigned Get16(const std::uint8_t* p);
std::uint32_t Get32(const std::uint8_t* p);
float GetFloat(const std::uint8_t* p);
// A fixed field: ANSI form, cut to its length, a-z upper-cased, zero-padded.
void PutFixed(std::vector<std::uint8_t>& out, std::size_t at, std::size_t length, const std::wstring& text);
// A fixed field read: without its trailing zero bytes and spaces.
std::wstring GetFixed(const std::uint8_t* p, std::size_t length);
// The NUL-terminated strings of data[from..size), at most six; the last
// may end without NUL.
std::vector<std::wstring> GetStrings(const std::uint8_t* data, std::size_t size, std::size_t from);
// Appends the ANSI form and a NUL.
void AppendString(std::vector<std::uint8_t>& out, const std::wstring& text);
// A float value for the wire: NoFloat for a value that is not set.
float AltitudeToWire(double elevation);
// True for a float that holds a value (not NoFloat, finite).
bool IsWireValue(float value);
// A time for the wire: seconds since TimeOffset; 0 (no time) for a point
// without time or with one 32 bits after TimeOffset cannot hold.
std::uint32_t TimeToWire(std::int64_t time);
// Seconds since 1970 of a wire time; 0 (no time) for 0 and 0xFFFFFFFF.
std::int64_t TimeFromWire(std::uint32_t time);

} // namespace GarminRecords
