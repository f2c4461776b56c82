// Times what the faulting in of fresh blocks costs another thread's mmap and
// munmap: prefault_map_lock [MEGABYTES]. The queue faults in blocks of 32 MB
// (MEGABYTES in all, default 512, at most as many blocks as the queue
// holds) while this thread maps and unmaps 8 MB, as
// the window's thread does with a long track's copies, and then writes into
// its first page. Prints how many pairs were made while the queue worked and
// the median and longest of them; a pair that waits for the address
// space's map lock waits for a whole faulting call.

#include "BenchBlocks.h"
#include "platform/memory/PrefaultQueue.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <vector>

int main(int argc, char** argv)
{
    constexpr std::size_t Mb = std::size_t{1} << 20;
    constexpr std::size_t BlockBytes = 32 * Mb;
    const long asked = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 512;
    const std::size_t blocks = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(asked, 1L)) * Mb / BlockBytes, 1,
                                                      PrefaultQueue::Capacity);

    std::vector<AnonymousPages> pages = MakeBenchBlocks(blocks, BlockBytes);
    if (pages.empty()) {
        std::fprintf(stderr, "no memory for %zu blocks of %zu MB\n", blocks, BlockBytes / Mb);
        return 1;
    }
    std::vector<void*> queued;
    for (AnonymousPages& block : pages)
        queued.push_back(block.Data());
    const std::size_t before = PrefaultQueue::GetFaultedBytes();
    for (void* block : queued)
        PrefaultQueue::Queue(block, BlockBytes);

    using Clock = std::chrono::steady_clock;
    std::vector<double> pairs;
    const auto start = Clock::now();
    while (PrefaultQueue::GetFaultedBytes() - before < blocks * BlockBytes) {
        const auto t0 = Clock::now();
        void* other = ::mmap(nullptr, 8 * Mb, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (other == MAP_FAILED)
            break;
        static_cast<volatile char*>(other)[0] = 1;
        ::munmap(other, 8 * Mb);
        pairs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    const double all = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    PrefaultQueue::WaitIdle();
    for (void* block : queued)
        PrefaultQueue::Forget(block);
    pages.clear();
    if (pairs.empty()) {
        std::printf("the queue was done before the first pair\n");
        return 0;
    }
    std::vector<double> sorted = pairs;
    std::sort(sorted.begin(), sorted.end());
    double waited = 0;
    for (double p : pairs)
        waited += p;
    std::printf("%zu MB faulted in in %.0f ms; %zu mmap/munmap pairs meanwhile: median %.3f ms, longest %.3f ms, "
                "%.0f ms in all\n",
                blocks * BlockBytes / Mb, all, pairs.size(), sorted[sorted.size() / 2], sorted.back(), waited);
    return 0;
}
