#pragma once

#include <boost/regex.hpp>
#include <cstdint>
#include <string>

// Small text helpers shared by the dialogs and views.

// Window captions: both parts empty gives the application name, one empty
// part gives the other, else first + " - " + second.
std::wstring ComposeCaption(const std::wstring& first, const std::wstring& second);

// The text as one line: white space trimmed at both ends, CR dropped and
// every LF shown as " · " (blank, middle dot, blank).
void FlattenLines(std::wstring& out, const std::wstring& text);

// Decimal digits with the separator between groups of three, counted from
// the right: 1234567 with a blank gives "1 234 567".
void FormatThousands(std::wstring& out, std::uint64_t number, wchar_t separator);

// The whole text as one decimal number (leading white space allowed, nothing
// after the number); the C-locale rules of NumberText hold under every locale.
// False for an empty text; the value is stored only on success.
bool ParseDoubleStrict(const std::wstring& text, double& value);

// The decimal value of the characters of a group (value * 10 + digit, per
// character); 0 when the group took no part in the match. Saturates at the
// int range instead of overflowing on long digit runs.
int RegexGroupToInt(const boost::wsmatch& match, int group);
