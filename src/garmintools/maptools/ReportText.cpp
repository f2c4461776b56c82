/*
 * Formats text into a buffer that grows until it fits, then appends it; when no size works, the
 * report stays as it was.
 */
#include "garmintools/maptools/ReportText.h"

#include <cstdarg>
#include <cwchar>
#include <vector>

void AppendFormat(std::wstring& report, const wchar_t* format, ...)
{
    std::vector<wchar_t> buffer(256);
    for (;;) {
        va_list args;
        // Started anew for each attempt, because vswprintf uses the list up.
        va_start(args, format);
        const int n = std::vswprintf(buffer.data(), buffer.size(), format, args);
        va_end(args);
        if (n >= 0) {
            report.append(buffer.data(), static_cast<std::size_t>(n));
            return;
        }
        // vswprintf reports a short buffer only as a failure.
        if (buffer.size() >= (1u << 20))
            return;
        buffer.resize(buffer.size() * 4);
    }
}
