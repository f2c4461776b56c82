/*
 * Reads numbers from field text through the C library's wide parsers and adds the checks those
 * leave to the caller: where parsing stopped, and whether the value fits. Each reader sets its
 * output only on success, so after a false the caller's value is unchanged.
 */
#include "controls/core/FieldNumbers.h"

#include "controls/core/TimeText.h"
#include "geo/base/CNumericScope.h"
#include "geo/calc/SpeedUnits.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cwchar>
#include <cwctype>

namespace {

// Judges by spelling: "nan", "inf" and "infinity" all contain an n or an i, while no decimal or
// hexadecimal number does. Only the characters the parser took are searched, so "1.5 min" still
// passes as a leading number.
bool NamesNonFinite(const wchar_t* start, const wchar_t* end)
{
    for (const wchar_t* p = start; p < end; ++p) {
        const wchar_t c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(*p)));
        if (c == L'n' || c == L'i')
            return true;
    }
    return false;
}

} // namespace

bool ReadWholeLong(long& value, const std::wstring& text)
{
    const wchar_t* start = text.c_str();
    wchar_t* end = nullptr;
    errno = 0;
    const long read = std::wcstol(start, &end, 10);
    // With nothing to convert, end stays at start: an empty text then passes as 0, while "abc" or
    // a lone space fails.
    if (*end != L'\0' || errno == ERANGE)
        return false;
    value = read;
    return true;
}

bool ReadWholeDouble(double& value, const std::wstring& text)
{
    const wchar_t* start = text.c_str();
    wchar_t* end = nullptr;
    const CNumericScope numbers;  // fields take a decimal point in every locale
    const double read = std::wcstod(start, &end);
    if (*end != L'\0' || !std::isfinite(read) || NamesNonFinite(start, end))
        return false;
    value = read;
    return true;
}

bool ReadLeadingDouble(double& value, const std::wstring& text)
{
    const wchar_t* start = text.c_str();
    wchar_t* end = nullptr;
    const CNumericScope numbers;  // fields take a decimal point in every locale
    const double read = std::wcstod(start, &end);
    // Requires at least one character taken, so an empty text fails here, unlike in
    // ReadWholeDouble.
    if (end == start || !std::isfinite(read) || NamesNonFinite(start, end))
        return false;
    value = read;
    return true;
}

bool ReadScanfInt(int& value, const std::wstring& text)
{
    const wchar_t* start = text.c_str();
    wchar_t* end = nullptr;
    errno = 0;
    // Base 0 lets the prefix choose: "0x1F" is 31, and "09" reads as 0 because 9 is no octal
    // digit. The range of int is checked separately, as long may be wider.
    const long read = std::wcstol(start, &end, 0);
    if (end == start || errno == ERANGE || read < INT_MIN || read > INT_MAX)
        return false;
    value = static_cast<int>(read);
    return true;
}

bool ReadSpeedText(double& speed, const std::wstring& text, int unit)
{
    // Must come before the table is indexed below.
    if (unit < 0 || static_cast<std::size_t>(unit) >= SpeedUnitCount)
        return false;
    double value = 0.0;
    if (!(SpeedUnitTable[unit].pace && ParseDuration(value, text)) && !ReadWholeDouble(value, text))
        return false;
    speed = SpeedFromUnitValue(unit, value);
    return true;
}
