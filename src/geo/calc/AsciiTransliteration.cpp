#include "geo/calc/AsciiTransliteration.h"

#include "geo/calc/AsciiTable.h"

namespace {

bool IsAsciiSpace(wchar_t c)
{
    return c == L' ' || (c >= L'\t' && c <= L'\r');
}

} // namespace

bool TransliterateToAscii(std::wstring& out, const std::wstring& in, bool lowerCase)
{
    out.clear();
    out.reserve(in.size());
    bool afterBlankEnding = false; // the previous character became text ending in a blank
    for (const wchar_t c : in) {
        const char32_t code = static_cast<char32_t>(c);
        if (code >= 0x80) {
            // Beyond U+FFFF (a wide character holds one whole) the table has
            // no row: such a character is dropped like an empty row.
            const std::string_view text = AsciiReplacement(code);
            out.append(text.begin(), text.end());
            afterBlankEnding = !text.empty() && IsAsciiSpace(static_cast<wchar_t>(text.back()));
            continue;
        }
        if (!(afterBlankEnding && IsAsciiSpace(c)))
            out += c;
        afterBlankEnding = false;
    }
    if (afterBlankEnding) {
        while (!out.empty() && IsAsciiSpace(out.back()))
            out.pop_back();
    }
    if (lowerCase) {
        for (wchar_t& c : out) {
            if (c >= L'A' && c <= L'Z')
                c = static_cast<wchar_t>(c - L'A' + L'a');
        }
    }
    return true;
}
