#include "platform/memory/MemoryInfo.h"

#include <fstream>
#include <string>

MemoryInfo MemoryInfo::Read(const char* path)
{
    MemoryInfo info;
    std::ifstream in(path);
    std::string name;
    std::string unit;
    std::uint64_t value = 0;
    // Lines of "Name:   value kB"; a figure past the bytes' range is none.
    while (in >> name >> value) {
        std::getline(in, unit);
        const std::uint64_t bytes = value < (UINT64_MAX >> 10) ? value << 10 : 0;
        if (name == "MemTotal:")
            info.total = bytes;
        else if (name == "MemAvailable:")
            info.available = bytes;
    }
    return info;
}
