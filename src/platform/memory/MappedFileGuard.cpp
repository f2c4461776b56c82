#include "platform/memory/MappedFileGuard.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

struct WatchedRange {
    std::atomic<std::uintptr_t> begin{0}; // 0: place free or being filled
    std::atomic<std::uintptr_t> end{0};
    std::atomic<bool> cut{false};
    std::atomic<bool> taken{false};
};

// A file mapping per open map tile or imported file: a few thousand places
// are far more than the program keeps open at once.
constexpr int Places = 4096;
WatchedRange ranges[Places];

std::uintptr_t pageSize = 4096;
struct sigaction previous {};
std::once_flag installed;

void PassOn(int signal, siginfo_t* info, void* context)
{
    if ((previous.sa_flags & SA_SIGINFO) && previous.sa_sigaction) {
        previous.sa_sigaction(signal, info, context);
        return;
    }
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
        return;
    }
    // Default action: on return the faulting read runs again and the
    // process ends with the bus error it would have had without us.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(SIGBUS, &fallback, nullptr);
}

// Only async-signal-safe work: atomic loads and stores, one mmap.
void OnBusError(int signal, siginfo_t* info, void* context)
{
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (WatchedRange& range : ranges) {
        const std::uintptr_t begin = range.begin.load(std::memory_order_acquire);
        if (begin == 0 || address < begin || address >= range.end.load(std::memory_order_relaxed))
            continue;
        void* page = reinterpret_cast<void*>(address & ~(pageSize - 1));
        if (::mmap(page, pageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED)
            break;
        range.cut.store(true, std::memory_order_relaxed);
        return;
    }
    PassOn(signal, info, context);
}

void Install()
{
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page > 0)
        pageSize = static_cast<std::uintptr_t>(page);
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &previous);
}

} // namespace

namespace MappedFileGuard {

int Watch(const void* begin, std::size_t length)
{
    if (!begin || length == 0)
        return -1;
    std::call_once(installed, Install);
    for (int i = 0; i < Places; ++i) {
        bool expected = false;
        if (!ranges[i].taken.compare_exchange_strong(expected, true, std::memory_order_acq_rel))
            continue;
        const auto from = reinterpret_cast<std::uintptr_t>(begin);
        ranges[i].cut.store(false, std::memory_order_relaxed);
        ranges[i].end.store(from + length, std::memory_order_relaxed);
        ranges[i].begin.store(from, std::memory_order_release);
        return i;
    }
    return -1;
}

void Unwatch(int ticket)
{
    if (ticket < 0 || ticket >= Places)
        return;
    ranges[ticket].begin.store(0, std::memory_order_release);
    ranges[ticket].end.store(0, std::memory_order_relaxed);
    ranges[ticket].taken.store(false, std::memory_order_release);
}

bool WasCut(int ticket)
{
    return ticket >= 0 && ticket < Places && ranges[ticket].cut.load(std::memory_order_relaxed);
}

} // namespace MappedFileGuard
