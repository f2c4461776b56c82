#pragma once

#include <string>

// Option sets kept as one text of fields, each followed by ";". In a string
// field "\" is written as "\\" and ";" as "\;". Readers take "\\" and "\;"
// as escapes and any other backslash as it stands, so texts written before
// backslashes were escaped read as they always did.
//
// Readers move a cursor through the text up to its end.

// The text with every "\" doubled and every ";" written as "\;".
std::wstring EscapeFieldSeparators(const std::wstring& text);
// The inverse: "\\" becomes "\", "\;" becomes ";", other backslashes stay.
std::wstring UnescapeFieldSeparators(const std::wstring& text);

// Appends the escaped value and ";".
void AppendStringField(std::wstring& text, const std::wstring& value);
// Appends the value in decimal and ";".
void AppendIntField(std::wstring& text, int value);

// Reads the field up to the next unescaped ";" and moves the cursor past it.
// False when the end comes first: the cursor then stands at the end and out
// is unchanged.
bool ReadField(std::wstring& out, const wchar_t*& cursor, const wchar_t* end);
bool ReadStringField(std::wstring& out, const wchar_t*& cursor, const wchar_t* end);

// ReadField, then the field's decimal value (leading white space and a sign
// allowed, reading stops at the first other character, no digits give 0).
bool ReadIntField(int& out, const wchar_t*& cursor, const wchar_t* end);

// The next count characters as they stand (no unescaping, no separator).
// False when count is negative or fewer characters are left.
bool ReadFixedLengthField(std::wstring& out, int count, const wchar_t*& cursor, const wchar_t* end);
