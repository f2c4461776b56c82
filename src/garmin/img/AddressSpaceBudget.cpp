/*
 * Estimates how much address space the process can still map: the platform's size or a lower
 * RLIMIT_AS soft limit, less what is mapped now. A scoped budget replaces that estimate
 * process-wide while it lasts.
 */
#include "garmin/img/AddressSpaceBudget.h"

#include <atomic>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {

std::atomic<bool> g_hasBudget{false};
std::atomic<std::uint64_t> g_budget{0};

// A 64-bit Linux process has 128 TiB of user address space.
constexpr std::uint64_t UserAddressSpace = std::uint64_t(1) << 47;

std::uint64_t MappedBytes()
{
    std::FILE* f = std::fopen("/proc/self/statm", "re");
    if (!f)
        return 0;
    unsigned long long pages = 0;
    const int read = std::fscanf(f, "%llu", &pages);
    std::fclose(f);
    const long page = ::sysconf(_SC_PAGESIZE);
    // A failed reading counts as nothing mapped, so the caller then reports the whole limit.
    return read == 1 && page > 0 ? pages * static_cast<std::uint64_t>(page) : 0;
}

} // namespace

std::uint64_t GetAvailableAddressSpace()
{
    if (g_hasBudget.load())
        return g_budget.load();
    std::uint64_t limit = sizeof(void*) >= 8 ? UserAddressSpace : std::uint64_t(3) << 30;
    rlimit rl{};
    if (::getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY && rl.rlim_cur < limit)
        limit = rl.rlim_cur;
    const std::uint64_t used = MappedBytes();
    return used < limit ? limit - used : 0;
}

// Each scope saves the pair it found, so nested scopes must end in reverse order.
ScopedAddressSpaceBudget::ScopedAddressSpaceBudget(std::uint64_t bytes)
    : hadBudget_(g_hasBudget.load()), previous_(g_budget.load())
{
    // The value is stored before the flag, so a thread that sees the flag newly set finds this
    // budget.
    g_budget = bytes;
    g_hasBudget = true;
}

ScopedAddressSpaceBudget::~ScopedAddressSpaceBudget()
{
    g_budget = previous_;
    g_hasBudget = hadBudget_;
}
