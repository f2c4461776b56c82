/*
 * Holds independent text functions for captions, single-line display, grouped digits and number
 * parsing. They share no state and can be called in any order. Those with an out parameter replace
 * its content and do not append to it.
 */
#include "geo/base/TextHelpers.h"

#include "geo/base/CIntText.h"
#include "geo/base/ProgramInfo.h"
#include "geo/base/NumberText.h"

#include <climits>
#include <cstddef>

std::wstring ComposeCaption(const std::wstring& first, const std::wstring& second)
{
    if (first.empty() && second.empty())
        return GetApplicationName();
    if (first.empty())
        return second;
    if (second.empty())
        return first;
    return first + L" - " + second;
}

void FlattenLines(std::wstring& out, const std::wstring& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsCSpace(text[begin]))
        ++begin;
    while (end > begin && IsCSpace(text[end - 1]))
        --end;
    // Cleared before the text is read, so out must not be the same string as text.
    out.clear();
    out.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) {
        const wchar_t c = text[i];
        // Dropping CR makes a CR LF pair give one separator, not two.
        if (c == L'\r')
            continue;
        if (c == L'\n')
            out += L" \u00B7 ";
        else
            out += c;
    }
}

void FormatThousands(std::wstring& out, std::uint64_t number, wchar_t separator)
{
    const std::wstring digits = std::to_wstring(number);
    out.clear();
    out.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // The count of digits still to come decides. In 12345 the separator goes in at i = 2,
        // where three digits remain; i = 0 is left out so that 123456 does not start with one.
        if (i != 0 && (digits.size() - i) % 3 == 0)
            out += separator;
        out += digits[i];
    }
}

bool ParseDoubleStrict(const std::wstring& text, double& value)
{
    if (text.empty())
        return false;
    return ParseDoubleC(text, value);
}

int RegexGroupToInt(const boost::wsmatch& match, int group)
{
    if (group < 0 || static_cast<std::size_t>(group) >= match.size() || !match[group].matched)
        return 0;
    long long value = 0;
    for (auto it = match[group].first; it != match[group].second; ++it) {
        // Characters are not tested for being digits. One below the digit 0 counts as negative,
        // which is why the lower limit is checked too. Clamping at every step keeps the product
        // within long long.
        value = value * 10 + (*it - L'0');
        if (value > INT_MAX)
            return INT_MAX;
        if (value < INT_MIN)
            return INT_MIN;
    }
    return static_cast<int>(value);
}
