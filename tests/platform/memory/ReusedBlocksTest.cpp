#include "platform/memory/ReusedBlocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t Min = ReusedBlocks::MinBytes;

void Fill(void* block, std::size_t bytes, unsigned char value) { std::memset(block, value, bytes); }

bool Filled(const void* block, std::size_t bytes, unsigned char value)
{
    const auto* at = static_cast<const unsigned char*>(block);
    for (std::size_t i = 0; i < bytes; ++i) {
        if (at[i] != value)
            return false;
    }
    return true;
}

} // namespace

// A released block serves the next request of its power-of-two size and no
// other; blocks in use are never handed out twice.
TEST(ReusedBlocksTest, ReleasedBlocksServeRequestsOfTheirSize)
{
    ReusedBlocks::UnmapKept();
    const std::size_t before = ReusedBlocks::GetKeptBytes();
    EXPECT_EQ(before, 0u);
    void* a = ReusedBlocks::Allocate(Min);
    void* b = ReusedBlocks::Allocate(3 * Min); // mapped as 4 * Min
    ASSERT_NE(a, b);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % 4096, 0u);
    Fill(a, Min, 1);
    Fill(b, 3 * Min, 2);

    ReusedBlocks::Release(b, 3 * Min);
    EXPECT_EQ(ReusedBlocks::GetKeptBytes(), before + 4 * Min);
    void* other = ReusedBlocks::Allocate(2 * Min); // another size: a new block
    EXPECT_NE(other, b);
    void* again = ReusedBlocks::Allocate(4 * Min - 8); // same mapped size
    EXPECT_EQ(again, b);
    EXPECT_EQ(ReusedBlocks::GetKeptBytes(), before);
    Fill(again, 4 * Min - 8, 3); // the whole size asked for is usable
    EXPECT_TRUE(Filled(a, Min, 1));

    ReusedBlocks::Release(a, Min);
    ReusedBlocks::Release(other, 2 * Min);
    ReusedBlocks::Release(again, 4 * Min - 8);
    ReusedBlocks::Release(nullptr, Min); // nothing happens
    EXPECT_EQ(ReusedBlocks::GetKeptBytes(), before + 7 * Min);
}

// A block of 4 MB or more lies on whole huge pages, is usable to its end
// and is kept for its size like any other.
TEST(ReusedBlocksTest, LargeBlocksLieOnWholeHugePages)
{
    ReusedBlocks::UnmapKept();
    constexpr std::size_t Huge = std::size_t(2) << 20;
    const std::size_t bytes = (std::size_t(5) << 20) + 24;  // mapped as 8 MB
    void* block = ReusedBlocks::Allocate(bytes);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % Huge, 0u);
    Fill(block, bytes, 4);
    EXPECT_TRUE(Filled(block, bytes, 4));
    ReusedBlocks::Release(block, bytes);
    EXPECT_EQ(ReusedBlocks::GetKeptBytes(), std::size_t(8) << 20);
    void* again = ReusedBlocks::Allocate(std::size_t(7) << 20);
    EXPECT_EQ(again, block);
    Fill(again, std::size_t(7) << 20, 5);
    ReusedBlocks::Release(again, std::size_t(7) << 20);
    ReusedBlocks::UnmapKept();
}

TEST(ReusedBlocksTest, KeepsNoMoreThanItsLimit)
{
    ReusedBlocks::UnmapKept();
    std::vector<void*> blocks;
    const std::size_t size = ReusedBlocks::MaxKeptBytes / 4;
    for (int i = 0; i < 6; ++i) {
        blocks.push_back(ReusedBlocks::Allocate(size));
        Fill(blocks.back(), 4096, static_cast<unsigned char>(i)); // touch the first page
    }
    for (void* block : blocks)
        ReusedBlocks::Release(block, size);
    EXPECT_EQ(ReusedBlocks::GetKeptBytes(), ReusedBlocks::MaxKeptBytes);
    // Kept or not, the blocks serve new requests.
    for (void*& block : blocks) {
        block = ReusedBlocks::Allocate(size);
        Fill(block, 4096, 7);
    }
    for (void* block : blocks)
        ReusedBlocks::Release(block, size);
}

// A vector freed and made again at the same length gets the same memory
// back; short vectors stay with the usual allocator.
TEST(ReusedBlocksTest, VectorsReuseTheirArrays)
{
    using Vector = std::vector<std::uint64_t, ReusedBlockAllocator<std::uint64_t>>;
    ReusedBlocks::UnmapKept();
    const std::size_t count = 100'000;
    const void* first = nullptr;
    {
        Vector values(count, 5);
        first = values.data();
    }
    Vector values;
    values.reserve(count);
    EXPECT_EQ(values.data(), first);
    for (std::size_t i = 0; i < count; ++i)
        values.push_back(i);
    EXPECT_EQ(values[count - 1], count - 1);

    const std::size_t kept = ReusedBlocks::GetKeptBytes();
    Vector small(Min / sizeof(std::uint64_t) - 1, 1);
    small.clear();
    small.shrink_to_fit();
    EXPECT_EQ(ReusedBlocks::GetKeptBytes(), kept);
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer build finds use of a kept block after its release and
// writes past the size asked for, though the mapping is larger.
TEST(ReusedBlocksDeathTest, SanitizerSeesReleasedAndSurplusBytes)
{
    EXPECT_DEATH(
        {
            ReusedBlocks::UnmapKept(); // room to keep the block
            auto* block = static_cast<volatile char*>(ReusedBlocks::Allocate(Min));
            ReusedBlocks::Release(const_cast<char*>(block), Min);
            block[100] = 1;
        },
        "use-after-poison");
    EXPECT_DEATH(
        {
            auto* block = static_cast<volatile char*>(ReusedBlocks::Allocate(Min + 16));
            block[Min + 16] = 1;
        },
        "use-after-poison");
}
#endif
