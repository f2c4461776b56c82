#pragma once

#include <string>

// FIT string fields hold UTF-8; the rest of the library works with UTF-16.
// Neither conversion fails as a whole: a malformed sequence is dropped and
// reading goes on behind it, so the result may be shorter than the input.

namespace fit {

// A lead byte C0, C1, F5..FF or a stray continuation byte is dropped alone.
// A sequence cut short by a byte that is no continuation byte is dropped up
// to and including that byte. Overlong forms, surrogates and code points
// beyond U+10FFFF are dropped whole.
std::u16string Utf8ToUtf16(const std::string& text);

// A surrogate that is not part of a high-low pair is dropped.
std::string Utf16ToUtf8(const std::u16string& text);

} // namespace fit
