#include "platform/files/PathBytes.h"

#include "platform/core/Utf8.h"

#include <cstdint>

namespace {

constexpr char32_t EscapeBase = 0xDC00;  // an escaped byte b (0x80..0xFF) is U+DC00 + b

} // namespace

std::wstring PathToWide(std::string_view bytes)
{
    std::wstring out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n;) {
        char32_t value = 0;
        std::size_t invalid = 0;
        const std::size_t length = DecodeUtf8(p, n, i, value, invalid);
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
        else
            AppendUtf8(out, c); // U+FFFD for any other surrogate or a value beyond U+10FFFF
    }
    return out;
}
