/*
 * Writes and reads settings as fields within one text. A reader first finds the raw end of a field
 * and only then removes the escapes, so ReadField and UnescapeFieldSeparators must agree on which
 * backslash pairs count. Fields carry no names: they have to be read in the order they were
 * written, each reader leaving the cursor where the next field starts.
 */
#include "controls/core/SettingsFields.h"

#include "geo/base/CIntText.h"

std::wstring EscapeFieldSeparators(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (const wchar_t c : text) {
        if (c == L'\\' || c == L';')
            out += L'\\';
        out += c;
    }
    return out;
}

std::wstring UnescapeFieldSeparators(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Skips only the backslash, so the line below copies the escaped character. A backslash
        // before any other character, or at the very end, is copied itself.
        if (text[i] == L'\\' && i + 1 < text.size() && (text[i + 1] == L'\\' || text[i + 1] == L';'))
            ++i;
        out += text[i];
    }
    return out;
}

void AppendStringField(std::wstring& text, const std::wstring& value)
{
    text += EscapeFieldSeparators(value);
    text += L';';
}

void AppendIntField(std::wstring& text, int value)
{
    text += std::to_wstring(value);
    text += L';';
}

bool ReadField(std::wstring& out, const wchar_t*& cursor, const wchar_t* end)
{
    const wchar_t* p = cursor;
    while (p < end && *p != L';') {
        // Steps over both characters of an escape, so in a\;b; the field ends at the second
        // semicolon and yields a;b.
        if (*p == L'\\' && p + 1 < end && (p[1] == L'\\' || p[1] == L';'))
            ++p;
        ++p;
    }
    if (p >= end) {
        cursor = end;
        return false;
    }
    out = UnescapeFieldSeparators(std::wstring(cursor, p));
    cursor = p + 1;
    return true;
}

bool ReadStringField(std::wstring& out, const wchar_t*& cursor, const wchar_t* end)
{
    return ReadField(out, cursor, end);
}

bool ReadIntField(int& out, const wchar_t*& cursor, const wchar_t* end)
{
    std::wstring field;
    if (!ReadField(field, cursor, end))
        return false;
    out = WideToIntClamped(field);
    return true;
}

bool ReadFixedLengthField(std::wstring& out, int count, const wchar_t*& cursor, const wchar_t* end)
{
    // The length left is compared before the cursor moves, so no pointer beyond the end is formed.
    if (count < 0 || end - cursor < count)
        return false;
    out.assign(cursor, cursor + count);
    cursor += count;
    return true;
}
