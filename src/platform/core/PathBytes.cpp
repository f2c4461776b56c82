#include "platform/core/PathBytes.h"

#include <cstdint>

namespace {

constexpr char32_t EscapeBase = 0xDC00;  // an escaped byte b (0x80..0xFF) is U+DC00 + b

// The length of the valid UTF-8 sequence at p[i], and its code point; 0 when
// the bytes there are no valid sequence (stray continuation byte, truncated or
// overlong form, encoded surrogate, value beyond U+10FFFF).
std::size_t DecodeOne(const unsigned char* p, std::size_t n, std::size_t i, char32_t& value)
{
    const unsigned lead = p[i];
    if (lead < 0x80) {
        value = lead;
        return 1;
    }
    std::size_t length = 0;
    unsigned lo = 0x80, hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        if (lead == 0xE0)
            lo = 0xA0;
        else if (lead == 0xED)
            hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0)
            lo = 0x90;
        else if (lead == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    if (n - i < length)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned b = p[i + k];
        if (b < (k == 1 ? lo : 0x80u) || b > (k == 1 ? hi : 0xBFu))
            return 0;
        value = (value << 6) | (b & 0x3F);
    }
    return length;
}

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::wstring PathToWide(std::string_view bytes)
{
    std::wstring out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n;) {
        char32_t value = 0;
        const std::size_t length = DecodeOne(p, n, i, value);
        if (length == 0) {
            // Only the first byte is escaped; decoding goes on at the next one,
            // which may start a valid sequence of its own.
            out += static_cast<wchar_t>(EscapeBase + p[i]);
            ++i;
        } else {
            out += static_cast<wchar_t>(value);
            i += length;
        }
    }
    return out;
}

std::string WideToPath(std::wstring_view path)
{
    std::string out;
    out.reserve(path.size());
    for (const wchar_t ch : path) {
        const auto c = static_cast<char32_t>(static_cast<std::uint32_t>(ch));
        if (c >= EscapeBase + 0x80 && c <= EscapeBase + 0xFF)
            out += static_cast<char>(c - EscapeBase);
        else if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            AppendUtf8(out, 0xFFFD);
        else
            AppendUtf8(out, c);
    }
    return out;
}
