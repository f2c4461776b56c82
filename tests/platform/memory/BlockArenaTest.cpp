#include "platform/memory/BlockArena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <thread>
#include <vector>

namespace {

struct Block {
    void* at;
    std::size_t size;
};

// Blocks of varying sizes and alignments, each filled with its own pattern.
std::vector<Block> AllocateFilled(std::size_t count)
{
    static constexpr std::size_t Sizes[] = {120, 1, 24, 1024, 7, 64};
    static constexpr std::size_t Aligns[] = {8, 1, 16, 8, 4, 16};
    std::vector<Block> blocks;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t size = Sizes[i % std::size(Sizes)];
        void* at = BlockArena::Allocate(size, Aligns[i % std::size(Aligns)]);
        std::memset(at, static_cast<int>(i & 0xFF), size);
        blocks.push_back({at, size});
    }
    return blocks;
}

bool Intact(const std::vector<Block>& blocks)
{
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const auto* bytes = static_cast<const unsigned char*>(blocks[i].at);
        for (std::size_t b = 0; b < blocks[i].size; ++b) {
            if (bytes[b] != (i & 0xFF))
                return false;
        }
    }
    return true;
}

void ReleaseAll(const std::vector<Block>& blocks)
{
    for (const Block& block : blocks)
        BlockArena::Release(block.at, block.size);
}

void RunInThread(const std::function<void()>& work)
{
    std::thread thread(work);
    thread.join();
}

} // namespace

