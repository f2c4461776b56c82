#pragma once

#include <cstdint>

// The address space the process may still map, as the IMG readers ask it
// before mapping a whole file or another tile. Tests and tools set a budget
// of their own to reach the paths taken when it runs short.
std::uint64_t GetAvailableAddressSpace();

// Replaces the answer of GetAvailableAddressSpace while it lives (one at a
// time, on the thread that opens the maps).
class ScopedAddressSpaceBudget {
public:
    explicit ScopedAddressSpaceBudget(std::uint64_t bytes);
    ~ScopedAddressSpaceBudget();
    ScopedAddressSpaceBudget(const ScopedAddressSpaceBudget&) = delete;
    ScopedAddressSpaceBudget& operator=(const ScopedAddressSpaceBudget&) = delete;

private:
    bool hadBudget_;
    std::uint64_t previous_;
};
