#include "platform/memory/HugePageAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// Small arrays come from the usual allocator; large ones start on a 2 MB
// boundary and hold what is put in them, also after growing.
TEST(HugePageAllocator, LargeArraysStartOnAHugePage)
{
    std::vector<std::uint64_t, HugePageAllocator<std::uint64_t>> small(1000, 7);
    EXPECT_EQ(small[999], 7u);

    std::vector<std::uint64_t, HugePageAllocator<std::uint64_t>> large;
    for (std::uint64_t i = 0; i < 1500000; ++i) // grows from small to large blocks
        large.push_back(i * 3);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(large.data()) % (std::uintptr_t{2} << 20), 0u);
    for (std::uint64_t i = 0; i < large.size(); i += 4099)
        ASSERT_EQ(large[i], i * 3);
    large.resize(10);
    large.shrink_to_fit();
    EXPECT_EQ(large.back(), 27u);
}
