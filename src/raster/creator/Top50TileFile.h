#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

// Writes all bytes at the file position; false on any failure.
bool WriteAllBytes(int fd, const void* data, std::size_t length);
// Writes all bytes at the offset; false on any failure.
bool WriteAllBytesAt(int fd, const void* data, std::size_t length, off_t offset);

// A tile file written under a temporary name beside its target and renamed
// over it only by Replace, so that a map that fails or is stopped leaves an
// older tile file as it was. Without Replace the temporary file is removed.
class TempTileFile {
public:
    // target: UTF-8 path of the tile file to be replaced.
    explicit TempTileFile(const std::string& target);
    TempTileFile(const TempTileFile&) = delete;
    TempTileFile& operator=(const TempTileFile&) = delete;
    ~TempTileFile();

    // The open file, or -1 when it could not be created.
    int Fd() const { return fd_; }
    // Syncs, closes and renames the file over the target.
    bool Replace();

private:
    std::string target_;
    std::string path_;
    int fd_ = -1;
};
