// Reads a GPX file with the GPX filter and writes it back with the same filter.
//
//   gpx_roundtrip IN OUT
//
// Prints nothing on success; on failure prints the filter's error text and
// exits with a non-zero code.
#include "filters/gpx/FilterGPX.h"
#include "geo/model/ProjectContent.h"
#include "geo/base/TextConvert.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t HugePage = std::size_t(2) << 20;

std::size_t RoundUp(std::size_t size)
{
    return (size + HugePage - 1) / HugePage * HugePage;
}

// A large track is many small blocks (one per point) besides the copy of
// the file, so filling the heap costs a page fault every 4 KiB, and fresh
// memory is what costs most on a virtual machine. Grows the heap in one step
// to what reading a file of that size needs (the copy of the file and about
// 0.6 bytes of points per byte) and backs it with transparent huge pages:
// one page fault per 2 MiB. Changes nothing but how the memory is backed;
// when anything here fails, the heap stays as it was.
void PrepareHeap(std::size_t inputSize)
{
    if (inputSize > (std::size_t(1) << 29))
        return;
    const std::size_t reserve = RoundUp(inputSize) + RoundUp(inputSize * 3 / 5) + 2 * HugePage;
    // Keep big blocks (the copy of the file, the lists of points) in the
    // heap too, and keep the reserve when blocks are freed.
    if (mallopt(M_MMAP_THRESHOLD, 32 << 20) != 1 || mallopt(M_TOP_PAD, static_cast<int>(reserve)) != 1)
        return;
    // A block bigger than the free top of the heap makes it grow now, by the
    // block and the reserve, in one step.
    const std::size_t block = mallinfo2().keepcost + 4096;
    void* grow = std::malloc(block);
    if (!grow)
        return;
    const auto first = reinterpret_cast<std::uintptr_t>(grow);
    std::free(grow);
    // Only when the block lies in the grown heap, below its new end.
    const auto top = reinterpret_cast<std::uintptr_t>(sbrk(0));
    const std::uintptr_t begin = (first + HugePage - 1) & ~(HugePage - 1);
    if (top == static_cast<std::uintptr_t>(-1) || top <= begin + HugePage || top - first > block + reserve + HugePage)
        return;
    (void)madvise(reinterpret_cast<void*>(begin), (top - begin) / HugePage * HugePage, MADV_HUGEPAGE);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: gpx_roundtrip IN OUT\n", stderr);
        return 2;
    }
    struct stat input {};
    if (::stat(argv[1], &input) == 0 && input.st_size > 0)
        PrepareHeap(static_cast<std::size_t>(input.st_size));

    const std::wstring in = Utf8ToWide(argv[1]);
    const std::wstring out = Utf8ToWide(argv[2]);
    FilterGPX filter(nullptr);
    ProjectContent content;
    const bool ok = filter.Import(in.c_str(), &content) && filter.Export(out.c_str(), &content);
    if (!ok) {
        std::fprintf(stderr, "%s\n", WideToUtf8(FilterError::GetText(filter.GetLastError())).c_str());
        return 1;
    }
    return 0;
}
