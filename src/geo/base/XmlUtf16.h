#pragma once

#include <string>

// XML documents in UTF-16, for readers that take UTF-8 only. A document is
// UTF-16 when it starts with a byte order mark (FF FE little-endian, FE FF
// big-endian), or, without one, with '<' as a 16-bit character (3C 00 or
// 00 3C), as XML's own detection of encodings tells it.
//
// When [begin, end) is such a document, sets utf8 to its text in UTF-8
// (without the mark) and answers true; unpaired surrogates and a last odd
// byte become U+FFFD. False, with utf8 untouched, for any other bytes.
bool XmlUtf16ToUtf8(const char* begin, const char* end, std::string& utf8);
