#pragma once

#include <string>
#include <string_view>

// 8-bit text of a numbered Windows code page, as map and style files name
// it: 0 is the ANSI code page (Windows-1252), 65001 is UTF-8, any other n is
// converted by iconv as "CPn". Every byte sequence gives some text: bytes the
// code page does not define become U+FFFD, except the five that Windows-1252
// leaves open, which keep their value as in AnsiToWide. Returns false only when the code
// page is unknown to the converter; text is then empty.
//
// The converter of the last code page used is kept per thread, so converting
// many short texts (map labels) costs no set-up each time.
bool CodePageToWide(std::string_view bytes, unsigned codePage, std::wstring& text);
