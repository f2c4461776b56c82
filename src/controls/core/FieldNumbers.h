#pragma once

#include <string>

// Numbers typed into the fields of the tour tools. Every reader refuses
// "nan" and "inf": a field that takes a count, a length or a speed has no
// use for them, and they would run the work that follows into endless or
// empty loops.

// The whole text as one decimal integer by strtol rules: leading white space
// and a sign allowed, nothing may follow; an empty text reads as 0. False
// also when the value leaves the range of long.
bool ReadWholeLong(long& value, const std::wstring& text);
// The whole text as one floating-point number by strtod rules (leading white
// space allowed, nothing may follow; an empty text reads as 0). False for a
// value that is not finite.
bool ReadWholeDouble(double& value, const std::wstring& text);
// The leading floating-point number of the text, as scanf's "%lf" reads it:
// leading white space skipped, anything after the number ignored ("1.5abc"
// reads 1.5). False when no number starts the text or it is not finite.
bool ReadLeadingDouble(double& value, const std::wstring& text);
// One integer as scanf's "%i" reads it: a leading 0 makes it octal ("010" is
// 8), 0x hexadecimal; anything after the number is ignored. False when no
// number starts the text or it leaves the range of int.
bool ReadScanfInt(int& value, const std::wstring& text);

// A speed or pace typed in a row of SpeedUnitTable, in metres per second:
// for a pace row the text is first read as a duration ("h:mm:ss"), then as a
// whole number (ReadWholeDouble); other rows read the number only. False
// when the text does not read or the row is not in the table.
bool ReadSpeedText(double& speed, const std::wstring& text, int unit);
