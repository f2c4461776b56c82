#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A whole file read into memory, for readers that touch every byte. Pages
// touched for the first time are the expensive part of a large file: its
// bytes are copied into memory that asks for transparent huge pages (one
// page fault per 2 MiB instead of one per 4 KiB of a mapping of the file).
// A copy also cannot change or vanish while it is read.
class CWholeFile {
public:
    CWholeFile() = default;
    CWholeFile(const CWholeFile&) = delete;
    CWholeFile& operator=(const CWholeFile&) = delete;
    ~CWholeFile();

    // Reads an existing, non-empty regular file (UTF-8 path) of at most
    // maxSize bytes: every reader names the largest file its format can
    // sensibly have, so that no file makes it take all memory. Fails when
    // the file cannot be opened or read, is no regular file (a named pipe is
    // refused without waiting for a writer, a device such as /dev/zero
    // without reading from it), is empty or is larger than maxSize (EFBIG);
    // the object is then empty again and GetLastErrno tells the reason of
    // the failing step.
    bool Read(const std::string& path, std::uint64_t maxSize);

    // Frees the bytes; safe on an empty object and more than once.
    void Clear();

    const char* begin() const { return data_; }
    const char* end() const { return data_ + size_; }
    std::size_t size() const { return size_; }
    // errno of the step that made the last Read fail; 0 after a success.
    int GetLastErrno() const { return lastErrno_; }

private:
    bool ReadFrom(int fd, std::uint64_t size);

    char* data_ = nullptr;
    std::size_t size_ = 0;
    int lastErrno_ = 0;
};
