#pragma once

#include <cstddef>
#include <string>

// The two UTF-8 steps every text and path conversion shares.

// Appends the code point as UTF-8; a surrogate or a value beyond U+10FFFF
// is written as U+FFFD.
void AppendUtf8(std::string& out, char32_t codePoint);

// Decodes the sequence at p[i] of the n bytes. Returns its length and sets
// value when it is valid UTF-8; else returns 0 and sets invalid to the length
// of the maximal invalid subpart there (at least 1): a stray continuation
// byte, a truncated or overlong form, an encoded surrogate or a value beyond
// U+10FFFF.
std::size_t DecodeUtf8(const unsigned char* p, std::size_t n, std::size_t i, char32_t& value, std::size_t& invalid);
