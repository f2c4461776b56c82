#pragma once

#include <cstddef>

// The heap of the program's window thread on huge pages. Blocks from 128 KB
// to 32 MB (a long list's row header, the window's pictures) come from the
// heap, not from mappings of their own, and the heap's first room lies on
// huge pages. A mapping of its own is fresh memory at every allocation,
// faulted in page by page: a million-row list's 8 MB header took 1,964
// faults, which a virtual machine makes dear (13 us each on a quiet one,
// more beside a compile). On huge pages that room takes one fault per 2 MB,
// and a block given back stays in the heap, faulted in, for the next; up to
// 64 MB of free heap is kept so. Called once, first thing in main, by the
// program only: it sets the allocator's thresholds for the process.
namespace HugePageHeap {

// Sets the thresholds and lays the room on huge pages; false (nothing done,
// or the thresholds only) where the allocator or the system does not take it.
bool Prepare() noexcept;

// Faults in the first bytes of the heap's free top, where its next large
// blocks come from, as far as that top reaches, and changes nothing that any
// of it holds. A thread that has just made a long list for the window thread
// calls it, so that the fresh pages of the window thread's next large blocks
// (the list's rows and their header) are cleared on this thread rather than
// on the window's. Does nothing on the program's first thread (that is the
// window thread itself) and where the allocator or the system cannot tell
// or fault in its top. Returns the bytes faulted in.
std::size_t WarmTop(std::size_t bytes) noexcept;

} // namespace HugePageHeap
