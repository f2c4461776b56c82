/*
 * Checks the life cycle of a thread handle: start, bounded or endless wait, and destruction. A
 * handle holds its thread until a wait succeeds, and only then accepts another function. The
 * handle does not stop a worker itself, so the tests set the worker's own stop flag before they
 * wait for the end.
 */
#include "geo/base/ThreadHandle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// A worker that runs until its owner's stop flag is set, as the owners do it.
struct StoppableWorker {
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    std::atomic<int> runs{0};

    void Run()
    {
        ++runs;
        std::unique_lock lock(mutex);
        // The predicate is tested before sleeping, so a stop requested before the worker gets here
        // is not lost.
        wake.wait(lock, [this] { return stop; });
    }
    void RequestStop()
    {
        std::lock_guard lock(mutex);
        stop = true;
        wake.notify_all();
    }
};

TEST(ThreadHandleTest, NeverStartedHandleWaitsAtOnce)
{
    ThreadHandle handle;
    EXPECT_FALSE(handle.IsHeld());
    EXPECT_TRUE(handle.Wait(0));
    EXPECT_TRUE(handle.Wait(ThreadHandle::WaitForever));
}

TEST(ThreadHandleTest, EmptyFunctionStartsNothing)
{
    ThreadHandle handle;
    EXPECT_FALSE(handle.Start({}));
    EXPECT_FALSE(handle.IsHeld());
}

TEST(ThreadHandleTest, SecondStartWhileHeldIsRefusedAndWaitTimesOutUntilStopped)
{
    StoppableWorker worker;
    std::atomic<bool> secondRan{false};
    // Declared after the worker and the flag, so it is destroyed first, while what its thread
    // refers to still exists.
    ThreadHandle handle;
    ASSERT_TRUE(handle.Start([&] { worker.Run(); }));
    EXPECT_FALSE(handle.Start([&] { secondRan = true; }));

    // Still running: a bounded wait fails and keeps the thread.
    EXPECT_FALSE(handle.Wait(30));
    EXPECT_TRUE(handle.IsHeld());

    worker.RequestStop();
    EXPECT_TRUE(handle.Wait(30000));
    EXPECT_FALSE(handle.IsHeld());
    EXPECT_FALSE(secondRan);
    EXPECT_EQ(worker.runs, 1);
}

TEST(ThreadHandleTest, StartAfterSuccessfulWaitRunsAgain)
{
    std::atomic<int> runs{0};
    ThreadHandle handle;
    ASSERT_TRUE(handle.Start([&] { ++runs; }));
    EXPECT_TRUE(handle.Wait(ThreadHandle::WaitForever));
    ASSERT_TRUE(handle.Start([&] { ++runs; }));
    EXPECT_TRUE(handle.Wait(30000));
    EXPECT_EQ(runs, 2);
}

TEST(ThreadHandleTest, DestructionWaitsForTheStoppedWorker)
{
    std::atomic<bool> finished{false};
    {
        ThreadHandle handle;
        ASSERT_TRUE(handle.Start([&] {
            // The delay makes it likely that the handle goes out of scope while the function still
            // runs; without a waiting destructor, finished would then be read as false.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            finished = true;
        }));
    }
    EXPECT_TRUE(finished);
}

} // namespace
