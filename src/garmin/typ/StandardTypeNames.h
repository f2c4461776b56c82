#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Readable names of the standard Garmin object types, with their category
// ("Food - Dining"). Kinds: 0 point, 1 area, 2 way. An unknown code answers
// "Unknown".
std::wstring GetStandardPointName(std::uint64_t code);
std::wstring GetStandardAreaName(std::uint64_t code);
std::wstring GetStandardWayName(std::uint64_t code);
std::wstring GetStandardTypeName(int kind, std::uint64_t code);

// The table entries by index; false past the end.
bool GetStandardPointEntry(std::size_t index, std::wstring& name, std::uint64_t& code);
bool GetStandardAreaEntry(std::size_t index, std::wstring& name, std::uint64_t& code);
bool GetStandardWayEntry(std::size_t index, std::wstring& name, std::uint64_t& code);
std::size_t GetStandardPointCount();
std::size_t GetStandardAreaCount();
std::size_t GetStandardWayCount();

// The longest name of the three tables, in characters.
std::size_t GetMaxTypeNameLength();
