#include "platform/memory/PrefaultQueue.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <new>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

// Faulted in between two looks at the queue: one huge page, so that Forget
// waits for at most one fault.
constexpr std::size_t Piece = std::size_t{2} << 20;

// Faults the page in writable without changing it: a locked add of zero
// is a write to the processor (a fresh page is made for it) but leaves a
// byte the owner writes at the same time as the owner wrote it. A fault
// taken this way holds only the block's own mapping, where a populating
// madvise held the whole address space's map lock for each call, and the
// window thread's every mmap and munmap waited for it.
inline void Touch(std::uint8_t* byte) noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("lock orb $0, %0" : "+m"(*byte) : : "memory");
#else
    (void)__atomic_fetch_or(reinterpret_cast<volatile std::uint8_t*>(byte), 0, __ATOMIC_RELAXED);
#endif
}

struct Entry {
    std::uint8_t* block = nullptr; // null: forgotten while it waited
    std::size_t bytes = 0;
    std::size_t done = 0; // faulted in so far, from the start
    std::size_t awaited = 0; // an owner waits for the bytes up to here
};

// Made once and never destroyed: the thread waits on it to the end.
struct State {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::condition_variable left; // the active block was left
    // Under the mutex: the waiting blocks (a ring), the block being faulted
    // in and whether it was forgotten meanwhile, and whether a thread runs.
    std::array<Entry, PrefaultQueue::Capacity> ring{};
    std::size_t head = 0;
    std::size_t count = 0;
    const std::uint8_t* active = nullptr;
    Entry activeEntry; // the block being faulted in, as taken from the ring
    bool forgotten = false;
    bool running = false;
    std::size_t page = 4096;
    // Blocks waiting (not forgotten) or under way; read without the mutex
    // by Forget, so that a delete costs one load while nothing waits.
    std::atomic<std::size_t> busy{0};
    std::atomic<std::size_t> faulted{0};
};

std::atomic<State*> g_state{nullptr};

void Finished(State& s)
{
    if (s.busy.fetch_sub(1, std::memory_order_acq_rel) == 1)
        s.idle.notify_all();
}

void Run(State& s)
{
    // The thread keeps the priority of the thread that started it (the
    // window's): lowered, it got almost no time beside a compile, and the
    // window thread, tired of waiting for its next step's room, faulted the
    // pages in itself. The pages are cleared once either way; here the
    // clearing goes on beside the window thread's work rather than in it.
    std::unique_lock lock(s.mutex);
    // One piece of each waiting block in turn: owners fill several blocks
    // side by side (the columns of a copy, the copies of one track), and a
    // block faulted in whole before the next is begun leaves the owner to
    // fault in the others itself.
    for (;;) {
        s.wake.wait(lock, [&s] { return s.count > 0; });
        Entry entry = s.ring[s.head];
        s.head = (s.head + 1) % s.ring.size();
        --s.count;
        if (entry.block == nullptr)
            continue; // forgotten; counted off then
        s.active = entry.block;
        s.activeEntry = entry;
        s.forgotten = false;
        const std::size_t bytes = std::min(Piece, entry.bytes - entry.done);
        lock.unlock();
        // Forget waits for this piece, so the block stays mapped meanwhile.
        for (std::size_t at = 0; at < bytes; at += s.page)
            Touch(entry.block + entry.done + at);
        lock.lock();
        entry.done += bytes;
        entry.awaited = s.activeEntry.awaited; // an owner may have asked meanwhile
        s.faulted.fetch_add(bytes, std::memory_order_relaxed);
        s.active = nullptr;
        s.left.notify_all();
        if (s.forgotten || entry.done == entry.bytes) {
            Finished(s);
        } else if (entry.done < entry.awaited) {
            // An owner waits for more of it: it stays first.
            s.head = (s.head + s.ring.size() - 1) % s.ring.size();
            s.ring[s.head] = entry;
            ++s.count;
        } else {
            // Its place was kept while it was out (see Queue).
            s.ring[(s.head + s.count) % s.ring.size()] = entry;
            ++s.count;
        }
    }
}

// A child of fork has no thread: nothing is queued there. The mutex is held
// across the fork, so that the child's copy of the state is whole.
void BeforeFork()
{
    if (State* s = g_state.load(std::memory_order_acquire))
        s->mutex.lock();
}

void AfterForkInParent()
{
    if (State* s = g_state.load(std::memory_order_acquire))
        s->mutex.unlock();
}

void AfterForkInChild()
{
    if (State* s = g_state.load(std::memory_order_acquire)) {
        s->running = false;
        s->count = 0;
        s->active = nullptr;
        s->busy.store(0, std::memory_order_relaxed);
        s->mutex.unlock();
    }
}

