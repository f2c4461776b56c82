#include "platform/decoder/SharedBlocks.h"

#include "platform/core/SanitizerBuild.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace {

struct Block {
    void* start = nullptr;
    std::uint64_t offset = 0;
    std::size_t length = 0;
};

constexpr std::size_t MaxBlocks = 64;

std::mutex s_mutex;
int s_fd = -1;
std::uint64_t s_size = 0;     // the memory file's, which it keeps
std::uint64_t s_smallest = 0; // the smallest block placed there
Block s_blocks[MaxBlocks];

std::uint64_t PageUp(std::uint64_t bytes)
{
    const std::uint64_t page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

// The first stretch of the file, between the blocks in it, that holds
// length bytes; false when none does.
bool FirstFree(std::uint64_t length, std::uint64_t& offset)
{
    Block* sorted[MaxBlocks];
    std::size_t count = 0;
    for (Block& block : s_blocks)
        if (block.start != nullptr)
            sorted[count++] = &block;
    std::sort(sorted, sorted + count, [](const Block* a, const Block* b) { return a->offset < b->offset; });
    std::uint64_t at = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (sorted[i]->offset >= at && sorted[i]->offset - at >= length) {
            offset = at;
            return true;
        }
        at = std::max(at, sorted[i]->offset + sorted[i]->length);
    }
    if (at > s_size || s_size - at < length)
        return false;
    offset = at;
    return true;
}

// Gives a block's pages back and forgets it.
void Release(Block& block)
{
    ::munmap(block.start, block.length);
    ::fallocate(s_fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(block.offset),
                static_cast<off_t>(block.length));
    block = {};
}

} // namespace

namespace shared_blocks {

bool Available()
{
    // A sanitizer's runtime brings its own malloc.
    return KV_SANITIZER_OWNS_MALLOC == 0;
}

void Use(int fd, std::uint64_t smallest)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    struct stat info {};
    s_fd = fd;
    s_smallest = smallest;
    s_size = fd >= 0 && ::fstat(fd, &info) == 0 && info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

bool Find(const void* p, std::uint64_t& offset)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    const auto* byte = static_cast<const char*>(p);
    for (const Block& block : s_blocks) {
        const auto* start = static_cast<const char*>(block.start);
        if (start != nullptr && byte >= start && byte < start + block.length) {
            offset = block.offset + static_cast<std::uint64_t>(byte - start);
            return true;
        }
    }
    return false;
}

bool PlaceCopy(std::uint64_t bytes, std::uint64_t& offset)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    if (s_fd < 0 || bytes > s_size)
        return false;
    if (FirstFree(bytes, offset))
        return true;
    for (Block& block : s_blocks)
        if (block.start != nullptr)
            Release(block);
    offset = 0;
    return true;
}

// A block of the file for at least the bytes; null when there is no file
// or no room (the caller takes the C library's heap then).
void* Take(std::size_t bytes)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    if (s_fd < 0 || !Available() || bytes < s_smallest)
        return nullptr;
    Block* free = nullptr;
    for (Block& block : s_blocks)
        if (block.start == nullptr) {
            free = &block;
            break;
        }
    const std::uint64_t length = PageUp(bytes);
    std::uint64_t offset = 0;
    if (free == nullptr || !FirstFree(length, offset))
        return nullptr;
    void* start = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, s_fd, static_cast<off_t>(offset));
    if (start == MAP_FAILED)
        return nullptr;
#ifdef MADV_POPULATE_WRITE
    // Its pages in one call rather than a fault each: a block this large is
    // a picture or a copy of one, written whole, and a fault is dear on a
    // virtual machine. Refused (an older kernel), they come by faults.
    (void)::madvise(start, static_cast<std::size_t>(length), MADV_POPULATE_WRITE);
#endif
    *free = {start, offset, static_cast<std::size_t>(length)};
    return start;
}

// Gives a block of the file back (its pages go), or with length only tells
// its length; false when p is no block of the file.
bool Give(void* p, std::size_t* length)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    for (Block& block : s_blocks) {
        if (block.start != p)
            continue;
        if (length != nullptr) {
            *length = block.length;
            return true;
        }
        Release(block);
        return true;
    }
    return false;
}

} // namespace shared_blocks

#if !KV_SANITIZER_OWNS_MALLOC

// The heap of the decoder: large blocks from the memory file, all else from
// the C library, whose own functions these are.
extern "C" {

void* __libc_malloc(std::size_t);
void __libc_free(void*);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);

void* malloc(std::size_t bytes)
{
    if (bytes >= shared_blocks::Threshold)
        if (void* block = shared_blocks::Take(bytes))
            return block;
    return __libc_malloc(bytes);
}

void free(void* p)
{
    if (p != nullptr && !shared_blocks::Give(p, nullptr))
        __libc_free(p);
}

void* calloc(std::size_t count, std::size_t size)
{
    if (size != 0 && count > SIZE_MAX / size) {
        errno = ENOMEM;
        return nullptr;
    }
    // A new block of the file reads as zeros.
    if (count * size >= shared_blocks::Threshold)
        if (void* block = shared_blocks::Take(count * size))
            return block;
    return __libc_calloc(count, size);
}

// The C library's own, for its blocks; the length of one of the file's.
std::size_t malloc_usable_size(void* p)
{
    std::size_t length = 0;
    if (p != nullptr && shared_blocks::Give(p, &length))
        return length;
    using Usable = std::size_t (*)(void*);
    static const auto library = reinterpret_cast<Usable>(::dlsym(RTLD_NEXT, "malloc_usable_size"));
    return library != nullptr && p != nullptr ? library(p) : 0;
}

void* realloc(void* p, std::size_t bytes)
{
    std::size_t length = 0;
    const bool shared = p != nullptr && shared_blocks::Give(p, &length);
    if (!shared && bytes < shared_blocks::Threshold)
        return __libc_realloc(p, bytes);
    if (p == nullptr)
        return malloc(bytes);
    if (bytes == 0) {
        free(p);
        return nullptr;
    }
    const std::size_t old = shared ? length : malloc_usable_size(p);
    void* moved = malloc(bytes);
    if (moved == nullptr)
        return nullptr;
    std::memcpy(moved, p, old < bytes ? old : bytes);
    free(p);
    return moved;
}

void* memalign(std::size_t alignment, std::size_t bytes)
{
    // Blocks of the file start on a page.
    if (bytes >= shared_blocks::Threshold && alignment <= static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)))
        if (void* block = shared_blocks::Take(bytes))
            return block;
    return __libc_memalign(alignment, bytes);
}

void* aligned_alloc(std::size_t alignment, std::size_t bytes)
{
    return memalign(alignment, bytes);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t bytes)
{
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* block = memalign(alignment, bytes);
    if (block == nullptr)
        return ENOMEM;
    *out = block;
    return 0;
}

} // extern "C"

#endif
