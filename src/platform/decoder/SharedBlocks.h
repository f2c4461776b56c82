#pragma once

#include <cstddef>
#include <cstdint>

// Large blocks of the decoder's heap placed in the memory file that the
// starting program maps: a picture the library decodes into such a block is
// handed over where it lies, without a copy of its many megabytes. The
// decoder's own malloc and free (SharedBlocks.cpp) take blocks of Threshold
// bytes or more from the file once Use was called, where they fit, and
// everything else from the C library. The file's size is the program's:
// sized for the rows it approved and sealed against growing, it takes the
// blocks within it, the first free stretch each, and a freed block's pages
// go back. Under a sanitizer, whose runtime owns malloc, no block is ever
// placed there and the pixels are copied into the file instead.
namespace shared_blocks {

inline constexpr std::size_t Threshold = std::size_t{8} << 20;

// Whether this build places blocks in the file at all.
bool Available();

// From now on, large blocks lie in the memory file fd, within its size:
// those of smallest bytes or more, the size of the rows it may take. A
// library's other large buffers (a progressive JPEG's coefficients, which
// it takes before the picture's rows) would otherwise fill the file first
// and leave the rows to be copied there.
void Use(int fd, std::uint64_t smallest = 0);

// The offset in the memory file of the byte at p, when p lies in a block
// there; false otherwise.
bool Find(const void* p, std::uint64_t& offset);

// Where rows of so many bytes that lie in no block of the file are copied:
// the first free stretch of the file that holds them. The last call before
// the process ends: where no stretch is free, every block is given back
// (what they held is no longer read) and the rows go to the start. False
// when the file cannot hold them at all.
bool PlaceCopy(std::uint64_t bytes, std::uint64_t& offset);

} // namespace shared_blocks
