#include "platform/memory/AnonymousPages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace {

// Whether the system maps the page at the address into this process.
bool IsMapped(const std::uint8_t* address)
{
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    void* start = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(address) / page * page);
    unsigned char resident = 0;
    return ::mincore(start, 1, &resident) == 0 || errno != ENOMEM;
}

} // namespace

// A block reads zero, holds what is written up to its last byte, and when it
// goes its pages are no longer the process's at all (an allocator would
// keep them). Blocks from 4 MB on lie on whole 2 MB pages.
TEST(AnonymousPages, ZeroWhenMadeAndGivenBackWhenGone)
{
    constexpr std::size_t Huge = std::size_t{2} << 20;
    for (const std::size_t bytes : {std::size_t{1}, std::size_t{12289}, std::size_t{3} << 20, (std::size_t{5} << 20) + 1}) {
        SCOPED_TRACE(bytes);
        std::uint8_t* first = nullptr;
        std::uint8_t* last = nullptr;
        {
            const AnonymousPages pages(bytes);
            ASSERT_FALSE(pages.Empty());
            ASSERT_GE(pages.Size(), bytes);
            if (bytes >= 2 * Huge) {
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pages.Data()) % Huge, 0u);
                EXPECT_EQ(pages.Size() % Huge, 0u);
            } else {
                EXPECT_EQ(pages.Size(), bytes);
            }
            first = pages.Data();
            last = pages.Data() + pages.Size() - 1;
            for (std::size_t i = 0; i < pages.Size(); i += 4093)
                ASSERT_EQ(pages.Data()[i], 0u) << i;
            EXPECT_EQ(*last, 0u);
            *last = 0x5a;
            EXPECT_EQ(*last, 0x5a);
        }
        EXPECT_FALSE(IsMapped(first));
        EXPECT_FALSE(IsMapped(last));
    }
    EXPECT_TRUE(AnonymousPages(0).Empty());
    EXPECT_TRUE(AnonymousPages().Empty());
    EXPECT_TRUE(AnonymousPages(SIZE_MAX).Empty());
}

// A block on huge pages lies on whole 2 MB pages whatever its size, reads
// zero, holds what is written up to its end and goes whole.
TEST(AnonymousPages, OnHugePagesTakesWholeHugePages)
{
    constexpr std::size_t Huge = std::size_t{2} << 20;
    for (const std::size_t bytes : {std::size_t{1}, Huge - 1, Huge, Huge + 1}) {
        SCOPED_TRACE(bytes);
        std::uint8_t* last = nullptr;
        {
            const AnonymousPages pages = AnonymousPages::OnHugePages(bytes);
            ASSERT_FALSE(pages.Empty());
            EXPECT_EQ(pages.Size(), (bytes + Huge - 1) / Huge * Huge);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pages.Data()) % Huge, 0u);
            for (std::size_t i = 0; i < pages.Size(); i += 4093)
                ASSERT_EQ(pages.Data()[i], 0u) << i;
            last = pages.Data() + pages.Size() - 1;
            *last = 0x5a;
            EXPECT_EQ(*last, 0x5a);
        }
        EXPECT_FALSE(IsMapped(last));
    }
    EXPECT_TRUE(AnonymousPages::OnHugePages(0).Empty());
    EXPECT_TRUE(AnonymousPages::OnHugePages(SIZE_MAX).Empty());
}

// Moving passes the block whole; a block assigned over goes.
TEST(AnonymousPages, MovingPassesTheBlock)
{
    AnonymousPages pages(std::size_t{5} << 20);
    std::uint8_t* const block = pages.Data();
    const std::size_t size = pages.Size();
    block[size - 1] = 7;

    AnonymousPages moved(std::move(pages));
    EXPECT_TRUE(pages.Empty());
    EXPECT_EQ(pages.Size(), 0u);
    ASSERT_EQ(moved.Data(), block);
    EXPECT_EQ(moved.Size(), size);
    EXPECT_EQ(moved.Data()[size - 1], 7);

    AnonymousPages other(4096);
    std::uint8_t* const small = other.Data();
    other = std::move(moved);
    EXPECT_FALSE(IsMapped(small));
    EXPECT_EQ(other.Data(), block);
    EXPECT_TRUE(IsMapped(block + size - 1));
}
