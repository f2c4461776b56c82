#pragma once

#include <string>

// Lists kept as one profile text: column names and integers, separated by ",".

// The names of the indices, separated by ","; indices outside the table are
// left out (with their separator), a null name counts as empty. Without a
// table out stays unchanged.
void JoinColumnNames(std::wstring& out, const int* indices, int count, const wchar_t* const* names,
                     int tableSize);

// Field j of the text (not trimmed) must equal one of the table's names
// exactly; indices[j] becomes that name's index (the later one when a name
// occurs twice). False at the first missing or unknown field, and without a
// table; true for count 0.
bool ParseColumnNames(const std::wstring& text, int* indices, int count, const wchar_t* const* names,
                      int tableSize);

// The integers in decimal, separated by ",".
void JoinIntList(std::wstring& out, const int* values, int count);

// Field i must exist and start with one integer as scanf's "%i" reads it
// ("0x" hexadecimal, a leading 0 octal; what follows the number is ignored).
// False at the first failure, also for a value beyond the int range; fields
// after the count are ignored.
bool ParseIntList(const std::wstring& text, int* values, int count);
