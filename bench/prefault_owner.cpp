// Counts the page faults an owner takes itself while it fills queued blocks
// side by side, as the window's thread fills the columns of a long track's
// copy a step per turn of its event loop: prefault_owner [BLOCKS [PAUSE_US]].
// BLOCKS blocks of 32 MB (default 4) are queued, then written 256 KB of
// each per step with a pause of PAUSE_US microseconds (default 2000)
// between steps, the turn's other work. Prints the faults the owner took
// and the time its writes took.

#include "BenchBlocks.h"
#include "platform/memory/PrefaultQueue.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

long OwnFaults()
{
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

} // namespace

int main(int argc, char** argv)
{
    constexpr std::size_t Mb = std::size_t{1} << 20;
    constexpr std::size_t BlockBytes = 32 * Mb;
    constexpr std::size_t Step = 256 * 1024;
    const long asked = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 4;
    const auto blocks = static_cast<std::size_t>(std::clamp<long>(asked, 1, PrefaultQueue::Capacity));
    const long pause = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 2000;

    std::vector<AnonymousPages> pages = MakeBenchBlocks(blocks, BlockBytes);
    if (pages.empty()) {
        std::fprintf(stderr, "no memory for %zu blocks of %zu MB\n", blocks, BlockBytes / Mb);
        return 1;
    }
    std::vector<char*> queued;
    for (AnonymousPages& block : pages)
        queued.push_back(reinterpret_cast<char*>(block.Data()));
    for (char* block : queued)
        PrefaultQueue::Queue(block, BlockBytes);

    using Clock = std::chrono::steady_clock;
    const long faults = OwnFaults();
    double writing = 0;
    for (std::size_t at = 0; at < BlockBytes; at += Step) {
        const auto t0 = Clock::now();
        for (char* block : queued)
            std::memset(block + at, 0x5A, Step);
        writing += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        std::this_thread::sleep_for(std::chrono::microseconds(pause));
    }
    const long taken = OwnFaults() - faults;
    PrefaultQueue::WaitIdle();
    for (char* block : queued)
        PrefaultQueue::Forget(block);
    pages.clear();
    std::printf("%zu blocks of 32 MB filled side by side: the owner took %ld page faults, its writes %.0f ms\n",
                blocks, taken, writing);
    return 0;
}
