#include "platform/core/AnonymousPages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>
#include <vector>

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

// A block reads zero, keeps what is written, passes to another owner whole,
// and when it goes its pages are no longer the process's at all (an
// allocator would keep them).
TEST(AnonymousPages, ZeroWhenMadeAndGivenBackWhenGone)
{
    const std::size_t bytes = std::size_t{3} << 20;
    std::uint8_t* first = nullptr;
    {
        AnonymousPages pages(bytes);
        ASSERT_FALSE(pages.Empty());
        EXPECT_EQ(pages.Size(), bytes);
        first = pages.Data();
        for (std::size_t i = 0; i < bytes; i += 4093)
            ASSERT_EQ(pages.Data()[i], 0u) << i;
        pages.Data()[bytes - 1] = 0x5a;

        AnonymousPages moved(std::move(pages));
        EXPECT_TRUE(pages.Empty());
        EXPECT_EQ(pages.Size(), 0u);
        ASSERT_EQ(moved.Data(), first);
        EXPECT_EQ(moved.Data()[bytes - 1], 0x5a);

        AnonymousPages other(4096);
        std::uint8_t* const second = other.Data();
        other = std::move(moved);  // the block other held goes
        EXPECT_FALSE(IsMapped(second));
        EXPECT_EQ(other.Data(), first);
        EXPECT_TRUE(IsMapped(first + bytes - 1));
    }
    EXPECT_FALSE(IsMapped(first));
    EXPECT_FALSE(IsMapped(first + bytes - 1));

    EXPECT_TRUE(AnonymousPages(0).Empty());
    EXPECT_TRUE(AnonymousPages().Empty());
}
