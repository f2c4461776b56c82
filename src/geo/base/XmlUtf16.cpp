/*
 * Detects UTF-16 by the first two bytes, gathers the byte pairs into 16-bit units in the order
 * found, and converts those to UTF-8 by way of a wide string.
 */
#include "geo/base/XmlUtf16.h"

#include "geo/base/TextConvert.h"

bool XmlUtf16ToUtf8(const char* begin, const char* end, std::string& utf8)
{
    if (!begin || end - begin < 2)
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(begin);
    const auto* last = reinterpret_cast<const unsigned char*>(end);
    bool bigEndian = false;
    // A mark is skipped to keep it out of the text; a leading '<' is content, so p stays on it.
    if (p[0] == 0xFF && p[1] == 0xFE) {
        p += 2;
    } else if (p[0] == 0xFE && p[1] == 0xFF) {
        bigEndian = true;
        p += 2;
    } else if (p[0] == '<' && p[1] == 0) {
    } else if (p[0] == 0 && p[1] == '<') {
        bigEndian = true;
    } else {
        return false;
    }
    std::u16string units;
    // The extra unit leaves room for the U+FFFD of an odd last byte.
    units.reserve(static_cast<std::size_t>(last - p) / 2 + 1);
    for (; last - p >= 2; p += 2)
        units += static_cast<char16_t>(bigEndian ? (p[0] << 8) | p[1] : (p[1] << 8) | p[0]);
    if (p != last)
        units += u'\uFFFD';
    utf8 = WideToUtf8(Utf16ToWide(units));
    return true;
}