State* Start() noexcept
{
    static State* const state = []() -> State* {
        auto* s = new (std::nothrow) State;
        if (s == nullptr)
            return nullptr;
        s->page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        try {
            std::thread([s] { Run(*s); }).detach();
            s->running = true;
        } catch (...) {
            // No thread: blocks are faulted in by their owners, as without the queue.
        }
        g_state.store(s, std::memory_order_release);
        (void)::pthread_atfork(BeforeFork, AfterForkInParent, AfterForkInChild);
        return s;
    }();
    return state;
}

} // namespace

namespace PrefaultQueue {

void Queue(void* block, std::size_t bytes, Turn turn) noexcept
{
    // Whole pages within the block only.
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto from = (reinterpret_cast<std::uintptr_t>(block) + page - 1) / page * page;
    const auto to = (reinterpret_cast<std::uintptr_t>(block) + bytes) / page * page;
    if (block == nullptr || to <= from)
        return;
    State* s = Start();
    if (s == nullptr)
        return;
    std::lock_guard lock(s->mutex);
    // A place stays free for the block under way, which goes back in line.
    if (!s->running || s->count + (s->active != nullptr ? 1 : 0) >= s->ring.size())
        return;
    const Entry entry{reinterpret_cast<std::uint8_t*>(from), to - from, 0, turn == Turn::First ? to - from : 0};
    if (turn == Turn::First) {
        s->head = (s->head + s->ring.size() - 1) % s->ring.size();
        s->ring[s->head] = entry;
    } else {
        s->ring[(s->head + s->count) % s->ring.size()] = entry;
    }
    ++s->count;
    s->busy.fetch_add(1, std::memory_order_acq_rel);
    s->wake.notify_one();
}

void Forget(void* block) noexcept
{
    State* s = g_state.load(std::memory_order_acquire);
    if (s == nullptr || block == nullptr || s->busy.load(std::memory_order_acquire) == 0)
        return;
    // A queued block starts on a page; a small block of the heap does not.
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    if (reinterpret_cast<std::uintptr_t>(block) % page != 0)
        return;
    const auto* start = static_cast<const std::uint8_t*>(block);
    std::unique_lock lock(s->mutex);
    for (std::size_t i = 0; i < s->count; ++i) {
        Entry& entry = s->ring[(s->head + i) % s->ring.size()];
        if (entry.block == start) {
            entry.block = nullptr;
            Finished(*s);
        }
    }
    // The thread writes into the block: it must be left before the block
    // is given back (the block may be unmapped the moment this returns).
    if (s->active == start) {
        s->forgotten = true;
        s->left.wait(lock, [s, start] { return s->active != start; });
    }
}

void WaitIdle() noexcept
{
    State* s = g_state.load(std::memory_order_acquire);
    if (s == nullptr)
        return;
    std::unique_lock lock(s->mutex);
    s->idle.wait(lock, [s] { return s->busy.load(std::memory_order_acquire) == 0; });
}

bool IsFaultedIn(const void* at, std::size_t bytes) noexcept
{
    State* s = g_state.load(std::memory_order_acquire);
    if (s == nullptr || bytes == 0 || s->busy.load(std::memory_order_acquire) == 0)
        return true;
    const auto from = reinterpret_cast<std::uintptr_t>(at);
    const std::uintptr_t to = from + bytes;
    // The part of a block not faulted in yet: from where the thread has
    // got to (a piece under way counts as not yet) to its end. A block that
    // waits is marked as awaited up to the end of the bytes asked for.
    auto waits = [from, to](Entry& entry) {
        if (entry.block == nullptr || entry.done >= entry.bytes)
            return false;
        const auto start = reinterpret_cast<std::uintptr_t>(entry.block) + entry.done;
        const auto end = reinterpret_cast<std::uintptr_t>(entry.block) + entry.bytes;
        if (!(from < end && start < to))
            return false;
        const std::size_t until = std::min(to, end) - reinterpret_cast<std::uintptr_t>(entry.block);
        entry.awaited = std::max(entry.awaited, until);
        return true;
    };
    std::lock_guard lock(s->mutex);
    bool ready = !(s->active != nullptr && !s->forgotten && waits(s->activeEntry));
    // The blocks waited for go first, in the order asked, ahead of those
    // faulted in side by side.
    std::size_t first = 0;
    for (std::size_t i = 0; i < s->count; ++i) {
        Entry& entry = s->ring[(s->head + i) % s->ring.size()];
        if (!waits(entry))
            continue;
        ready = false;
        const Entry awaited = entry;
        for (std::size_t k = i; k > first; --k)
            s->ring[(s->head + k) % s->ring.size()] = s->ring[(s->head + k - 1) % s->ring.size()];
        s->ring[(s->head + first) % s->ring.size()] = awaited;
        ++first;
    }
    return ready;
}

std::size_t GetFaultedBytes() noexcept
{
    State* s = g_state.load(std::memory_order_acquire);
    return s == nullptr ? 0 : s->faulted.load(std::memory_order_relaxed);
}

} // namespace PrefaultQueue
