/*
 * Writes a window's position and state as numbers with commas between them and reads them back.
 * There are two forms: ten numbers starting with the flags and show command, and six starting with
 * the normal rectangle and ending with the show command and flags. Both readers drive a
 * NumberScanner through number and comma in turn, and the first failure ends the chain. The
 * caller's placement is changed only after all numbers were read; text behind the last number is
 * ignored.
 */
#include "controls/core/WindowPlacement.h"

#include <cstdarg>
#include <cstdint>
#include <cwchar>
#include <limits>

namespace {

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f';
}

// Reads numbers separated by literal commas the way scanf reads "%d,%d,...":
// blanks before a number are skipped, a comma must follow directly. Signed
// numbers must fit an int; unsigned ones take a sign too and wrap like %u.
class NumberScanner {
public:
    explicit NumberScanner(const std::wstring& text) : m_text(text) {}

    bool ReadInt(int& value)
    {
        std::int64_t v = 0;
        // The 64-bit value is compared before the cast, so a number outside the int range is
        // refused and not cut. The position is not moved back on failure, so reading cannot resume
        // at the same number.
        if (!ReadNumber(v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return false;
        value = static_cast<int>(v);
        return true;
    }

    bool ReadUnsigned(unsigned& value)
    {
        std::int64_t v = 0;
        if (!ReadNumber(v) || v > std::numeric_limits<unsigned>::max() ||
            v < -static_cast<std::int64_t>(std::numeric_limits<unsigned>::max()))
            return false;
        // The cast wraps a negative number: with a 32-bit unsigned, -1 becomes 4294967295.
        value = static_cast<unsigned>(v);
        return true;
    }

    // Skips no blanks, so "1, 2" can be read but "1 ,2" fails at the comma.
    bool ReadComma()
    {
        if (m_pos < m_text.size() && m_text[m_pos] == L',') {
            ++m_pos;
            return true;
        }
        return false;
    }

private:
    bool ReadNumber(std::int64_t& value)
    {
        while (m_pos < m_text.size() && IsBlank(m_text[m_pos]))
            ++m_pos;
        bool negative = false;
        // The digits must follow the sign directly; with a blank between them no digit is counted
        // and the read fails.
        if (m_pos < m_text.size() && (m_text[m_pos] == L'-' || m_text[m_pos] == L'+'))
            negative = m_text[m_pos++] == L'-';
        std::int64_t v = 0;
        std::size_t digits = 0;
        while (m_pos < m_text.size() && m_text[m_pos] >= L'0' && m_text[m_pos] <= L'9') {
            v = v * 10 + (m_text[m_pos++] - L'0');
            // Tested at every digit, so v stays far below the 64-bit limit even for an endless row
            // of digits. Leading zeros do no harm.
            if (v > (std::int64_t{1} << 40))
                return false; // far beyond any field
            ++digits;
        }
        if (digits == 0)
            return false;
        value = negative ? -v : v;
        return true;
    }

    // Only a reference, so the text must outlive the scanner.
    const std::wstring& m_text;
    std::size_t m_pos = 0;
};

std::wstring FormatNumbers(const wchar_t* format, ...)
{
    wchar_t buffer[256];
    va_list args;
    va_start(args, format);
    // A text that does not fit gives a negative result and so an empty string. The longest use
    // here, ten numbers of at most 11 characters with 32-bit values plus nine commas, takes 119 of
    // the 256 places.
    const int n = std::vswprintf(buffer, sizeof(buffer) / sizeof(buffer[0]), format, args);
    va_end(args);
    return n > 0 ? std::wstring(buffer, static_cast<std::size_t>(n)) : std::wstring();
}

} // namespace

void FormatWindowPlacement(std::wstring& out, const WindowPlacement& p)
{
    out = FormatNumbers(L"%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", p.flags, p.showCmd, p.minPosition.x, p.minPosition.y,
                        p.maxPosition.x, p.maxPosition.y, p.normalPosition.left, p.normalPosition.top,
                        p.normalPosition.right, p.normalPosition.bottom);
}

bool ParseWindowPlacement(const std::wstring& text, WindowPlacement& placement)
{
    if (text.empty())
        return false;
    NumberScanner scan(text);
    WindowPlacement p;
    // && works from left to right and stops at the first failure, so this order has to match the
    // format in FormatWindowPlacement.
    const bool ok = scan.ReadUnsigned(p.flags) && scan.ReadComma() && scan.ReadUnsigned(p.showCmd) &&
                    scan.ReadComma() && scan.ReadInt(p.minPosition.x) && scan.ReadComma() &&
                    scan.ReadInt(p.minPosition.y) && scan.ReadComma() && scan.ReadInt(p.maxPosition.x) &&
                    scan.ReadComma() && scan.ReadInt(p.maxPosition.y) && scan.ReadComma() &&
                    scan.ReadInt(p.normalPosition.left) && scan.ReadComma() && scan.ReadInt(p.normalPosition.top) &&
                    scan.ReadComma() && scan.ReadInt(p.normalPosition.right) && scan.ReadComma() &&
                    scan.ReadInt(p.normalPosition.bottom);
    if (!ok)
        return false;
    placement = p;
    return true;
}

void FormatWindowState(std::wstring& out, const WindowPlacement& p)
{
    // Both go out as signed numbers because ParseWindowState reads them with ReadInt, which would
    // refuse 4294967295. That value is written as -1, and the cast back to unsigned restores it.
    out = FormatNumbers(L"%d,%d,%d,%d,%d,%d", p.normalPosition.left, p.normalPosition.top, p.normalPosition.right,
                        p.normalPosition.bottom, static_cast<int>(p.showCmd), static_cast<int>(p.flags));
}

bool ParseWindowState(const std::wstring& text, WindowPlacement& placement)
{
    NumberScanner scan(text);
    Rect r;
    int showCmd = 0;
    int flags = 0;
    const bool ok = scan.ReadInt(r.left) && scan.ReadComma() && scan.ReadInt(r.top) && scan.ReadComma() &&
                    scan.ReadInt(r.right) && scan.ReadComma() && scan.ReadInt(r.bottom) && scan.ReadComma() &&
                    scan.ReadInt(showCmd) && scan.ReadComma() && scan.ReadInt(flags);
    if (!ok)
        return false;
    // Only the members kept in this form are replaced; minPosition and maxPosition stay as the
    // caller had them.
    placement.normalPosition = r;
    placement.showCmd = static_cast<unsigned>(showCmd);
    placement.flags = static_cast<unsigned>(flags);
    return true;
}
