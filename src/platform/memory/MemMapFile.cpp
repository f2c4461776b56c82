#include "platform/memory/MemMapFile.h"

#include "platform/files/RegularFile.h"
#include "platform/memory/AnonymousPages.h"
#include "platform/memory/MappedFileGuard.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr std::size_t HugePage = std::size_t(2) << 20;

// The views of at least this many bytes start on a whole huge page and
// read through SetReadPosition by copies.
constexpr std::size_t CopyMinimum = std::size_t(16) << 20;

std::size_t PageSize()
{
    const long page = ::sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<std::size_t>(page) : 4096;
}

// Maps length bytes of the file from start (a multiple of the page size)
// read-only, as mmap does; a long view is placed on a whole huge page.
void* MapView(int fd, std::size_t length, off_t start, int flags)
{
    if (length < CopyMinimum || length > SIZE_MAX - 2 * HugePage)
        return ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | flags, fd, start);
    // A place one huge page longer, taken for the view alone; the ends go back.
    void* place = ::mmap(nullptr, length + HugePage, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (place == MAP_FAILED)
        return ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | flags, fd, start);
    const auto begin = reinterpret_cast<std::uintptr_t>(place);
    const std::uintptr_t aligned = (begin + HugePage - 1) & ~(HugePage - 1);
    void* view = ::mmap(reinterpret_cast<void*>(aligned), length, PROT_READ, MAP_PRIVATE | MAP_FIXED | flags, fd,
                        start);
    if (view == MAP_FAILED) {
        const int error = errno;
        ::munmap(place, length + HugePage);
        errno = error;
        return MAP_FAILED;
    }
    const std::size_t page = PageSize();
    const std::uintptr_t end = aligned + (length + page - 1) / page * page;
    if (aligned > begin)
        ::munmap(place, aligned - begin);
    if (begin + length + HugePage > end)
        ::munmap(reinterpret_cast<void*>(end), begin + length + HugePage - end);
    return view;
}

} // namespace

CMemMapFile::~CMemMapFile()
{
    Close();
}

bool CMemMapFile::Open(const std::string& path, Access access, std::uint64_t maxSize)
{
    Close();
    lastErrno_ = 0;
    auto fail = [this](int error) {
        Close();
        lastErrno_ = error;
        return false;
    };

    std::uint64_t size = 0;
    int error = 0;
    fd_ = OpenRegularFile(path, maxSize, size, error);
    if (fd_ < 0)
        return fail(error);
    if (size == 0)
        return fail(EINVAL); // nothing to map
    if constexpr (sizeof(std::size_t) < sizeof(std::uint64_t)) {
        if (size > SIZE_MAX)
            return fail(EFBIG);
    }
    const int populate = access == Access::WholeFile ? MAP_POPULATE : 0;
    void* view = MapView(fd_, static_cast<std::size_t>(size), 0, populate);
    if (view == MAP_FAILED)
        return fail(errno);
    view_ = view;
    guard_ = MappedFileGuard::Watch(view_, static_cast<std::size_t>(size));
    if (access == Access::Random)
        ::madvise(view_, static_cast<std::size_t>(size), MADV_RANDOM);
    mapped_ = size_ = static_cast<std::size_t>(size);
    fileSize_ = size;
    copies_ = reinterpret_cast<std::uintptr_t>(view_) % HugePage == 0 && mapped_ >= CopyMinimum;
    return true;
}

