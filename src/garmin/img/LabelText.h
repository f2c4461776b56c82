#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Decoding of Garmin label texts: 6-bit packed or 8-bit in a code page
// (0 = Windows-1252, 65001 = UTF-8), converted to wide text and capitalised
// word by word. A label holds at most 255 bytes; a highway-shield code at
// its start is kept as the character 1 to 6.

// Bytes of a label before conversion.
inline constexpr std::size_t MaxLabelBytes = 255;

// Reads 6-bit codes from [start, end) up to an end code; false when nothing
// was decoded.
bool DecodeLabel6Bit(std::wstring& text, const std::uint8_t* start, const std::uint8_t* end, unsigned codePage);
// Reads bytes from [start, end) up to a zero byte; false when none was read.
bool DecodeLabel8Bit(std::wstring& text, const std::uint8_t* start, const std::uint8_t* end, unsigned codePage);
// Converts n bytes of the code page and capitalises the words. A code page
// the converter does not know gives an empty text; still true.
bool ConvertLabelText(std::wstring& text, const char* bytes, std::size_t n, unsigned codePage);
// "MAIN STREET" -> "Main Street", "O'NEIL" -> "O'neil", "1ST AVE" -> "1St Ave":
// a letter or '_' after another letter, an apostrophe or '?' is made lower
// case. Letters are told by Unicode, whatever the process locale.
void CapitalizeWords(std::wstring& text);
// Upper case by Unicode, whatever the process locale.
void ToUpperCase(std::wstring& text);
