#pragma once

#include <cstdint>
#include <functional>

// What the process may still map: its address-space limit less what it has
// mapped. The sources are injectable so tests can pose any budget.
struct AddressSpaceBudget {
    // The limit in bytes; 0 = unlimited. Default: RLIMIT_AS.
    std::function<std::uint64_t()> limit;
    // The bytes mapped now. Default: VmSize of /proc/self/status.
    std::function<std::uint64_t()> used;

    // An unlimited address space counts as 2^47 bytes, the user half of a
    // 48-bit address space. Never below 0.
    std::uint64_t AvailableBytes() const;
    std::uint64_t AvailableMiB() const { return AvailableBytes() >> 20; }

    static constexpr std::uint64_t UnlimitedBytes = std::uint64_t{1} << 47;
};

// RLIMIT_AS of the process; 0 when unlimited or unknown.
std::uint64_t ProcessAddressSpaceLimit();
// VmSize of the process in bytes; 0 when it cannot be read.
std::uint64_t ProcessAddressSpaceUsed();