bool CMemMapFile::Open(const std::string& path, std::uint64_t offset, std::uint64_t length, Access access)
{
    Close();
    lastErrno_ = 0;
    auto fail = [this](int error) {
        Close();
        lastErrno_ = error;
        return false;
    };

    std::uint64_t size = 0;
    int error = 0;
    fd_ = OpenRegularFile(path, AnyFileSize, size, error);
    if (fd_ < 0)
        return fail(error);
    if (length == 0 || offset > size || length > size - offset)
        return fail(EINVAL);
    const std::uint64_t granularity = PageSize();
    const std::uint64_t start = offset - offset % granularity;
    const std::uint64_t mapped = offset - start + length;
    if (mapped > SIZE_MAX || start > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
        return fail(EFBIG);
    const int populate = access == Access::WholeFile ? MAP_POPULATE : 0;
    void* view = MapView(fd_, static_cast<std::size_t>(mapped), static_cast<off_t>(start), populate);
    if (view == MAP_FAILED)
        return fail(errno);
    view_ = view;
    guard_ = MappedFileGuard::Watch(view_, static_cast<std::size_t>(mapped));
    if (access == Access::Random)
        ::madvise(view_, static_cast<std::size_t>(mapped), MADV_RANDOM);
    mapped_ = static_cast<std::size_t>(mapped);
    skip_ = static_cast<std::size_t>(offset - start);
    offset_ = offset;
    size_ = static_cast<std::size_t>(length);
    fileSize_ = size;
    copies_ = reinterpret_cast<std::uintptr_t>(view_) % HugePage == 0 && mapped_ >= CopyMinimum;
    return true;
}

void CMemMapFile::SetReadPosition(const char* position)
{
    // Steps of whole huge pages: few system calls, and aligned ranges.
    static constexpr std::size_t Step = std::size_t(4) << 20;
    const char* data = GetData();
    if (!data || position < data || position > data + size_)
        return;
    char* view = static_cast<char*>(view_);
    const std::size_t at = static_cast<std::size_t>(position - view);
    if (copies_ && ReadInCopies(at))
        return;
    if (at + Step > readIn_ && readIn_ < mapped_) {
        const std::size_t from = std::max(readIn_, at - at % Step);
        const std::size_t to = std::min(mapped_, (at / Step + 2) * Step);
        // Only a hint: a failure leaves the pages to be read in when touched.
        if (::madvise(view + from, to - from, MADV_POPULATE_READ) != 0)
            (void)::madvise(view + from, to - from, MADV_WILLNEED);
        readIn_ = to;
    }
    if (at >= letGo_ + 2 * Step) {
        const std::size_t to = (at / Step - 1) * Step;
        (void)::madvise(view + letGo_, to - letGo_, MADV_DONTNEED);
        letGo_ = to;
    }
}

bool CMemMapFile::ReadInCopies(std::size_t at)
{
    const std::size_t window = at / CopyWindow;
    // The windows more than one behind go back to their slots.
    for (std::size_t slot = 0; slot < CopySlots; ++slot) {
        if (slotWindow_[slot] != NoWindow && slotWindow_[slot] + 1 < window && !PutBack(slot)) {
            StopCopies();
            return false;
        }
    }
    // This window and the next are copied in, once. The window with the last
    // byte stays on the file even when the file ends with a whole window: a
    // copy of it would hide a cut made after it was copied.
    const std::size_t whole = (mapped_ - 1) / CopyWindow;
    for (std::size_t w = std::max(nextWindow_, window); w < window + 2; ++w) {
        if (w >= whole) {
            // The last part of a window: the cache's pages, read in at once.
            if (w == whole && mapped_ > w * CopyWindow) {
                char* from = static_cast<char*>(view_) + w * CopyWindow;
                if (::madvise(from, mapped_ - w * CopyWindow, MADV_POPULATE_READ) != 0)
                    (void)::madvise(from, mapped_ - w * CopyWindow, MADV_WILLNEED);
            }
            break;
        }
        if (!CopyIn(w)) {
            StopCopies();
            return false;
        }
    }
    nextWindow_ = std::max(nextWindow_, window + 2);
    return true;
}

// Copies window w of the view into its slot's pages and moves them into the
// view, in place of the file's. A window the file no longer holds whole
// (shortened meanwhile) keeps the mapping of the file. False when the pages
// cannot be moved (a system without MREMAP_DONTUNMAP).
bool CMemMapFile::CopyIn(std::size_t w)
{
    const std::size_t slot = w % CopySlots;
    if (slotWindow_[slot] != NoWindow && !PutBack(slot))
        return false;
    if (!slots_) {
        slots_ = static_cast<char*>(MapHugePageAligned(CopySlots * CopyWindow));
        if (!slots_)
            return false;
    }
    char* pages = slots_ + slot * CopyWindow;
    if (!ReadFileExactlyAt(fd_, offset_ - skip_ + w * CopyWindow, pages, CopyWindow))
        return true;
    // The slot keeps its place, empty, until the pages come back.
    char* place = static_cast<char*>(view_) + w * CopyWindow;
    if (::mremap(pages, CopyWindow, CopyWindow, MREMAP_MAYMOVE | MREMAP_FIXED | MREMAP_DONTUNMAP, place) ==
        MAP_FAILED)
        return false;
    slotWindow_[slot] = w;
    return true;
}

// Moves the pages of the slot's window back to the slot and maps the file
// there again. False when they cannot be moved; the window then keeps them.
bool CMemMapFile::PutBack(std::size_t slot)
{
    const std::size_t w = slotWindow_[slot];
    char* place = static_cast<char*>(view_) + w * CopyWindow;
    char* pages = slots_ + slot * CopyWindow;
    if (::mremap(place, CopyWindow, CopyWindow, MREMAP_MAYMOVE | MREMAP_FIXED | MREMAP_DONTUNMAP, pages) ==
        MAP_FAILED)
        return false;
    slotWindow_[slot] = NoWindow;
    // The window's place is left empty: the file goes over it.
    if (::mmap(place, CopyWindow, PROT_READ, MAP_PRIVATE | MAP_FIXED, fd_,
               static_cast<off_t>(offset_ - skip_ + w * CopyWindow)) != MAP_FAILED)
        return true;
    // Without the file there, the pages go back where they served.
    if (::mremap(pages, CopyWindow, CopyWindow, MREMAP_MAYMOVE | MREMAP_FIXED | MREMAP_DONTUNMAP, place) ==
        MAP_FAILED)
        lost_ = true;  // it reads as zeros: the reader is told the file was cut
    return true;
}

// Reads on with the cache's pages. Windows that cannot go back stay in the
// view with their bytes, and then nothing is let go any more.
void CMemMapFile::StopCopies()
{
    copies_ = false;
    bool allBack = true;
    for (std::size_t slot = 0; slot < CopySlots; ++slot) {
        if (slotWindow_[slot] != NoWindow && !PutBack(slot))
            allBack = false;
    }
    readIn_ = std::min(mapped_, nextWindow_ * CopyWindow);
    if (!allBack)
        letGo_ = mapped_;
}

const char* CMemMapFile::Lock()
{
    if (!view_) {
        lastErrno_ = EBADF;
        return nullptr;
    }
    return GetData();
}

bool CMemMapFile::Read(std::size_t pos, void* out, std::size_t length) const
{
    if (!view_ || pos > size_ || length > size_ - pos)
        return false;
    return ReadFileExactlyAt(fd_, offset_ + pos, out, length);
}

bool CMemMapFile::WasCut() const
{
    return lost_ || MappedFileGuard::WasCut(guard_);
}

void CMemMapFile::Close()
{
    readIn_ = letGo_ = 0;
    MappedFileGuard::Unwatch(guard_);
    guard_ = -1;
    if (view_) {
        ::munmap(view_, mapped_);  // with the windows copied in
        view_ = nullptr;
    }
    if (slots_) {
        ::munmap(slots_, CopySlots * CopyWindow);
        slots_ = nullptr;
    }
    for (std::size_t& window : slotWindow_)
        window = NoWindow;
    nextWindow_ = 0;
    copies_ = false;
    lost_ = false;
    mapped_ = skip_ = size_ = 0;
    offset_ = fileSize_ = 0;
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}
