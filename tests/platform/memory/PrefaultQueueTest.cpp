#include "platform/memory/PrefaultQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t Mb = std::size_t{1} << 20;

struct Mapping {
    explicit Mapping(std::size_t bytes)
        : size(bytes),
          data(static_cast<std::uint8_t*>(
              ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)))
    {
    }
    // A test that stops early still takes its blocks out of the queue
    // before they go, as the program's operator delete does.
    ~Mapping()
    {
        if (data != MAP_FAILED) {
            PrefaultQueue::Forget(data);
            ::munmap(data, size);
        }
    }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;

    std::size_t Resident() const
    {
        const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        std::vector<unsigned char> pages((size + page - 1) / page);
        if (::mincore(data, size, pages.data()) != 0)
            return 0;
        std::size_t resident = 0;
        for (const unsigned char p : pages)
            resident += (p & 1) != 0 ? page : 0;
        return resident;
    }

    std::size_t size;
    std::uint8_t* data;
};

} // namespace

// A queued block is faulted in whole, and what its owner wrote before and
// while it was faulted in stays as written.
TEST(PrefaultQueueTest, FaultsInQueuedBlocksWithoutChangingThem)
{
    Mapping a(6 * Mb);
    Mapping b(3 * Mb + 100); // not whole pages: the pages within are faulted in
    ASSERT_NE(a.data, MAP_FAILED);
    ASSERT_NE(b.data, MAP_FAILED);
    std::memset(a.data, 0x5A, 4096);
    a.data[5 * Mb + 7] = 0x33;
    const std::size_t before = PrefaultQueue::GetFaultedBytes();

    PrefaultQueue::Queue(a.data, a.size);
    PrefaultQueue::Queue(b.data, b.size);
    for (std::size_t i = 0; i < 3 * Mb; i += 4096)
        b.data[i] = static_cast<std::uint8_t>(i / 4096); // the owner writes meanwhile
    PrefaultQueue::WaitIdle();

    EXPECT_EQ(PrefaultQueue::GetFaultedBytes() - before, 6 * Mb + 3 * Mb);
    EXPECT_EQ(a.Resident(), 6 * Mb);
    EXPECT_GE(b.Resident(), 3 * Mb);
    for (std::size_t i = 0; i < 4096; ++i)
        ASSERT_EQ(a.data[i], 0x5A) << i;
    EXPECT_EQ(a.data[4096], 0);
    EXPECT_EQ(a.data[5 * Mb + 7], 0x33);
    for (std::size_t i = 0; i < 3 * Mb; i += 4096)
        ASSERT_EQ(b.data[i], static_cast<std::uint8_t>(i / 4096)) << i;
}

// A block forgotten before it is given back is left alone (or left after
// the piece under way), and what does not fit in the queue or is not a block
// at all is ignored.
TEST(PrefaultQueueTest, ForgottenAndOverflowingBlocksAreLeftAlone)
{
    std::vector<Mapping*> blocks;
    for (std::size_t i = 0; i < PrefaultQueue::Capacity + 8; ++i) {
        blocks.push_back(new Mapping(4 * Mb));
        ASSERT_NE(blocks.back()->data, MAP_FAILED);
        PrefaultQueue::Queue(blocks.back()->data, blocks.back()->size);
    }
    PrefaultQueue::Queue(nullptr, 4 * Mb);
    PrefaultQueue::Queue(blocks[0]->data + 1, 100); // no whole page
    PrefaultQueue::Forget(nullptr);
    PrefaultQueue::Forget(blocks[0]->data + 8); // not a block start
    for (std::size_t i = 0; i < blocks.size(); i += 2) {
        PrefaultQueue::Forget(blocks[i]->data);
        delete blocks[i]; // unmapped at once
        blocks[i] = nullptr;
    }
    PrefaultQueue::WaitIdle();
    // The odd blocks that found a place were faulted in whole.
    for (std::size_t i = 1; i < PrefaultQueue::Capacity; i += 2)
        EXPECT_EQ(blocks[i]->Resident(), 4 * Mb) << i;
    for (Mapping* block : blocks)
        delete block;

    // The queue works on afterwards.
    Mapping c(2 * Mb);
    PrefaultQueue::Queue(c.data, c.size);
    PrefaultQueue::WaitIdle();
    EXPECT_EQ(c.Resident(), 2 * Mb);
}

