#include "filters/core/FilterNumber.h"

#include "geo/base/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

bool ScanShortDecimal(const char* p, const char* end, double& value)
{
    static constexpr double Powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::uint64_t digits = 0;
    int count = 0;
    int decimals = 0;
    for (; p < end && IsDigit(*p); ++p, ++count)
        digits = digits * 10 + static_cast<unsigned>(*p - '0');
    if (p < end && *p == '.') {
        for (++p; p < end && IsDigit(*p); ++p, ++count, ++decimals)
            digits = digits * 10 + static_cast<unsigned>(*p - '0');
    }
    if (count == 0 || count > 15 || (p < end && (*p == 'e' || *p == 'E')))
        return false;
    value = static_cast<double>(digits) / Powers[decimals];
    return true;
}

bool ScanLeadingDouble(std::string_view text, double& value)
{
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i >= text.size() || (!IsDigit(text[i]) && text[i] != '.'))
        return false;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    double parsed = 0.0;
    if (!ScanShortDecimal(first, last, parsed)) {
        const auto result = std::from_chars(first, last, parsed, std::chars_format::general);
        if (result.ec != std::errc() || !std::isfinite(parsed))
            return false;
    }
    value = negative ? -parsed : parsed;
    return true;
}