TEST(BlockArenaTest, HandsOutAlignedDisjointBlocksInSequence)
{
    std::vector<Block> blocks;
    RunInThread([&] { blocks = AllocateFilled(60'000); }); // several chunks
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const auto address = reinterpret_cast<std::uintptr_t>(blocks[i].at);
        EXPECT_EQ(address % 8, 0u) << i;
        if (i % 6 == 2 || i % 6 == 5) {
            EXPECT_EQ(address % 16, 0u) << i;
        }
        if (i > 0) {
            const auto previous = reinterpret_cast<std::uintptr_t>(blocks[i - 1].at);
            // Next to the previous block, or at the start of a new chunk.
            EXPECT_TRUE(address >= previous + blocks[i - 1].size || address % (2u << 20) <= 64) << i;
        }
    }
    EXPECT_TRUE(Intact(blocks));
    ReleaseAll(blocks);
}

TEST(BlockArenaTest, ChunksGoBackOnceTheirBlocksAndTheirThreadAreDone)
{
    const std::size_t before = BlockArena::GetChunkCount();
    std::vector<Block> blocks;
    RunInThread([&] { blocks = AllocateFilled(60'000); });
    // The blocks outlive the thread that made them.
    const std::size_t held = BlockArena::GetChunkCount() - before;
    EXPECT_GE(held, 3u);
    EXPECT_TRUE(Intact(blocks));

    // Released from another thread, in an order unlike the allocation's.
    for (std::size_t i = 0; i < blocks.size(); i += 2)
        BlockArena::Release(blocks[i].at, blocks[i].size);
    EXPECT_EQ(BlockArena::GetChunkCount() - before, held); // every chunk keeps a live block
    for (std::size_t i = blocks.size() - 1; i < blocks.size(); i -= 2)
        BlockArena::Release(blocks[i].at, blocks[i].size);
    EXPECT_EQ(BlockArena::GetChunkCount(), before);

    // A thread that released everything itself keeps its current chunk until it ends.
    std::size_t whileRunning = 0;
    RunInThread([&] {
        ReleaseAll(AllocateFilled(10));
        whileRunning = BlockArena::GetChunkCount();
    });
    EXPECT_EQ(whileRunning, before + 1);
    EXPECT_EQ(BlockArena::GetChunkCount(), before);
}

// More chunks freed at once than are kept for reuse (a long track deleted):
// the surplus goes back to the system, and the blocks made afterwards are
// whole again.
TEST(BlockArenaTest, ChunksBeyondTheSparesGoBackToTheSystem)
{
    const std::size_t before = BlockArena::GetChunkCount();
    const std::size_t perChunk = BlockArena::ChunkSize / BlockArena::MaxBlock;
    std::vector<void*> blocks;
    RunInThread([&] {
        for (std::size_t i = 0; i < 100 * perChunk; ++i)
            blocks.push_back(BlockArena::Allocate(BlockArena::MaxBlock, 16));
    });
    EXPECT_GE(BlockArena::GetChunkCount() - before, 99u);
    for (void* block : blocks)
        BlockArena::Release(block, BlockArena::MaxBlock);
    EXPECT_EQ(BlockArena::GetChunkCount(), before);

    std::vector<Block> again;
    RunInThread([&] { again = AllocateFilled(60'000); });
    EXPECT_TRUE(Intact(again));
    ReleaseAll(again);
}

TEST(BlockArenaTest, ThreadsAllocateAndReleaseEachOthersBlocksAtOnce)
{
    const std::size_t before = BlockArena::GetChunkCount();
    std::vector<Block> first;
    std::vector<Block> second;
    RunInThread([&] { first = AllocateFilled(40'000); });
    std::thread releaser([&] { ReleaseAll(first); });
    std::thread maker([&] {
        second = AllocateFilled(40'000);
        ASSERT_TRUE(Intact(second));
    });
    releaser.join();
    maker.join();
    ReleaseAll(second);
    EXPECT_EQ(BlockArena::GetChunkCount(), before);
}

// Blocks of one size released through batches, in orders that cross chunks
// back and forth: a chunk goes back exactly when its last block has been
// counted, never while one of its blocks is still in use.
TEST(BlockArenaTest, BatchesReleaseAcrossChunksAsSingleReleasesWould)
{
    constexpr std::size_t Count = 60'000; // several chunks
    const std::size_t before = BlockArena::GetChunkCount();
    std::vector<Block> blocks;
    RunInThread([&] {
        blocks = AllocateFilled(Count);
    });
    const std::size_t held = BlockArena::GetChunkCount() - before;
    ASSERT_GE(held, 3u);
    std::vector<Block> odd;
    for (std::size_t i = 1; i < Count; i += 2)
        odd.push_back(blocks[i]);
    auto oddIntact = [&] {
        for (std::size_t i = 1; i < Count; i += 2) {
            const auto* bytes = static_cast<const unsigned char*>(blocks[i].at);
            for (std::size_t b = 0; b < blocks[i].size; ++b) {
                if (bytes[b] != (i & 0xFF))
                    return false;
            }
        }
        return true;
    };

    // The even blocks (of varying sizes: each batch takes one size), the
    // back half first: every chunk keeps live blocks.
    for (const std::size_t size : {120, 24, 7}) {
        BlockArena::ReleaseBatch batch(size);
        for (std::size_t i = Count / 2; i < Count; i += 2) {
            if (blocks[i].size == size)
                batch.Add(blocks[i].at);
        }
        batch.Add(nullptr);
        for (std::size_t i = 0; i < Count / 2; i += 2) {
            if (blocks[i].size == size)
                batch.Add(blocks[i].at);
        }
    }
    EXPECT_EQ(BlockArena::GetChunkCount() - before, held);
    EXPECT_TRUE(oddIntact());

    // The odd blocks from back to front, each size through its own batch,
    // flushed when half of them are counted: the chunks of the back half go
    // with the last size's flush.
    for (const std::size_t size : {1, 1024, 64}) {
        BlockArena::ReleaseBatch batch(size);
        for (std::size_t i = odd.size(); i-- > odd.size() / 2;) {
            if (odd[i].size == size)
                batch.Add(odd[i].at);
        }
        batch.Flush();
        if (size != 64) {
            EXPECT_EQ(BlockArena::GetChunkCount() - before, held) << size;
        } else {
            EXPECT_LT(BlockArena::GetChunkCount() - before, held);
            EXPECT_GT(BlockArena::GetChunkCount() - before, 1u);
        }
        for (std::size_t i = odd.size() / 2; i-- > 0;) {
            if (odd[i].size == size)
                batch.Add(odd[i].at);
        }
    }
    EXPECT_EQ(BlockArena::GetChunkCount(), before);
}

TEST(BlockArenaTest, RefusesWhatItCannotHandOut)
{
    EXPECT_THROW(BlockArena::Allocate(BlockArena::MaxBlock + 1, 8), std::bad_alloc);
    EXPECT_THROW(BlockArena::Allocate(16, 32), std::bad_alloc);
    EXPECT_THROW(BlockArena::Allocate(16, 12), std::bad_alloc);
    BlockArena::Release(nullptr, 16); // nothing happens
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer build still finds use after release and double release of
// blocks, as it would for heap blocks.
TEST(BlockArenaDeathTest, SanitizerSeesReleasedBlocks)
{
    EXPECT_DEATH(
        {
            auto* block = static_cast<volatile char*>(BlockArena::Allocate(16, 8));
            BlockArena::Release(const_cast<char*>(block), 16);
            block[3] = 1;
        },
        "use-after-poison");
    EXPECT_DEATH(
        {
            void* block = BlockArena::Allocate(16, 8);
            BlockArena::Release(block, 16);
            BlockArena::Release(block, 16);
        },
        "released twice");
    EXPECT_DEATH(
        {
            void* first = BlockArena::Allocate(16, 8);
            void* second = BlockArena::Allocate(16, 8);
            BlockArena::ReleaseBatch batch(16);
            batch.Add(first);
            batch.Add(second);
            batch.Add(first);
        },
        "released twice");
}
#endif
