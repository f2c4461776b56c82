/*
 * Escapes text for Markdown in one pass over the input, so the references it writes are not
 * escaped again: since "&" is itself replaced, a typed "&#42;" becomes "&#38;#42;" and shows as
 * typed.
 */
#include "geo/base/MarkdownText.h"

namespace {

bool StartsOrEndsMarkup(wchar_t c)
{
    switch (c) {
    case L'\\':
    case L'`':
    case L'*':
    case L'_':
    case L'[':
    case L']':
    case L'<':
    case L'>':
    case L'|':
    case L'&':
    case L'~':
    case L'^': return true;
    default: return false;
    }
}

} // namespace

std::wstring MarkdownLiteral(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (const wchar_t c : text) {
        if (c < 0x20 || c == 0x7F)
            out += L' ';
        else if (StartsOrEndsMarkup(c))
            out += L"&#" + std::to_wstring(static_cast<int>(c)) + L";";
        else
            out += c;
    }
    return out;
}
