#include "platform/memory/KeptBlock.h"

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
        bool ownersPages; // the block lies on pages its owner mapped
    };
    const Case cases[] = {
        {std::size_t{4} << 20, 100000, 100, true, true, false},  // both fit
        {std::size_t{4} << 20, 1000000, 100, false, true, false}, // the big list outgrows the block
        {4096, 100000, 100, false, true, false},                 // a small block: only the small list fits
        {64, 1000, 100, false, false, false},                    // fits neither
        {std::size_t{4} << 20, 100000, 100, true, true, true},
        {std::size_t{4} << 20, 1000000, 100, false, true, true},
        {4096, 100000, 100, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blockBytes);
        SCOPED_TRACE(c.bigCount);
        SCOPED_TRACE(c.ownersPages);
        // The owner's pages hold the block in their middle: nothing is laid
        // outside it.
        AnonymousPages owners(c.ownersPages ? 3 * c.blockBytes : 0);
        std::uint8_t* end = owners.Empty() ? nullptr : owners.Data() + 2 * c.blockBytes;
        if (c.ownersPages) {
            ASSERT_NE(end, nullptr);
        }
        KeptBlock ownBlock(c.blockBytes);
        KeptBlock ownersBlock(end, c.blockBytes);
        KeptBlock& block = c.ownersPages ? ownersBlock : ownBlock;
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
                if (c.ownersPages && c.smallOnBlock) {
                    const auto* first = reinterpret_cast<const std::uint8_t*>(small.data());
                    EXPECT_GE(first, end - c.blockBytes);
                    EXPECT_LE(first + c.smallCount * sizeof(std::wstring), end);
                }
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

// A block on its owner's pages hands out their bytes from its end down, each
// part aligned to 64 and apart from the others, and starts at the end again
// once every part was given back; without pages it refuses every request.
TEST(KeptBlock, OnItsOwnersPagesItFillsFromTheEndDown)
{
    constexpr std::size_t Bytes = 4096;
    AnonymousPages owners(2 * Bytes);
    ASSERT_FALSE(owners.Empty());
    std::uint8_t* end = owners.Data() + 2 * Bytes;
    KeptBlock block(end, Bytes);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto* a = static_cast<std::uint8_t*>(block.Take(100));
        auto* b = static_cast<std::uint8_t*>(block.Take(64));
        EXPECT_EQ(a, end - 128);
        EXPECT_EQ(b, end - 192);
        EXPECT_EQ(block.Take(Bytes - 192 + 1), nullptr); // more than is left
        EXPECT_EQ(block.Take(Bytes + 1), nullptr);
        auto* c = static_cast<std::uint8_t*>(block.Take(Bytes - 192));
        EXPECT_EQ(c, end - Bytes);
        EXPECT_TRUE(block.Contains(end - Bytes));
        EXPECT_TRUE(block.Contains(end - 1));
        EXPECT_FALSE(block.Contains(end));
        EXPECT_FALSE(block.Contains(end - Bytes - 1));
        EXPECT_TRUE(block.Give(b));
        EXPECT_TRUE(block.Give(a));
        EXPECT_EQ(block.Take(64), nullptr); // c still holds the rest
        EXPECT_TRUE(block.Give(c));
        EXPECT_EQ(block.GetUsed(), 0u);
    }

    KeptBlock none(nullptr, Bytes);
    EXPECT_EQ(none.Take(64), nullptr);
    List<int> plain{KeptBlockAllocator<int>(&none)};
    plain.assign(100, 3);
    EXPECT_FALSE(none.Contains(plain.data()));
    EXPECT_EQ(plain[99], 3);
}
