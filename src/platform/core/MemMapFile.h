#pragma once

#include "platform/core/RegularFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

// A whole file mapped read-only into memory. The mapping is private to this
// object; the bytes stay valid and unchanged (as far as this process is
// concerned) until Close or destruction, and may be read from any thread
// while the owner keeps the file open.
class CMemMapFile {
public:
    CMemMapFile() = default;
    CMemMapFile(const CMemMapFile&) = delete;
    CMemMapFile& operator=(const CMemMapFile&) = delete;
    virtual ~CMemMapFile();

    // How the caller will read the bytes.
    enum class Access {
        OnDemand,   // pages are read when first touched
        WholeFile,  // all pages are read in up front (for readers of every byte)
    };

    // Opens an existing regular file (UTF-8 path) for reading and maps all
    // of it. Fails for a missing or unreadable file, for a directory, for
    // anything else that is no regular file (a named pipe is refused without
    // waiting for a writer), for an empty file (which cannot be mapped) and
    // for a file larger than maxSize (EFBIG); the object is then empty again
    // and GetLastErrno tells the reason of the failing step.
    bool Open(const std::string& path, Access access = Access::OnDemand, std::uint64_t maxSize = AnyFileSize);

    // Unmaps and closes; safe on an empty object and more than once.
    void Close();

    bool IsOpen() const { return view_ != nullptr; }
    const char* GetData() const { return static_cast<const char*>(view_); }
    std::size_t GetSize() const { return size_; }
    // errno of the step that made the last Open fail; 0 after a success.
    int GetLastErrno() const { return lastErrno_; }

private:
    int fd_ = -1;
    void* view_ = nullptr;
    std::size_t size_ = 0;
    int lastErrno_ = 0;
};
