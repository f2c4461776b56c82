// A background thread gives way to the others; nobody else is lowered.
#include "platform/core/ThreadPriority.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

namespace {

int NiceOfThisThread()
{
    return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
}

} // namespace

TEST(ThreadPriority, LowersOnlyTheCallingThread)
{
    const int mine = NiceOfThisThread();
    int before = 0;
    int after = 0;
    int twice = 0;
    std::thread worker([&] {
        before = NiceOfThisThread();
        LowerThreadPriority();
        after = NiceOfThisThread();
        LowerThreadPriority();
        twice = NiceOfThisThread();
    });
    worker.join();
    EXPECT_EQ(before, mine);
    // Down to the background level, or left alone when already below it
    // (the tests may run under nice).
    EXPECT_EQ(after, std::max(before, 10));
    EXPECT_EQ(twice, after);
    EXPECT_EQ(NiceOfThisThread(), mine);
    // A thread started afterwards begins where the process is.
    int fresh = 0;
    std::thread([&] { fresh = NiceOfThisThread(); }).join();
    EXPECT_EQ(fresh, mine);
}
