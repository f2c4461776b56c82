#pragma once

#include <cstdint>
#include <string>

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
