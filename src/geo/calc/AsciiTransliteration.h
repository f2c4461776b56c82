#pragma once

#include <string>

// Replaces every character from U+0080 upward with a short ASCII text (see
// AsciiReplacement), so that names suit devices and plain comparisons. An
// ideograph becomes a syllable and a blank; a blank right after such a
// syllable is not doubled, and one at the very end is dropped. Characters
// above U+FFFF are dropped. With lowerCase the result is folded to lower
// case. The previous content of out is replaced. Always true.
bool TransliterateToAscii(std::wstring& out, const std::wstring& in, bool lowerCase);
