#pragma once

#include <cstddef>
#include <utility>

// Faults in fresh blocks on a thread of its own. The first write to a fresh
// page costs a fault and the clearing of the page in the writing thread; on
// a virtual machine that fault is slow (some 7 ms a megabyte), and a long
// track's columns, copies and pixels are fresh blocks of 8 to 32 MB made on
// the window's thread. A queued block is faulted in writable, 2 MB at a
// time from its start, a piece of each waiting block in turn, while its
// owner begins to fill it: the pages the owner reaches are already there,
// and where it overtakes the thread it faults them in itself as before.
// Faulting in never changes what a block holds, so neither the order nor
// the overlap matters for its contents. A queued block must be writable
// and stay mapped until it is forgotten.
//
// Nothing here allocates: the operator new of the program queues its large
// blocks and its operator delete forgets them.
namespace PrefaultQueue {

// The blocks that wait at most; a block queued while all places are taken
// is not faulted in ahead.
inline constexpr std::size_t Capacity = 64;

// How a queued block waits its turn.
enum class Turn {
    SideBySide, // a piece of it in turn with the other blocks
    First,      // before the others, as a block an owner waits for (see IsFaultedIn)
};

// Queues the block (bytes from block, which starts on a page) to be faulted
// in. Starts the thread on the first call.
void Queue(void* block, std::size_t bytes, Turn turn = Turn::SideBySide) noexcept;

// The block is about to be given back: it leaves the queue, and when the
// thread is faulting it in, waits until the thread has left it after the
// piece under way (one huge page). Cheap when nothing waits.
void Forget(void* block) noexcept;

// Whether every page of the bytes from at is faulted in as far as the
// queue knows: false while a page of them lies in a queued block beyond
// where the thread has got to. Bytes that were never queued, or whose
// block was forgotten or refused, count as faulted in. An owner that fills
// a block step by step can wait for its next step's room, rather than
// fault it in itself: asking is taken as waiting, and the blocks that hold
// the bytes asked for are faulted in next, up to the end of those bytes,
// before the thread goes on with the others side by side. Cheap when
// nothing waits.
bool IsFaultedIn(const void* at, std::size_t bytes) noexcept;

// The room a step writes into a list made with reserve (a std::vector): the
// rows from from to to, of perRow values each, as far as the list's
// capacity reaches; no bytes beyond it.
template <typename List>
std::pair<const void*, std::size_t> StepRoom(const List& list, std::size_t from, std::size_t to,
                                             std::size_t perRow) noexcept
{
    const std::size_t capacity = list.capacity();
    const std::size_t first = from * perRow < capacity ? from * perRow : capacity;
    const std::size_t end = to * perRow < capacity ? to * perRow : capacity;
    return {list.data() + first, end > first ? (end - first) * sizeof(typename List::value_type) : 0};
}

// How an owner filling a block a step per turn of its event loop waits for
// a step's room: asks again so many milliseconds later, at most so many
// times in a row, then fills it (and faults it in) itself.
inline constexpr int StepWaitMs = 4;
inline constexpr int StepWaits = 25;

// Waits until no block waits or is being faulted in (for tests).
void WaitIdle() noexcept;

// Bytes faulted in so far (for tests).
std::size_t GetFaultedBytes() noexcept;

} // namespace PrefaultQueue
