#pragma once

// True when the bytes, after an optional UTF-8 signature and white space, end
// or go on with '<'. False for null pointers. The first test of the probes
// of the XML formats.
bool LooksLikeXml(const char* begin, const char* end);
