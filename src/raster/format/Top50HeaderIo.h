#pragma once

#include "raster/format/Top50HeaderRecord.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Readers and the writer of sheet header files ("*.mph"). Two forms are read:
// the tagged binary form ("II" little-endian, "MM" big-endian) and the text
// form (an INI-like text beginning with "["). Only the binary form is written,
// in the byte order the record names (that of its tile file).

// Zeroes the record and parses the bytes by their first characters; false
// for fewer than 4 bytes or an unknown form.
bool ReadTop50Header(Top50HeaderRecord& record, const std::uint8_t* data, const std::uint8_t* end);

// The tagged form: true only when a tag-199 record ends the buffer exactly.
// A truncated record or an unknown tag fails (the record is then partly filled).
bool ParseTop50BinaryHeader(Top50HeaderRecord& record, const std::uint8_t* data, const std::uint8_t* end);

// The text form; always succeeds.
bool ParseTop50IniHeader(Top50HeaderRecord& record, const std::uint8_t* data, const std::uint8_t* end);

// ReadTop50Header over the whole file at the path.
bool ReadTop50HeaderFile(Top50HeaderRecord& record, const std::wstring& path);

// Appends the binary form of the record: "II" (or "MM" for a big-endian
// sheet), the sheet-information flag as a byte, a zero byte and the tagged
// records in a fixed order. Every field of a parsed record reads back as it was.
void WriteTop50Header(const Top50HeaderRecord& record, std::string& out);

// Writes the binary form to the path; the old file stays as it was
// unless the whole new one was written.
bool WriteTop50HeaderFile(const Top50HeaderRecord& record, const std::wstring& path);

// Header files are small; anything larger is no header.
constexpr std::size_t MaxTop50HeaderFileBytes = 4u << 20;
