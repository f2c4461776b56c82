#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Files that come from outside are read without letting the file decide how
// long the program waits or how much it keeps: only a regular file is read
// (a pipe would block, a device may never end), and only up to a size the
// caller's format can sensibly have.

// No bound on the size of a file.
inline constexpr std::uint64_t AnyFileSize = UINT64_MAX;

// Opens an existing regular file (UTF-8 path, links followed) for reading.
// Anything else is refused before a byte is read, and without waiting: a
// named pipe without a writer, a device such as /dev/zero or a socket. A
// file larger than maxSize is refused too. Returns the descriptor (close-on-
// exec, blocking reads) and sets size; -1 on failure with error set: the
// errno of open or fstat, EISDIR for a folder, EINVAL for anything else that
// is no regular file, EFBIG for a file larger than maxSize.
int OpenRegularFile(const std::string& path, std::uint64_t maxSize, std::uint64_t& size, int& error);

// Reads up to length bytes at the offset of an open file, again and again
// after short reads and interruptions, until the length, the end of the file
// or an error. Answers how many bytes were read.
std::size_t ReadFileAt(int fd, std::uint64_t offset, void* out, std::size_t length);

// Reads exactly length bytes at the offset; false on an error or when the
// file ends first.
bool ReadFileExactlyAt(int fd, std::uint64_t offset, void* out, std::size_t length);

enum class RegularFileRead {
    Ok,
    Missing,    // no file at the path (or a folder on the way is missing)
    NotRegular, // a folder, pipe, socket or device (links followed)
    TooLarge,   // more bytes than the limit
    Failed,     // any other error (errno kept)
};

// What an error of OpenRegularFile means.
RegularFileRead RegularFileOpenResult(int error);

// The bytes of the file at the path (UTF-8). bytes is emptied unless Ok.
RegularFileRead ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes);
