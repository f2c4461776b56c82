/*
 * Converts between UTF-8 and UTF-16 in a single pass each way. Each loop puts together one code
 * point, checks it and hands it to the append helper of the other encoding. The helpers do not
 * check, so surrogates and values out of range must be sorted out before the call.
 */
#include "fit/codec/FitText.h"

#include <cstddef>
#include <cstdint>

namespace fit {

namespace {

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

bool isSurrogate(std::uint32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDFFF;
}

void appendUtf16(std::u16string& out, std::uint32_t codePoint)
{
    if (codePoint <= 0xFFFF) {
        out.push_back(static_cast<char16_t>(codePoint));
        return;
    }
    // U+1F600 less 0x10000 is 0xF600; its upper ten bits 0x3D give D83D and its lower ten 0x200
    // give DE00.
    codePoint -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
}

void appendUtf8(std::string& out, std::uint32_t codePoint)
{
    if (codePoint <= 0x7F) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint <= 0x7FF) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint <= 0xFFFF) {
        // U+20AC becomes E2 82 AC: 4 bits in the lead byte, then 6 in each byte behind it.
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

} // namespace

std::u16string Utf8ToUtf16(const std::string& text)
{
    std::u16string out;
    // Enough for the whole result: no sequence yields more units than it has bytes, and four bytes
    // give two.
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto lead = static_cast<unsigned char>(text[pos++]);
        std::size_t trail = 0;
        std::uint32_t codePoint = 0;
        // The smallest code point that needs this length. E0 80 80 decodes to 0, below 0x800, and
        // is rejected as overlong.
        std::uint32_t least = 0;
        if (lead < 0x80) {
            out.push_back(static_cast<char16_t>(lead));
            continue;
        }
        // C0 and C1 could only start overlong forms, and leads above F4 only code points past
        // U+10FFFF.
        if (isContinuation(lead) || lead == 0xC0 || lead == 0xC1 || lead > 0xF4)
            continue; // dropped on its own
        if ((lead & 0xE0) == 0xC0) {
            trail = 1;
            codePoint = lead & 0x1F;
            least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            trail = 2;
            codePoint = lead & 0x0F;
            least = 0x800;
        } else {
            trail = 3;
            codePoint = lead & 0x07;
            least = 0x10000;
        }
        bool complete = true;
        for (std::size_t k = 0; k < trail; ++k) {
            if (pos >= text.size()) {
                complete = false;
                break;
            }
            const auto byte = static_cast<unsigned char>(text[pos++]);
            if (!isContinuation(byte)) {
                // The sequence ends here, the byte that broke it included.
                complete = false;
                break;
            }
            codePoint = (codePoint << 6) | (byte & 0x3F);
        }
        if (!complete || codePoint < least || codePoint > 0x10FFFF || isSurrogate(codePoint))
            continue;
        appendUtf16(out, codePoint);
    }
    return out;
}

std::string Utf16ToUtf8(const std::u16string& text)
{
    std::string out;
    // Only a first guess, as one unit may take three bytes.
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        const std::uint32_t unit = text[pos];
        if (!isSurrogate(unit)) {
            appendUtf8(out, unit);
            continue;
        }
        // The length is tested before the next unit is read. If that unit is no low surrogate it
        // is not consumed and gets its own turn.
        if (unit <= 0xDBFF && pos + 1 < text.size() && text[pos + 1] >= 0xDC00
            && text[pos + 1] <= 0xDFFF) {
            const std::uint32_t low = text[++pos];
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        }
        // Any other surrogate is dropped on its own.
    }
    return out;
}

} // namespace fit
