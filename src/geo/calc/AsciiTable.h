#pragma once

#include <string_view>

// The ASCII text that stands for a character from U+0080 to U+FFFF: printable
// ASCII of at most 13 characters, empty where the character is dropped (and
// for every code point outside that range). An ideograph's text is a
// capitalised syllable and a blank.
std::string_view AsciiReplacement(char32_t codePoint);
