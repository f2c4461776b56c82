#include "platform/decoder/DecoderStart.h"

#include "platform/decoderprotocol/DecoderProtocol.h"

#include <dirent.h>
#include <dlfcn.h>
#include <malloc.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

#ifndef __NR_close_range
#define __NR_close_range 436
#endif

namespace {

// The parent this decoder found on its first step.
pid_t s_firstParent = 0;

// Closes the descriptors from first to last (inclusive); false where the
// kernel has no close_range.
bool CloseRange(unsigned int first, unsigned int last)
{
    return first > last || ::syscall(__NR_close_range, first, last, 0U) == 0;
}

// The descriptors this process holds, from /proc/self/fd; empty when it
// cannot be read.
std::vector<int> HeldDescriptors()
{
    std::vector<int> held;
    DIR* folder = ::opendir("/proc/self/fd");
    if (folder == nullptr)
        return held;
    const int own = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0' && fd != own)
            held.push_back(static_cast<int>(fd));
    }
    ::closedir(folder);
    return held;
}

// The parent the program that started this decoder named, else the one it
// found first.
pid_t ExpectedParent()
{
    if (const char* named = std::getenv(decoder::ParentVariable); named != nullptr && *named != '\0') {
        char* end = nullptr;
        const long parent = std::strtol(named, &end, 10);
        if (*end == '\0' && parent > 0)
            return static_cast<pid_t>(parent);
    }
    return s_firstParent;
}

} // namespace

bool DecoderStart::Begin(std::initializer_list<int> kept)
{
    s_firstParent = ::getppid();
    KeepOnly(kept);
    // The user namespace is entered while the process has a single thread
    // (before a library starts one), and before the parent's death is
    // watched, which a change of credentials may clear.
    CountThreads();
    TameLibraries();
    return EndWithParent();
}

void DecoderStart::KeepOnly(std::initializer_list<int> kept)
{
    // The gaps between the descriptors kept, and all above the last.
    unsigned int next = 0;
    bool closed = true;
    for (const int fd : kept) {
        if (fd > 0 && static_cast<unsigned int>(fd) > next)
            closed = CloseRange(next, static_cast<unsigned int>(fd) - 1) && closed;
        next = std::max(next, static_cast<unsigned int>(fd) + 1);
    }
    closed = CloseRange(next, ~0U) && closed;
    if (closed)
        return;
    // A kernel without close_range: each descriptor /proc tells, else each
    // one up to the limit of this process.
    std::vector<int> held = HeldDescriptors();
    if (held.empty()) {
        rlimit limit{};
        const rlim_t most = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                                ? std::min<rlim_t>(limit.rlim_cur, rlim_t{1} << 20)
                                : rlim_t{1} << 16;
        for (rlim_t fd = 0; fd < most; ++fd)
            held.push_back(static_cast<int>(fd));
    }
    for (const int fd : held)
        if (std::find(kept.begin(), kept.end(), fd) == kept.end())
            ::close(fd);
}

bool DecoderStart::EndWithParent()
{
    // Killed with the thread that started it, from here on; a parent that
    // ended before is no longer the parent, and the decoder ends now.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) != 0)
        return false;
    return ::getppid() == ExpectedParent();
}

bool DecoderStart::CountThreads()
{
    // Only in a namespace of its own does the kernel count this process's
    // threads apart from every other process of the user.
    if (::unshare(CLONE_NEWUSER) != 0)
        return false;
    const rlimit most{decoder::MaxThreads, decoder::MaxThreads};
    return ::setrlimit(RLIMIT_NPROC, &most) == 0;
}

void DecoderStart::TameLibraries()
{
    // Libraries read theirs as they decode (OpenJPEG its count of threads).
    std::vector<std::string> withheld;
    for (char** variable = environ; variable != nullptr && *variable != nullptr; ++variable)
        if (decoder::LibrariesVariable(*variable))
            withheld.emplace_back(*variable, std::strcspn(*variable, "="));
    for (const std::string& name : withheld)
        ::unsetenv(name.c_str());
    // One malloc arena: another one reserves 64 MiB of the address space
    // the decoder is held to.
    ::mallopt(M_ARENA_MAX, 1);
    // OpenMP read its variables as it was loaded: its threads are capped
    // through its own call, where a library brought it in.
    using SetThreads = void (*)(int);
    if (const auto setThreads = reinterpret_cast<SetThreads>(::dlsym(RTLD_DEFAULT, "omp_set_num_threads"))) {
        const unsigned int processors = std::max(1U, std::thread::hardware_concurrency());
        setThreads(static_cast<int>(std::min<unsigned int>(processors, MaxOpenMpThreads)));
    }
}