// Blocks queued together are faulted in side by side, a piece of each in
// turn, as owners fill them: at no moment is one of them far ahead of the
// other.
TEST(PrefaultQueueTest, FaultsInWaitingBlocksSideBySide)
{
    constexpr std::size_t Bytes = 32 * Mb;
    constexpr std::size_t Slack = 4 * Mb; // two pieces: the one under way, and one done between the looks
    PrefaultQueue::WaitIdle();
    Mapping a(Bytes);
    Mapping b(Bytes);
    ASSERT_NE(a.data, MAP_FAILED);
    ASSERT_NE(b.data, MAP_FAILED);
    const std::size_t before = PrefaultQueue::GetFaultedBytes();
    PrefaultQueue::Queue(a.data, Bytes);
    PrefaultQueue::Queue(b.data, Bytes);
    // Until b is queued the thread has only a to work on: what it did of a
    // alone is at most what a holds now, however long this thread waited
    // between the two calls.
    const std::size_t headStart = a.Resident();
    // The second look comes later and finds at least as much as there was
    // at the first, so each order of looking bounds one side.
    bool firstA = true;
    while (PrefaultQueue::GetFaultedBytes() - before < 2 * Bytes) {
        const std::size_t first = (firstA ? a : b).Resident();
        const std::size_t second = (firstA ? b : a).Resident();
        ASSERT_LE(first, second + Slack + (firstA ? headStart : 0)) << (firstA ? "a" : "b") << " ran ahead";
        firstA = !firstA;
    }
    PrefaultQueue::WaitIdle();
    EXPECT_EQ(a.Resident(), Bytes);
    EXPECT_EQ(b.Resident(), Bytes);
}

// A block an owner waits for is faulted in next, before the thread goes on
// with the other blocks a piece of each in turn: one the owner asks about
// (its next step's room), up to the end of the bytes asked for, and one
// queued to go first, whole.
TEST(PrefaultQueueTest, AnAwaitedBlockIsFaultedInFirst)
{
    constexpr std::size_t Bytes = 32 * Mb;
    constexpr std::size_t Piece = 2 * Mb; // the piece of a under way when b came
    for (const bool asked : {true, false}) {
        SCOPED_TRACE(asked ? "asked" : "queued first");
        PrefaultQueue::WaitIdle();
        Mapping a(Bytes);
        Mapping b(Bytes);
        ASSERT_NE(a.data, MAP_FAILED);
        ASSERT_NE(b.data, MAP_FAILED);
        PrefaultQueue::Queue(a.data, Bytes);
        std::size_t awaited = Bytes;
        if (asked) {
            PrefaultQueue::Queue(b.data, Bytes);
            awaited = Bytes / 2;
            (void)PrefaultQueue::IsFaultedIn(b.data, awaited);
        } else {
            PrefaultQueue::Queue(b.data, Bytes, PrefaultQueue::Turn::First);
        }
        // What the thread did of a before is at most what a holds now; a is
        // looked at before each look at b that finds b's awaited bytes not there.
        const std::size_t before = a.Resident();
        for (;;) {
            const std::size_t now = a.Resident();
            if (b.Resident() >= awaited)
                break;
            ASSERT_LE(now, before + Piece);
        }
        PrefaultQueue::WaitIdle();
        EXPECT_EQ(a.Resident(), Bytes);
        EXPECT_EQ(b.Resident(), Bytes);
    }
}

// What the queue calls faulted in is resident, whenever it is asked while
// the thread works through the blocks; all of it is once the queue is idle,
// and bytes never queued or forgotten count as faulted in at once.
TEST(PrefaultQueueTest, WhatCountsAsFaultedInIsResident)
{
    constexpr std::size_t Bytes = 24 * Mb;
    PrefaultQueue::WaitIdle();
    Mapping a(Bytes);
    Mapping b(Bytes);
    Mapping never(2 * Mb);
    ASSERT_NE(a.data, MAP_FAILED);
    ASSERT_NE(b.data, MAP_FAILED);
    ASSERT_NE(never.data, MAP_FAILED);
    EXPECT_TRUE(PrefaultQueue::IsFaultedIn(never.data, never.size));
    EXPECT_TRUE(PrefaultQueue::IsFaultedIn(a.data, 0));

    // One page, or a run of pages, at a time: asked, then looked at.
    auto residentWhereSaid = [](const Mapping& m, std::size_t at, std::size_t bytes) {
        if (!PrefaultQueue::IsFaultedIn(m.data + at, bytes))
            return true;
        const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        std::vector<unsigned char> pages((bytes + page - 1) / page);
        if (::mincore(m.data + at, bytes, pages.data()) != 0)
            return false;
        return std::all_of(pages.begin(), pages.end(), [](unsigned char p) { return (p & 1) != 0; });
    };
    const std::size_t before = PrefaultQueue::GetFaultedBytes();
    PrefaultQueue::Queue(a.data, Bytes);
    PrefaultQueue::Queue(b.data, Bytes);
    std::size_t at = 0;
    while (PrefaultQueue::GetFaultedBytes() - before < 2 * Bytes) {
        ASSERT_TRUE(residentWhereSaid(a, at, 4096)) << at;
        ASSERT_TRUE(residentWhereSaid(b, at / 2 / 4096 * 4096, 3 * Mb)) << at;
        at = (at + 1 * Mb + 4096) % (Bytes - 3 * Mb);
    }
    PrefaultQueue::WaitIdle();
    EXPECT_TRUE(PrefaultQueue::IsFaultedIn(a.data, Bytes));
    EXPECT_TRUE(PrefaultQueue::IsFaultedIn(b.data + 5, Bytes - 5));

    // A forgotten block no longer waits.
    Mapping c(16 * Mb);
    ASSERT_NE(c.data, MAP_FAILED);
    PrefaultQueue::Queue(c.data, c.size);
    PrefaultQueue::Forget(c.data);
    EXPECT_TRUE(PrefaultQueue::IsFaultedIn(c.data, c.size));
    PrefaultQueue::WaitIdle();
}

