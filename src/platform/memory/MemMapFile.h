#pragma once

#include "platform/files/RegularFile.h"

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
        Random,     // only the pages touched are read, none around them (for
                    // large files of which a reader takes small parts)
    };

    // Opens an existing regular file (UTF-8 path) for reading and maps all
    // of it. Fails for a missing or unreadable file, for a directory, for
    // anything else that is no regular file (a named pipe is refused without
    // waiting for a writer), for an empty file (which cannot be mapped) and
    // for a file larger than maxSize (EFBIG); the object is then empty again
    // and GetLastErrno tells the reason of the failing step.
    bool Open(const std::string& path, Access access = Access::OnDemand, std::uint64_t maxSize = AnyFileSize);

    // Maps only the window [offset, offset + length) of the file. The mapping
    // starts at the page below offset, but GetData points at offset itself and
    // GetSize is length. A window that is empty or does not lie wholly inside
    // the file is refused with EINVAL (touching a page past the end of a file
    // would kill the process), besides the failures of the whole-file form.
    bool Open(const std::string& path, std::uint64_t offset, std::uint64_t length, Access access = Access::OnDemand);

    // For a reader that goes through the view from start to end: tells it
    // has come to position (inside the view). The next few MiB are read in
    // at once, so the reader takes no page fault each 4 KiB, and what lies
    // more than a few MiB behind is let go, so a large file never sits in
    // this process's memory as a whole. Reading a let-go part again still
    // works (it is read in anew). Positions outside the view, and any going
    // back, are ignored. In a view of 16 MiB or more the next windows of
    // 2 MiB are copied from the file into a few pages of this object's own,
    // which are moved into the view and back out when let go: the same
    // pages serve the whole file, where each page of the file's cache
    // touched through the mapping costs the system a first-touch fault. The
    // reading thread calls this; other threads do not read the part behind
    // the position while it does (it is read in anew in the meantime).
    void SetReadPosition(const char* position);

    // The view for a user that keeps the pointer until it closes the file;
    // null (with GetLastErrno EBADF) when nothing is mapped. No lock is taken:
    // the view is read-only, so readers on any thread need none.
    const char* Lock();

    // Copies the bytes [pos, pos + length) of the view (pos counted from
    // GetData) with a read of the file, leaving the mapping untouched: a
    // reader that takes only a few header bytes of a large view maps no page
    // of it, while a touch of the view may map all the cached pages around
    // the one touched. False when nothing is open, the range leaves the view
    // or the read fails.
    bool Read(std::size_t pos, void* out, std::size_t length) const;

    // Unmaps and closes; safe on an empty object and more than once.
    void Close();

    // Whether the file was shortened by someone else while mapped and a read
    // went past its new end. Such a read does not end the process: it finds
    // zeros where the lost bytes were, so what was read cannot be trusted.
    bool WasCut() const;

    bool IsOpen() const { return view_ != nullptr; }
    const char* GetData() const { return view_ ? static_cast<const char*>(view_) + skip_ : nullptr; }
    std::size_t GetSize() const { return size_; }
    // Size of the whole file at opening; 0 when nothing is open.
    std::uint64_t GetFileSize() const { return fileSize_; }
    // errno of the step that made the last Open fail; 0 after a success.
    int GetLastErrno() const { return lastErrno_; }

private:
    int fd_ = -1;
    void* view_ = nullptr;      // start of the mapping (page-aligned)
    std::size_t mapped_ = 0;    // bytes mapped from view_
    std::size_t skip_ = 0;      // bytes from view_ to the window
    std::uint64_t offset_ = 0;  // file offset of the window
    std::size_t size_ = 0;      // bytes of the window
    std::uint64_t fileSize_ = 0;
    int lastErrno_ = 0;
    std::size_t readIn_ = 0;    // bytes from view_ read in by SetReadPosition
    std::size_t letGo_ = 0;     // bytes from view_ let go by SetReadPosition
    int guard_ = -1;            // ticket of the bus-error guard of the mapping

    // The windows copied in (see SetReadPosition). Window w of the view,
    // bytes [w * CopyWindow, (w + 1) * CopyWindow) from view_, is served by
    // slot w % CopySlots while it is copied in.
    static constexpr std::size_t CopyWindow = std::size_t(2) << 20;
    static constexpr std::size_t CopySlots = 3;
    static constexpr std::size_t NoWindow = SIZE_MAX;
    bool ReadInCopies(std::size_t at);
    bool CopyIn(std::size_t window);
    bool PutBack(std::size_t slot);
    void StopCopies();

    bool copies_ = false;            // windows are copied in (else the cache's pages are mapped)
    char* slots_ = nullptr;          // CopySlots windows of pages of our own, where they rest
    std::size_t slotWindow_[CopySlots] = {NoWindow, NoWindow, NoWindow}; // the window each serves
    std::size_t nextWindow_ = 0;     // windows below were asked for
    bool lost_ = false;              // a window could not be put back: its bytes are gone
};
