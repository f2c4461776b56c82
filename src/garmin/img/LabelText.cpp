#include "garmin/img/LabelText.h"

#include "geo/base/BitReader.h"
#include "geo/base/CodePageText.h"

#include <clocale>
#include <cwctype>
#include <locale.h>
#include <wctype.h>

namespace {

// A UTF-8 character classification that does not follow the process locale
// (a "C" locale knows no letters beyond ASCII).
locale_t UnicodeLocale()
{
    static const locale_t locale = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (!l)
            l = newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(nullptr));
        return l;
    }();
    return locale;
}

// Most label characters are ASCII, where a Unicode locale's letters and
// lower case are those of the alphabet: told without a call into the C
// library for each. (Without a Unicode locale the process locale decides,
// which may case ASCII letters otherwise.)
bool IsAscii(wchar_t c) { return c >= 0 && c < 0x80; }

bool IsLetter(wchar_t c)
{
    const locale_t l = UnicodeLocale();
    if (l && IsAscii(c))
        return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
    return l ? iswalpha_l(static_cast<wint_t>(c), l) != 0 : std::iswalpha(static_cast<wint_t>(c)) != 0;
}

wchar_t Lower(wchar_t c)
{
    const locale_t l = UnicodeLocale();
    if (l && IsAscii(c))
        return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
    return static_cast<wchar_t>(l ? towlower_l(static_cast<wint_t>(c), l) : std::towlower(static_cast<wint_t>(c)));
}

wchar_t Upper(wchar_t c)
{
    const locale_t l = UnicodeLocale();
    return static_cast<wchar_t>(l ? towupper_l(static_cast<wint_t>(c), l) : std::towupper(static_cast<wint_t>(c)));
}

// The three tables of the 6-bit code; 0 marks a code that is no character.
constexpr char Normal[0x30] = {
    ' ', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O',
    'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', 0, 0, ' ', ' ', ' ',
    '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 0, 0, 0, 0, 0, 0};
constexpr char Lowercase[0x30] = {
    '`', 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o',
    'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z', '.', '.', '.', '.', '.',
    '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '.', '.', '.', '.', '.', '.'};
constexpr char Symbols[0x30] = {
    '@', '!', '"', '#', '$', '%', '&', '\'', '(', ')', '*', '+', ',', '-', '.', '/',
    '.', '.', '.', '.', '.', '.', '.', '.', '.', '.', ':', ';', '<', '=', '>', '?',
    '.', '.', '.', '.', '.', '.', '.', '.', '.', '.', '.', '[', '\\', ']', '^', '_'};

} // namespace

bool DecodeLabel6Bit(std::wstring& text, const std::uint8_t* start, const std::uint8_t* end, unsigned codePage)
{
    text.clear();
    if (!start || !end || end <= start)
        return false;
    char buffer[MaxLabelBytes];
    std::size_t n = 0;
    BitReader reader(start, static_cast<std::uint64_t>(end - start));
    const char* table = Normal;
    std::uint8_t c = 0;
    while (n < MaxLabelBytes && reader.ReadBitsMsb8(c, 6)) {
        if (c >= 0x30)
            break;
        if (table != Normal) {
            buffer[n++] = table[c];
            table = Normal;
            continue;
        }
        if (c == 0x1B) {
            table = Lowercase;
        } else if (c == 0x1C) {
            table = Symbols;
        } else if (c >= 0x2A) {
            // A shield code: the kinds 1 to 6, as in 8-bit labels.
            if (n == 0)
                buffer[n++] = static_cast<char>(c - 0x29);
        } else {
            buffer[n++] = Normal[c];
        }
    }
    if (n == 0)
        return false;
    return ConvertLabelText(text, buffer, n, codePage);
}

bool DecodeLabel8Bit(std::wstring& text, const std::uint8_t* start, const std::uint8_t* end, unsigned codePage)
{
    text.clear();
    if (!start || !end || end <= start)
        return false;
    std::size_t n = 0;
    const std::size_t available = static_cast<std::size_t>(end - start);
    while (n < available && n < MaxLabelBytes && start[n] != 0)
        ++n;
    if (n == 0)
        return false;
    return ConvertLabelText(text, reinterpret_cast<const char*>(start), n, codePage);
}

bool ConvertLabelText(std::wstring& text, const char* bytes, std::size_t n, unsigned codePage)
{
    text.clear();
    if (!CodePageToWide(std::string_view(bytes, n), codePage, text))
        text.clear();
    CapitalizeWords(text);
    return true;
}

void CapitalizeWords(std::wstring& text)
{
    bool wordStart = true;
    for (wchar_t& c : text) {
        if (c == L'_' || IsLetter(c)) {
            if (!wordStart)
                c = Lower(c);
            wordStart = false;
        } else {
            wordStart = c != L'\'' && c != L'?';
        }
    }
}

void ToUpperCase(std::wstring& text)
{
    for (wchar_t& c : text)
        c = Upper(c);
}