// A block forgotten while the thread is inside it is left before Forget
// returns: the block is unmapped at once, and a page touched after that
// would end the test with a fault. Forget comes at a different piece of the
// block each round, once the thread is known to be there.
TEST(PrefaultQueueTest, ForgetWaitsUntilTheThreadHasLeftTheBlock)
{
    constexpr std::size_t Bytes = 16 * Mb;
    for (std::size_t round = 0; round < 24; ++round) {
        PrefaultQueue::WaitIdle();
        auto* block = new Mapping(Bytes);
        ASSERT_NE(block->data, MAP_FAILED);
        block->data[Bytes - 1] = 0x77;
        const std::size_t before = PrefaultQueue::GetFaultedBytes();
        PrefaultQueue::Queue(block->data, Bytes);
        // At least this much of the block is done: the thread is in the
        // piece after it, or finished.
        const std::size_t reached = (round % 7) * 2 * Mb;
        while (PrefaultQueue::GetFaultedBytes() - before < reached)
            std::this_thread::yield();
        EXPECT_EQ(block->data[Bytes - 1], 0x77);
        PrefaultQueue::Forget(block->data);
        delete block;
        // A new mapping often lands where the old one was: the thread does
        // not write into it either (it is not even readable).
        void* other = ::mmap(nullptr, Bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(other, MAP_FAILED);
        PrefaultQueue::WaitIdle();
        ::munmap(other, Bytes);
        EXPECT_LE(PrefaultQueue::GetFaultedBytes() - before, Bytes);
    }
}

// A child of fork has no thread to fault blocks in: it queues and forgets
// without waiting for one.
TEST(PrefaultQueueTest, ForkedChildQueuesWithoutTheThread)
{
    Mapping a(2 * Mb);
    PrefaultQueue::Queue(a.data, a.size);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Mapping b(2 * Mb);
        PrefaultQueue::Queue(b.data, b.size);
        PrefaultQueue::Forget(a.data);
        PrefaultQueue::WaitIdle();
        b.data[0] = 1;
        ::_exit(b.data[0] == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    PrefaultQueue::WaitIdle();
    EXPECT_EQ(a.Resident(), 2 * Mb);
}

// Faulting ahead is done beside the window thread, not after it: the
// queue's thread keeps the priority of the thread that started it, since a
// lowered thread got no time on a busy machine and left its owners to fault
// their blocks in themselves.
TEST(PrefaultQueueTest, TheThreadKeepsTheWindowThreadsPriority)
{
    Mapping a(2 * Mb);
    ASSERT_NE(a.data, MAP_FAILED);
    PrefaultQueue::Queue(a.data, a.size); // starts the thread when no test has
    PrefaultQueue::WaitIdle();
    const int mine = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    // Every thread of the process and its nice value (field 19 of its stat,
    // counted after the name in parentheses).
    int others = 0;
    DIR* tasks = ::opendir("/proc/self/task");
    ASSERT_NE(tasks, nullptr);
    while (const dirent* entry = ::readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream stat(std::string("/proc/self/task/") + entry->d_name + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        if (text.empty())
            continue; // a thread that ended since the listing
        const std::size_t name = text.rfind(')');
        ASSERT_NE(name, std::string::npos);
        std::istringstream fields(text.substr(name + 2));
        std::string field;
        for (int i = 3; i <= 19; ++i)
            fields >> field;
        if (std::stoi(field) != mine)
            ++others;
    }
    ::closedir(tasks);
    EXPECT_EQ(others, 0);
}
