#include "controls/core/FormatText.h"

#include "geo/base/CNumericScope.h"

#include <cstdarg>
#include <cwchar>
#include <vector>

std::wstring FormatText(const wchar_t* format, ...)
{
    // The program's texts show numbers with a decimal point in every locale.
    const CNumericScope numbers;
    std::vector<wchar_t> buffer(256);
    for (;;) {
        va_list args;
        va_start(args, format);
        const int length = std::vswprintf(buffer.data(), buffer.size(), format, args);
        va_end(args);
        if (length >= 0 && static_cast<std::size_t>(length) < buffer.size())
            return std::wstring(buffer.data(), static_cast<std::size_t>(length));
        // vswprintf tells no length when the buffer is short: grow and retry,
        // up to a size no message needs.
        if (buffer.size() >= (std::size_t{1} << 24))
            return {};
        buffer.resize(buffer.size() * 4);
    }
}
