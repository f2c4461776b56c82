#include "platform/core/KeptBlock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

template <typename T>
using List = std::vector<T, KeptBlockAllocator<T>>;

} // namespace

// Lists growing on a block keep their elements whether the block or the
// usual allocator holds them: a list outgrowing what is left moves to the
// heap, a small one still fits after it, and every part given back frees
// the block's space for the next round. Without a block (or with one too
// small for any list) everything lives on the heap.
TEST(KeptBlock, ListsKeepTheirElementsOnTheBlockAndBeyondIt)
{
    struct Case {
        std::size_t blockBytes;
        std::size_t bigCount;  // elements of a list grown one by one
        std::size_t smallCount;
        bool bigEndsOnBlock;
        bool smallOnBlock;
    };
    const Case cases[] = {
        {std::size_t{4} << 20, 100000, 100, true, true},  // both fit
        {std::size_t{4} << 20, 1000000, 100, false, true}, // the big list outgrows the block
        {4096, 100000, 100, false, true},                 // a small block: only the small list fits
        {64, 1000, 100, false, false},                    // fits neither
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blockBytes);
        SCOPED_TRACE(c.bigCount);
        KeptBlock block(c.blockBytes);
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            {
                List<std::uint64_t> big{KeptBlockAllocator<std::uint64_t>(&block)};
                for (std::size_t i = 0; i < c.bigCount; ++i)
                    big.push_back(i * 7 + 1);
                List<std::wstring> small{KeptBlockAllocator<std::wstring>(&block)};
                small.reserve(c.smallCount);
                for (std::size_t i = 0; i < c.smallCount; ++i)
                    small.push_back(std::wstring(i % 40, L'a') + std::to_wstring(i));
                EXPECT_EQ(block.Contains(big.data()), c.bigEndsOnBlock);
                EXPECT_EQ(block.Contains(small.data()), c.smallOnBlock);
                for (std::size_t i = 0; i < c.bigCount; ++i)
                    ASSERT_EQ(big[i], i * 7 + 1);
                for (std::size_t i = 0; i < c.smallCount; ++i)
                    ASSERT_EQ(small[i], std::wstring(i % 40, L'a') + std::to_wstring(i));
            }
            // Everything was given back: the next round starts at the block's start.
            EXPECT_EQ(block.GetParts(), 0u);
            EXPECT_EQ(block.GetUsed(), 0u);
        }
    }
}

// Memory that is not the block's goes to the usual allocator; a list made
// without a block never touches one.
TEST(KeptBlock, ForeignMemoryIsNotTheBlocks)
{
    KeptBlock block(std::size_t{4} << 20);
    void* part = block.Take(100);
    ASSERT_NE(part, nullptr);
    int local = 0;
    EXPECT_FALSE(block.Give(&local));
    EXPECT_FALSE(block.Give(nullptr));
    EXPECT_EQ(block.GetParts(), 1u);
    EXPECT_EQ(block.Take(0), nullptr);
    EXPECT_EQ(block.Take((std::size_t{4} << 20) + 1), nullptr);
    EXPECT_TRUE(block.Give(part));
    EXPECT_EQ(block.GetParts(), 0u);

    List<int> plain;
    plain.assign(100000, 3);
    EXPECT_FALSE(block.Contains(plain.data()));
    EXPECT_EQ(block.GetUsed(), 0u);
}
