/*
 * Picks total and available memory out of /proc/meminfo, in bytes; a figure not found keeps its
 * initial value.
 */
#include "platform/core/MemoryInfo.h"

#include <fstream>
#include <string>

MemoryInfo MemoryInfo::Read()
{
    MemoryInfo info;
    std::ifstream in("/proc/meminfo");
    std::string name;
    std::string unit;
    std::uint64_t value = 0;
    // Lines of "Name:   value kB".
    while (in >> name >> value) {
        // Takes the rest of the line, with or without a unit.
        std::getline(in, unit);
        if (name == "MemTotal:")
            info.total = value * 1024;
        else if (name == "MemAvailable:")
            info.available = value * 1024;
    }
    return info;
}
