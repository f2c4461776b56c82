#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace kvtest {

// "$body*cs" with the checksum in upper-case digits, as receivers write it.
inline std::string Framed(std::string_view body)
{
    unsigned checksum = 0;
    for (const char c : body)
        checksum ^= static_cast<unsigned char>(c);
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", checksum);
    return "$" + std::string(body) + "*" + digits;
}

} // namespace kvtest
