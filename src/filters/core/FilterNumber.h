#pragma once

#include <string_view>

// Reads a number as scanf's "%lf" does, without the locale: white space,
// an optional sign, then the longest decimal number at the start (fraction
// and exponent included); what follows it is ignored. False when the text
// does not start with a number, and for "nan", "inf" and values beyond the
// double range, which are no numbers a file can mean.
bool ScanLeadingDouble(std::string_view text, double& value);

// The common short forms, digits with an optional fraction and no exponent
// in [p, end), read exactly without from_chars: up to 15 digits make an
// integer below 2^53 and the power of ten is exact, so the one division
// rounds as from_chars rounds. False for anything else (no sign is taken).
bool ScanShortDecimal(const char* p, const char* end, double& value);

// The same, for a reader that goes on after the number: the end of the
// digits read (what ScanShortDecimal ignores starts there), null when it
// would return false.
const char* ScanShortDecimalEnd(const char* p, const char* end, double& value);
