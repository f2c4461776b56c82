#include "platform/memory/HugePageHeap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool Sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif
#else
constexpr bool Sanitized = false;
#endif

#ifdef __GLIBC__
constexpr bool GnuAllocator = true;
#else
constexpr bool GnuAllocator = false;
#endif

// The flags of the mapping that holds the address ("hg": huge pages asked
// for), and whether it is the heap; empty when none holds it.
struct Region {
    bool found = false;
    bool heap = false;
    bool huge = false;
};

Region RegionOf(const void* address)
{
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    Region region;
    bool inside = false;
    while (std::getline(smaps, line)) {
        unsigned long from = 0, to = 0;
        char dash = 0;
        std::istringstream words(line);
        std::string range;
        words >> range;
        if (std::sscanf(range.c_str(), "%lx%c%lx", &from, &dash, &to) == 3 && dash == '-') {
            // A mapping's first line: its range, and its name last.
            inside = from <= at && at < to;
            if (inside) {
                region.found = true;
                region.heap = line.find("[heap]") != std::string::npos;
            }
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            region.huge = line.find(" hg") != std::string::npos;
        }
    }
    return region;
}

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Whether every page of the bytes from at is in memory.
bool Resident(const void* at, std::size_t bytes)
{
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto from = reinterpret_cast<std::uintptr_t>(at) / page * page;
    const auto to = (reinterpret_cast<std::uintptr_t>(at) + bytes + page - 1) / page * page;
    std::vector<unsigned char> pages((to - from) / page);
    if (mincore(reinterpret_cast<void*>(from), to - from, pages.data()) != 0)
        return false;
    for (const unsigned char p : pages) {
        if ((p & 1) == 0)
            return false;
    }
    return true;
}

constexpr const char* ChildVariable = "KV_HUGE_PAGE_HEAP_CHILD";

} // namespace

// The checks, in a process of their own (see below): what else the test
// program did before would have left free blocks in its heap, which a
// program's main has not.
TEST(HugePageHeapTest, FreshProcess)
{
    if (std::getenv(ChildVariable) == nullptr)
        GTEST_SKIP() << "run by BlocksOfSomeMegabytesLieOnTheHeapsHugePagesAndStayThere";
    int failed = 0;
    if (!HugePageHeap::Prepare())
        failed |= 1;
    constexpr std::size_t Bytes = std::size_t{8} << 20; // a million-row header
    // Warmed from another thread, the top is in memory before the block
    // made from it is written; asked on the first thread, nothing is done.
    std::size_t warmed = 0;
    std::thread([&warmed] { warmed = HugePageHeap::WarmTop(Bytes + (std::size_t{1} << 20)); }).join();
    if (warmed < Bytes)
        failed |= 32;
    if (HugePageHeap::WarmTop(Bytes) != 0)
        failed |= 64;
    auto* block = static_cast<char*>(std::malloc(Bytes));
    if (!Resident(block, Bytes))
        failed |= 128;
    // Its middle: the room begins on the first 2 MB boundary in it.
    const Region region = RegionOf(block + Bytes / 2);
    if (!region.found || !region.heap)
        failed |= 2;
    if (!region.huge)
        failed |= 4;
    std::memset(block, 1, Bytes);
    const auto kept = reinterpret_cast<std::uintptr_t>(block);
    std::free(block);
    const long before = MinorFaults();
    block = static_cast<char*>(std::malloc(Bytes));
    std::memset(block, 2, Bytes);
    // Given back and made again, faulted in already: 2,048 faults on
    // small pages of a mapping of its own.
    if (MinorFaults() - before > 16)
        failed |= 8;
    if (reinterpret_cast<std::uintptr_t>(block) != kept)
        failed |= 16;
    std::free(block);
    std::fflush(nullptr);
    _exit(failed);
}

// In a new run of this test program, since it sets the allocator for the
// process: a block of some megabytes comes from the heap's room on huge
// pages, in memory already when another thread warmed the room, and made
// again after it was given back it is there, faulted in, still.
TEST(HugePageHeapTest, BlocksOfSomeMegabytesLieOnTheHeapsHugePagesAndStayThere)
{
    if (Sanitized)
        GTEST_SKIP() << "the sanitizers bring their own allocator";
    if (!GnuAllocator)
        GTEST_SKIP() << "the thresholds are the GNU allocator's";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv(ChildVariable, "1", 1);
        execl("/proc/self/exe", "test_platform_core", "--gtest_filter=HugePageHeapTest.FreshProcess",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const int failed = WEXITSTATUS(status);
    ASSERT_NE(failed, 127) << "the test program did not start again";
    EXPECT_EQ(failed & 1, 0) << "not prepared";
    EXPECT_EQ(failed & 2, 0) << "the block is not on the heap";
    EXPECT_EQ(failed & 4, 0) << "the block's heap is not on huge pages";
    EXPECT_EQ(failed & 8, 0) << "the block made again was faulted in anew";
    EXPECT_EQ(failed & 16, 0) << "the block made again lies elsewhere";
    EXPECT_EQ(failed & 32, 0) << "the heap's top was not warmed from another thread";
    EXPECT_EQ(failed & 64, 0) << "the first thread warmed the top";
    EXPECT_EQ(failed & 128, 0) << "a block from the warmed top was not in memory";
}
