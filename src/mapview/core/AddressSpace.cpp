/*
 * Works out how much address space the process can still map, as limit less use. Each figure comes
 * from the injected function if one is set, otherwise from the system.
 */
#include "mapview/core/AddressSpace.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstring>

std::uint64_t AddressSpaceBudget::AvailableBytes() const
{
    std::uint64_t total = limit ? limit() : ProcessAddressSpaceLimit();
    if (total == 0)
        total = UnlimitedBytes;
    const std::uint64_t inUse = used ? used() : ProcessAddressSpaceUsed();
    // The values are unsigned, so use above the limit would wrap to a huge number without this
    // test.
    return inUse >= total ? 0 : total - inUse;
}

std::uint64_t ProcessAddressSpaceLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 0;
    return static_cast<std::uint64_t>(limit.rlim_cur);
}

std::uint64_t ProcessAddressSpaceUsed()
{
    std::FILE* file = std::fopen("/proc/self/status", "re");
    if (file == nullptr)
        return 0;
    char line[256];
    std::uint64_t kib = 0;
    while (std::fgets(line, sizeof line, file) != nullptr) {
        unsigned long long value = 0;
        // The kernel gives VmSize in KiB, hence the factor 1024 below.
        if (std::strncmp(line, "VmSize:", 7) == 0 && std::sscanf(line + 7, "%llu", &value) == 1) {
            kib = value;
            break;
        }
    }
    std::fclose(file);
    return kib * 1024;
}
