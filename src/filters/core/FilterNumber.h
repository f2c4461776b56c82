#pragma once

#include <string_view>

// Reads a number as scanf's "%lf" does, without the locale: white space,
// an optional sign, then the longest decimal number at the start (fraction
// and exponent included); what follows it is ignored. False when the text
// does not start with a number, and for "nan", "inf" and values beyond the
// double range, which are no numbers a file can mean.
bool ScanLeadingDouble(std::string_view text, double& value);
