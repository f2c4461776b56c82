/*
 * Turns code points into UTF-8 and back, keeping no state: the decoder takes one sequence per
 * call, and the caller moves on by the returned length or, when that is 0, by invalid.
 */
#include "platform/core/Utf8.h"

void AppendUtf8(std::string& out, char32_t c)
{
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
        c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC becomes E2 82 AC: 4 bits, then 6 and 6.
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

std::size_t DecodeUtf8(const unsigned char* p, std::size_t n, std::size_t i, char32_t& value, std::size_t& invalid)
{
    invalid = 1;
    // Read unchecked, so i must be below n.
    const unsigned lead = p[i];
    if (lead < 0x80) {
        value = lead;
        return 1;
    }
    // Length and the allowed range of the second byte (which excludes
    // overlong forms, encoded surrogates and values beyond U+10FFFF).
    std::size_t length = 0;
    unsigned lo = 0x80, hi = 0xBF;
    char32_t decoded = 0;
    // C0 and C1 are refused below, as they could only start overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        decoded = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        decoded = lead & 0x0F;
        if (lead == 0xE0)
            lo = 0xA0;
        else if (lead == 0xED)
            hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        decoded = lead & 0x07;
        if (lead == 0xF0)
            lo = 0x90;
        else if (lead == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    std::size_t k = 1;
    for (; k < length && i + k < n; ++k) {
        const unsigned b = p[i + k];
        if (b < (k == 1 ? lo : 0x80u) || b > (k == 1 ? hi : 0xBFu))
            break;
        decoded = (decoded << 6) | (b & 0x3F);
    }
    if (k < length) {
        // The byte that broke the sequence is not counted, so it can start the next one: E2 82 41
        // gives 2, leaving 41 to be read as A.
        invalid = k;
        return 0;
    }
    value = decoded;
    return length;
}
