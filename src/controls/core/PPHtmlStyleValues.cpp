// The style values of the HTML drawer: the rule-text parser, lengths,
// colours, keywords and the small text readers under them.
#include "controls/core/PPHtmlMarkup.h"

#include <algorithm>
#include <climits>
#include <cwchar>

namespace {

// Lowers only the letters A to Z and leaves other characters alone, so the result does not depend
// on the locale. ApplyStyleText runs its whole text through this, which is why the keyword parsers
// can compare with lower-case names directly.
std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text) {
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return text;
}

// Decides where SkipToWord stops. A hyphen counts only with sign set, yet "font-size" is still
// read whole, because the end of a name is found by SkipToAny and not by this test.
bool IsWordChar(wchar_t c, bool sign)
{
    if (c == L'.' || (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'))
        return true;
    return sign && (c == L'*' || c == L'+' || c == L'-' || c == L'/');
}

bool InSet(wchar_t c, const wchar_t* set)
{
    // wcschr also finds the terminator of the set, so without the test for 0 a null character in
    // the text would count as a member of any set.
    return c != 0 && std::wcschr(set, c) != nullptr;
}

bool IsHexDigit(wchar_t c)
{
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
}

int ClampInt(long long v)
{
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

} // namespace

int CPPHtmlMarkup::MulDiv(long long a, long long b, long long c)
{
    // Division by zero answers -1 instead of trapping, as the Windows function does.
    if (c == 0)
        return -1;
    // Both factors come from clamped ints: the product fits in 64 bits.
    const long long product = a * b;
    const bool negative = (product < 0) != (c < 0);
    const long long pa = product < 0 ? -product : product;
    const long long ca = c < 0 ? -c : c;
    // Adding half the divisor to the magnitude rounds halves away from zero, and the sign goes
    // back on afterwards: -5 * 1 / 2 gives (5 + 1) / 2 = 3, so -3.
    const long long q = (pa + ca / 2) / ca;
    return ClampInt(negative ? -q : q);
}

// Reads digits up to the first character that is not one in the detected base; no digits give 0.
// "0x1F" is 31, "010" is 8, and "08" is 0 because 8 is no octal digit. A sign is not accepted, so
// "-5" gives 0.
long long CPPHtmlMarkup::ReadInteger(const std::wstring& text)
{
    // Base detection as strtol with base 0, without its sign and blanks.
    std::size_t i = 0;
    int base = 10;
    if (i < text.size() && text[i] == L'0') {
        // The prefix counts only with a hex digit behind it; a bare "0x" is read as octal 0 and
        // stops at the "x".
        if (i + 2 < text.size() && (text[i + 1] == L'x' || text[i + 1] == L'X') && IsHexDigit(text[i + 2])) {
            base = 16;
            i += 2;
        } else {
            base = 8;
        }
    }
    long long value = 0;
    for (; i < text.size(); ++i) {
        const wchar_t c = text[i];
        int digit;
        if (c >= L'0' && c <= L'9')
            digit = c - L'0';
        else if (c >= L'a' && c <= L'f')
            digit = c - L'a' + 10;
        else if (c >= L'A' && c <= L'F')
            digit = c - L'A' + 10;
        else
            break;
        if (digit >= base)
            break;
        value = value * base + digit;
        // Holding the value just above 32 bits keeps the next multiplication far inside 64 bits,
        // however many digits follow.
        if (value > 0xFFFFFFFFLL)
            value = 0xFFFFFFFFLL + 1; // saturates; callers clamp
    }
    return value;
}

// Always decimal, unlike ReadInteger: "010" is 10 here. Reading stops at the first non-digit, so
// "1.5" gives 1 and text without a leading digit gives 0.
int CPPHtmlMarkup::LeadingDecimal(const std::wstring& text)
{
    long long value = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9')
            break;
        // Capped at every digit rather than at the end, so a long row of digits cannot overflow
        // even the 64-bit value.
        value = std::min<long long>(value * 10 + (c - L'0'), INT_MAX);
    }
    return static_cast<int>(value);
}

int CPPHtmlMarkup::ClampFontHeight(int height)
{
    return std::clamp(height, 1, kMaxFontHeight);
}

std::wstring CPPHtmlMarkup::ClampFaceName(const std::wstring& face)
{
    return face.size() > kMaxFaceName ? face.substr(0, kMaxFaceName) : face;
}

// Turns a length into pixels. An empty value returns base, and a percentage is taken of base:
// "150%" with base 20 gives 30. fontSize is a flag that gives the bare numbers 1 to 7 their HTML
// font size meaning.
int CPPHtmlMarkup::LengthToPixels(const std::wstring& value, int base, int fontSize) const
{
    if (value.empty())
        return base;
    if (value.back() == L'%')
        return MulDiv(base, LeadingDecimal(value.substr(0, value.size() - 1)), 100);
    std::wstring v = value;
    // The sign is dropped, not applied: "-5px" and "+5px" both give 5.
    if (v[0] == L'+' || v[0] == L'-')
        v.erase(0, 1);
    const long long n = LeadingDecimal(v);
    std::wstring unit;
    // The unit is simply the last two characters. For a plain "12" that is "12" itself, which
    // matches no unit below and falls through to the bare number.
    if (v.size() > 2)
        unit = v.substr(v.size() - 2);
    else if (v.size() == 2)
        unit = v;
    if (unit == L"px")
        return static_cast<int>(n);
    if (unit == L"ex")
        return ClampInt(n * SelectedXHeight());
    // "em" and "ex" multiply the measurements of the selected font, not base, so the result
    // depends on what the derived class reports at the time of the call.
    if (unit == L"em")
        return ClampInt(n * SelectedFontHeight());
    // Multiplying by the resolution before dividing by the unit keeps precision: 12pt at 96 dots
    // per inch is 1152 / 72 = 16 pixels.
    const long long dots = n * LogPixelsY();
    if (unit == L"in")
        return ClampInt(dots);
    if (unit == L"cm")
        return ClampInt(static_cast<long long>(static_cast<double>(dots) / 2.54));
    if (unit == L"mm")
        return ClampInt(static_cast<long long>(static_cast<double>(dots) / 25.4));
    if (unit == L"pt")
        return ClampInt(dots / 72);
    if (unit == L"pc")
        return ClampInt(dots / 6);
    // Bare numbers go through ReadInteger and so may be hexadecimal or octal: "010" is 8, while
    // "010px" is 10. An unknown unit is ignored.
    const int plain = ClampInt(ReadInteger(v));
    // With fontSize set, "4" picks the fourth entry, 14; 0 and numbers above 7 are used as they
    // are.
    if (fontSize && plain >= 1 && plain <= 7) {
        static const int kHtmlSizes[] = {8, 10, 12, 14, 18, 24, 36};
        return kHtmlSizes[plain - 1];
    }
    return plain;
}

COLORREF CPPHtmlMarkup::ParseColour(const std::wstring& value, COLORREF fallback) const
{
    if (value.empty())
        return fallback;
    if (value[0] == L'#') {
        if (value.size() != 7)
            return fallback;
        // A COLORREF holds red in its lowest byte, so the pairs are reversed before reading:
        // "#ff8000" becomes "0x0080ff".
        const std::wstring swapped = L"0x" + value.substr(5, 2) + value.substr(3, 2) + value.substr(1, 2);
        return static_cast<COLORREF>(ReadInteger(swapped));
    }
    // A number is taken as a finished COLORREF without any swap: "0xff" is red, not blue.
    if (value[0] >= L'0' && value[0] <= L'9')
        return static_cast<COLORREF>(ReadInteger(value));
    return ColourFromName(value, fallback);
}

// The position in the table is the code: "transparent" gives -1, "solid" 0 and "metal" 15, so
// reordering or inserting names changes the codes. Other text is read as a length, which also lets
// a code be written as a number; owner is needed for that because this method is static.
int CPPHtmlMarkup::ParseBackgroundEffect(const std::wstring& value, int fallback, const CPPHtmlMarkup& owner)
{
    static const wchar_t* const names[] = {L"transparent", L"solid",     L"hgradient", L"vgradient",
                                           L"hcgradient",  L"vcgradient", L"3hgradient", L"3vgradient",
                                           L"noise",       L"diagshade", L"hshade",    L"vshade",
                                           L"hbump",       L"vbump",     L"softbump",  L"hardbump",
                                           L"metal"};
    if (value.empty())
        return fallback;
    for (int i = 0; i < 17; ++i) {
        if (value == names[i])
            return i - 1;
    }
    return owner.LengthToPixels(value, fallback, 0);
}

// An empty value means "normal" here, not the fallback; the fallback is kept only for unknown
// words. The alignment, transform and border style parsers below treat empty values in the same
// way.
int CPPHtmlMarkup::ParseFontStyle(const std::wstring& value, int fallback)
{
    if (value.empty() || value == L"normal")
        return 0;
    if (value == L"italic" || value == L"oblique")
        return 1;
    return fallback;
}

// "bolder" and "lighter" are fixed weights, not steps from the current one. There is no fallback:
// an unknown word has no leading digits and gives 0.
int CPPHtmlMarkup::ParseFontWeight(const std::wstring& value)
{
    if (value.empty() || value == L"normal")
        return 400;
    if (value == L"bold")
        return 700;
    if (value == L"bolder")
        return 900;
    if (value == L"lighter")
        return 100;
    return std::min(LeadingDecimal(value), 1000);
}

int CPPHtmlMarkup::ParseTextAlign(const std::wstring& value, int fallback)
{
    if (value.empty() || value == L"left")
        return 0;
    if (value == L"center")
        return 1;
    if (value == L"right")
        return 2;
    return fallback;
}

int CPPHtmlMarkup::ParseTextTransform(const std::wstring& value, int fallback)
{
    if (value.empty() || value == L"none")
        return 0;
    if (value == L"uppercase")
        return 1;
    if (value == L"lowercase")
        return 2;
    if (value == L"capitalize")
        return 3;
    return fallback;
}

int CPPHtmlMarkup::ParseVerticalAlign(const std::wstring& value, int fallback)
{
    // Baseline, the meaning of an empty value, has code 3; 0 to 2 are top, middle and bottom.
    if (value.empty() || value == L"baseline")
        return 3;
    if (value == L"middle" || value == L"vcenter")
        return 1;
    if (value == L"top")
        return 0;
    if (value == L"bottom")
        return 2;
    return fallback;
}

int CPPHtmlMarkup::ParseBorderStyle(const std::wstring& value, int fallback)
{
    // Code 0 means no border; ApplyStyleText relies on this when it matches style and width.
    if (value.empty() || value == L"none")
        return 0;
    if (value == L"solid")
        return 1;
    if (value == L"dashed")
        return 2;
    if (value == L"dotted")
        return 3;
    if (value == L"double")
        return 6;
    return fallback;
}

// "thin" and "thick" scale the fallback, which ApplyStyleText sets to the current width: from 4
// they give 3 and 5. Repeated rules therefore build on each other, and a width of 0 stays 0.
int CPPHtmlMarkup::ParseBorderWidth(const std::wstring& value, int fallback) const
{
    if (value.empty() || value == L"medium")
        return fallback;
    if (value == L"thin")
        return MulDiv(75, fallback, 100);
    if (value == L"thick")
        return MulDiv(125, fallback, 100);
    return LengthToPixels(value, fallback, 0);
}

// Words take effect from left to right and add to what the style already has; only "none", or an
// empty value, clears the three flags. "none underline" leaves just the underline, whereas
// "underline none" leaves nothing.
void CPPHtmlMarkup::ParseTextDecoration(const std::wstring& value, HtmlStyle& style)
{
    const std::wstring text = value.empty() ? std::wstring(L"none") : value;
    std::size_t p = 0;
    while (p < text.size()) {
        const std::size_t start = text.find_first_not_of(L" ,", p);
        if (start == std::wstring::npos)
            break;
        std::size_t end = text.find_first_of(L" ,", start);
        if (end == std::wstring::npos)
            end = text.size();
        const std::wstring word = text.substr(start, end - start);
        if (word == L"none")
            style.underline = style.strikeOut = style.overline = 0;
        else if (word == L"underline")
            style.underline = 1;
        else if (word == L"line-through")
            style.strikeOut = 1;
        else if (word == L"overline")
            style.overline = 1;
        p = end;
    }
}

// Works on the current style. A "-" switches off only the next known letter, since each letter
// sets on back to true: "-bi" sets the weight to 400 and turns italic on. Unknown characters are
// skipped and leave a pending "-" in force.
void CPPHtmlMarkup::ApplyFontFlags(const std::wstring& value)
{
    bool on = true;
    for (const wchar_t c : value) {
        switch (c) {
        case L'-': on = false; break;
        case L'+': on = true; break;
        case L'b': m_style.weight = on ? 700 : 400; on = true; break;
        case L'i': m_style.italic = on; on = true; break;
        case L'u': m_style.underline = on; on = true; break;
        case L's': m_style.strikeOut = on; on = true; break;
        case L'o': m_style.overline = on; on = true; break;
        default: break;
        }
    }
}

std::uint32_t CPPHtmlMarkup::ParseImageEffects(const std::wstring& value) const
{
    std::uint32_t effects = 0;
    for (const wchar_t c : value) {
        if (c == L'g')
            effects |= 0x0001;
        else if (c == L'd')
            effects |= 0x0002;
        else if (c == L'l')
            effects |= 0x0004;
        else if (c == L's' && (m_shadowDx != 0 || m_shadowDy != 0))
            effects |= m_shadowGradient ? 0x0200 : 0x0100;
    }
    return effects;
}

std::wstring CPPHtmlMarkup::ValueOrDefault(const std::wstring& value, const std::wstring& fallback)
{
    return value.empty() ? fallback : value;
}

bool CPPHtmlMarkup::EndsWithPercent(const std::wstring& value)
{
    return !value.empty() && value.back() == L'%';
}

// Reads "name: value" pairs and writes each into the style at once, so later ones build on earlier
// ones: "font-size: 20px; font-size: 150%" ends at 30. Unknown names are read over with their
// values. Every round passes at least one character of a name, so the loop ends.
void CPPHtmlMarkup::ApplyStyleText(std::wstring text, HtmlStyle& s)
{
    text = Lower(std::move(text));
    std::size_t p = 0;
    while (p < text.size()) {
        if (!SkipToWord(text, p, false))
            break;
        const std::size_t start = p;
        // A last word with neither blank nor colon behind it has no value and is dropped.
        if (SkipToAny(text, p, L" :") == 0)
            break;
        const std::wstring name = text.substr(start, p - start);
        const std::wstring value = ReadPropertyValue(text, p, L':', L";");
        if (name == L"font-size") {
            s.fontHeight = ClampFontHeight(LengthToPixels(value, s.fontHeight, 1));
        } else if (name == L"font-family") {
            // An empty value keeps the inherited face, as there is no default name to fall back
            // on.
            if (!value.empty())
                s.faceName = ClampFaceName(value);
        } else if (name == L"font-style") {
            s.italic = ParseFontStyle(value, s.italic);
        } else if (name == L"font-weight") {
            s.weight = ParseFontWeight(value);
        } else if (name == L"text-align") {
            s.horizontalAlign = ParseTextAlign(value, s.horizontalAlign);
        } else if (name == L"text-transform") {
            s.textTransform = ParseTextTransform(value, s.textTransform);
        } else if (name == L"color") {
            // With colours disabled the value is not even parsed; all text takes the one disabled
            // colour.
            s.textColour = m_coloursEnabled ? ParseColour(value, s.textColour) : m_disabledColour;
        } else if (name == L"background-color") {
            if (value == L"transparent" || !m_coloursEnabled) {
                // Mode 1 is the transparent background. Disabled colours force it too, and
                // backgroundColour then keeps its old value.
                s.backgroundMode = 1;
            } else {
                s.backgroundMode = 2;
                s.backgroundColour = ParseColour(value, s.backgroundColour);
            }
        } else if (name == L"text-decoration") {
            ParseTextDecoration(value, s);
        } else if (name == L"vertical-align") {
            s.verticalAlign = ParseVerticalAlign(value, s.verticalAlign);
        } else if (name == L"border-color") {
            const COLORREF c = m_coloursEnabled ? ParseColour(value, s.borderLightColour) : m_disabledColour;
            // One property sets both edges, so a border with different light and dark sides
            // becomes uniform; the light colour serves as the fallback for both.
            s.borderLightColour = s.borderDarkColour = c;
        } else if (name == L"border-width" || name == L"size") {
            s.borderWidth = ParseBorderWidth(value, s.borderWidth);
            // Width and style are kept in step: width 0 removes the style, and a width on a border
            // without style makes it solid.
            if (s.borderWidth == 0)
                s.borderStyle = 0;
            else if (s.borderStyle == 0)
                s.borderStyle = 1;
        } else if (name == L"border-style") {
            s.borderStyle = ParseBorderStyle(value, s.borderStyle);
            // The counterpart for a style set first: a visible style needs at least one pixel.
            // "none" leaves the width as it is.
            if (s.borderStyle != 0 && s.borderWidth == 0)
                s.borderWidth = 1;
        } else if (name == L"margin") {
            s.cellPadding = LengthToPixels(value, s.cellPadding, 0);
        } else if (name == L"padding") {
            s.cellSpacing = LengthToPixels(value, s.cellSpacing, 0);
        }
    }
}

// Blanks before c are skipped even when c is not found, so pos may move although the answer is
// false.
bool CPPHtmlMarkup::ConsumeChar(const std::wstring& text, std::size_t& pos, wchar_t c)
{
    while (pos < text.size() && text[pos] == L' ')
        ++pos;
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

bool CPPHtmlMarkup::SkipToWord(const std::wstring& text, std::size_t& pos, bool sign)
{
    while (pos < text.size() && !IsWordChar(text[pos], sign))
        ++pos;
    return pos < text.size();
}

wchar_t CPPHtmlMarkup::SkipToAny(const std::wstring& text, std::size_t& pos, const wchar_t* set)
{
    while (pos < text.size() && !InSet(text[pos], set))
        ++pos;
    if (pos >= text.size()) {
        // Keeps pos within the text at the end, so callers can pass it to substr, which throws for
        // a start beyond the size.
        pos = text.size();
        return 0;
    }
    return text[pos];
}

wchar_t CPPHtmlMarkup::SkipAny(const std::wstring& text, std::size_t& pos, const wchar_t* set)
{
    while (pos < text.size() && InSet(text[pos], set))
        ++pos;
    if (pos >= text.size()) {
        pos = text.size();
        return 0;
    }
    return text[pos];
}

// Without the key character the value is empty and pos stands at the next non-blank, where the
// caller reads on.
std::wstring CPPHtmlMarkup::ReadPropertyValue(const std::wstring& text, std::size_t& pos, wchar_t key,
                                              const wchar_t* separators)
{
    if (!ConsumeChar(text, pos, key))
        return {};
    const std::wstring skip = std::wstring(separators) + L" ";
    if (SkipAny(text, pos, skip.c_str()) == 0)
        return {};
    if (text[pos] == L'"') {
        const std::size_t close = text.find(L'"', pos + 1);
        // An unclosed quote uses up the rest of the text and yields no value.
        if (close == std::wstring::npos) {
            pos = text.size();
            return {};
        }
        // Inside quotes the separators are ordinary characters; the value excludes the quotes and
        // pos moves past the closing one.
        std::wstring value = text.substr(pos + 1, close - pos - 1);
        pos = close + 1;
        return value;
    }
    const std::size_t start = pos;
    // An unquoted value ends only at a separator, so inner blanks survive, as in a font name of
    // several words. pos stays on the separator, which the next SkipToWord passes.
    SkipToAny(text, pos, separators);
    return text.substr(start, pos - start);
}

// An empty name tells ForEachAttribute that the text is finished; an empty value alone does not.
// Each name found has at least one character, so repeated calls always move forward.
std::wstring CPPHtmlMarkup::ReadAttribute(const std::wstring& text, std::size_t& pos, std::wstring& name)
{
    name.clear();
    if (!SkipToWord(text, pos, false))
        return {};
    const std::size_t start = pos;
    SkipToAny(text, pos, L" =");
    name = text.substr(start, pos - start);
    while (pos < text.size() && text[pos] == L' ')
        ++pos;
    // An attribute without "=" has an empty value, and pos already stands at the next one: in
    // "nowrap width=5" the next call starts at "width".
    if (pos >= text.size() || text[pos] != L'=')
        return {};
    SkipAny(text, pos, L" =");
    wchar_t terminator = L' ';
    if (pos < text.size() && (text[pos] == L'"' || text[pos] == L'\'')) {
        // The value ends at the same kind of quote that opened it, so the other kind may occur
        // inside.
        terminator = text[pos];
        ++pos;
    }
    const std::size_t valueStart = std::min(pos, text.size());
    std::size_t end = text.find(terminator, valueStart);
    // A value without its terminator runs to the end of the text, unlike the unclosed quote in
    // ReadPropertyValue.
    if (end == std::wstring::npos)
        end = text.size();
    pos = std::min(end + 1, text.size());
    return text.substr(valueStart, end - valueStart);
}
