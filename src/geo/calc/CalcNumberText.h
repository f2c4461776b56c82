#pragma once

#include <string>

// Numbers typed into the calculator's fields, read without the locale.

// The whole text (leading blanks allowed) must be a finite decimal number;
// false for an empty text, trailing characters, "nan" and "inf".
bool ReadFieldNumber(const std::wstring& text, double& value);

// The number at the start of the text (after blanks), as far as it reads;
// 0 when there is none or it is not finite.
double ReadLeadingNumber(const std::wstring& text);
