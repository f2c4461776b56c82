#pragma once

#include <cstdint>

// What the system says of the machine's memory (/proc/meminfo), in bytes;
// a figure it does not give is 0.
struct MemoryInfo {
    std::uint64_t total = 0;
    // What new allocations can take without swapping ("MemAvailable").
    std::uint64_t available = 0;

    static MemoryInfo Read() { return Read("/proc/meminfo"); }
    // From a file in the form of /proc/meminfo (tests give their own).
    static MemoryInfo Read(const char* path);
};
