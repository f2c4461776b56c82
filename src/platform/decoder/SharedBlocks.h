#pragma once

#include <cstddef>
#include <cstdint>

// Large blocks of the decoder's heap placed in the memory file that the
// starting program maps: a picture the library decodes into such a block is
// handed over where it lies, without a copy of its many megabytes. The
// decoder's own malloc and free (SharedBlocks.cpp) take blocks of Threshold
// bytes or more from the file once Use was called, and everything else from
// the C library. Under a sanitizer, whose runtime owns malloc, no block is
// ever placed there and the pixels are copied into the file instead.
namespace shared_blocks {

inline constexpr std::size_t Threshold = std::size_t{8} << 20;

// Whether this build places blocks in the file at all.
bool Available();

// From now on, large blocks lie in the memory file fd.
void Use(int fd);

// The offset in the memory file of the byte at p, when p lies in a block
// there; false otherwise.
bool Find(const void* p, std::uint64_t& offset);

// The end of the used part of the memory file, rounded up to a page.
std::uint64_t End();

} // namespace shared_blocks
