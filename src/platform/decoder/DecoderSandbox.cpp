#include "platform/decoder/DecoderSandbox.h"

#include "platform/core/SanitizerBuild.h"
#include "platform/decoder/LandlockAbi.h"

#include <seccomp.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>

#if KV_SANITIZER_OWNS_MALLOC
// The decoder's standard error goes nowhere: a finding of the sanitizers
// there is not symbolised (the symboliser is a process of its own, which
// the filter refuses), and its leaks are not looked for at the end (the
// leak checker attaches to the process from another). A finding still ends
// the decoder.
extern "C" const char* __asan_default_options()
{
    return "symbolize=0:detect_leaks=0";
}
extern "C" const char* __ubsan_default_options()
{
    return "symbolize=0:print_stacktrace=0";
}
#endif

namespace {

// The filter, freed when it goes.
class Filter {
public:
    Filter() : context_(seccomp_init(SCMP_ACT_KILL_PROCESS)) {}
    ~Filter()
    {
        if (context_ != nullptr)
            seccomp_release(context_);
    }
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;
    scmp_filter_ctx Get() const { return context_; }

private:
    scmp_filter_ctx context_;
};

// The ruleset that handles every right the kernel's version of Landlock
// knows and grants none, enforced on this process; false when the kernel
// has Landlock and refused it.
bool EnterLandlock(int version)
{
    landlock::RulesetAttributes attributes;
    attributes.handledAccessFs = (LANDLOCK_ACCESS_FS_REFER - 1); // the thirteen of version 1
    unsigned long size = landlock::FsOnlySize;
    if (version >= 2)
        attributes.handledAccessFs |= LANDLOCK_ACCESS_FS_REFER;
    if (version >= 3)
        attributes.handledAccessFs |= LANDLOCK_ACCESS_FS_TRUNCATE;
    if (version >= 5)
        attributes.handledAccessFs |= LANDLOCK_ACCESS_FS_IOCTL_DEV;
    if (version >= 4) {
        attributes.handledAccessNet = LANDLOCK_ACCESS_NET_BIND_TCP | LANDLOCK_ACCESS_NET_CONNECT_TCP;
        size = landlock::WithNetSize;
    }
    if (version >= 6) {
        attributes.scoped = LANDLOCK_SCOPE_ABSTRACT_UNIX_SOCKET | LANDLOCK_SCOPE_SIGNAL;
        size = landlock::WithScopesSize;
    }
    const int ruleset = static_cast<int>(::syscall(__NR_landlock_create_ruleset, &attributes, size, 0U));
    if (ruleset < 0)
        return false;
    const bool enforced = ::syscall(__NR_landlock_restrict_self, ruleset, 0U) == 0;
    ::close(ruleset);
    return enforced;
}

// The system calls decoding makes, allowed whatever their arguments: the
// descriptors held, memory, threads' waits, clocks, signals' handling, and
// ending.
constexpr int AnyArguments[] = {
    SCMP_SYS(read), SCMP_SYS(write), SCMP_SYS(readv), SCMP_SYS(writev), SCMP_SYS(pread64), SCMP_SYS(pwrite64),
    SCMP_SYS(lseek), SCMP_SYS(fstat), SCMP_SYS(close), SCMP_SYS(ftruncate), SCMP_SYS(fallocate),
    SCMP_SYS(mmap), SCMP_SYS(munmap), SCMP_SYS(mremap), SCMP_SYS(madvise), SCMP_SYS(brk), SCMP_SYS(mprotect),
    SCMP_SYS(futex), SCMP_SYS(set_robust_list), SCMP_SYS(get_robust_list), SCMP_SYS(rseq),
    SCMP_SYS(set_tid_address), SCMP_SYS(sched_yield), SCMP_SYS(sched_getaffinity),
    SCMP_SYS(clock_gettime), SCMP_SYS(clock_getres), SCMP_SYS(gettimeofday), SCMP_SYS(time),
    SCMP_SYS(nanosleep), SCMP_SYS(clock_nanosleep),
    SCMP_SYS(rt_sigaction), SCMP_SYS(rt_sigprocmask), SCMP_SYS(rt_sigreturn), SCMP_SYS(sigaltstack),
    SCMP_SYS(restart_syscall),
    SCMP_SYS(getpid), SCMP_SYS(gettid), SCMP_SYS(getppid), SCMP_SYS(getrandom),
    // The C library's sort asks for the machine's memory; the limits of
    // this process's own resources.
    SCMP_SYS(sysinfo), SCMP_SYS(getrusage), SCMP_SYS(getrlimit), SCMP_SYS(setrlimit),
    SCMP_SYS(exit), SCMP_SYS(exit_group),
};

// A comparison of a call's argument (with its mask first for
// SCMP_CMP_MASKED_EQ), every field named.
scmp_arg_cmp Argument(unsigned int index, scmp_compare compare, scmp_datum_t a, scmp_datum_t b = 0)
{
    scmp_arg_cmp argument{};
    argument.arg = index;
    argument.op = compare;
    argument.datum_a = a;
    argument.datum_b = b;
    return argument;
}

bool AllowDecoding(scmp_filter_ctx filter)
{
    // A call this architecture does not have is left out, which only
    // refuses more.
    for (const int call : AnyArguments)
        (void)seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0);
    const auto self = static_cast<scmp_datum_t>(::getpid());
    // Signals to itself only (raise, abort), compared on all 64 bits of the
    // argument.
    if (seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(kill), 1, Argument(0, SCMP_CMP_EQ, self)) != 0 ||
        seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(tgkill), 1, Argument(0, SCMP_CMP_EQ, self)) != 0 ||
        seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(tkill), 1, Argument(0, SCMP_CMP_EQ, self)) != 0)
        return false;
    // Its own limits only.
    if (seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(prlimit64), 1, Argument(0, SCMP_CMP_EQ, 0)) != 0 ||
        seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(prlimit64), 1, Argument(0, SCMP_CMP_EQ, self)) != 0)
        return false;
    // Threads, never processes: a clone that shares the memory and is in
    // this process's thread group. clone3 keeps its flags in memory, which
    // the filter cannot read: ENOSYS sends the C library to clone.
    constexpr scmp_datum_t Thread = CLONE_VM | CLONE_SIGHAND | CLONE_THREAD;
    if (seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(clone), 1,
                         Argument(0, SCMP_CMP_MASKED_EQ, Thread, Thread)) != 0 ||
        seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) != 0)
        return false;
    // The size of a descriptor it holds, as the C library asks for it (an
    // empty path from the descriptor); a path there tells a file's size and
    // times, never its bytes.
    if (seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(newfstatat), 1,
                         Argument(3, SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, AT_EMPTY_PATH)) != 0)
        return false;
    // Whether a descriptor is a terminal, as the C library's streams ask.
    if (seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(ioctl), 1, Argument(1, SCMP_CMP_EQ, TCGETS)) != 0)
        return false;
#if KV_SANITIZER_OWNS_MALLOC
    // The sanitizers' runtime reads /proc/self/statm from its own thread to
    // hold the resident size: refused as Landlock refuses it, it takes the
    // size from getrusage instead, rather than ending the decoder.
    // (Its own calls open a file through open, where the architecture has
    // that call, not openat.)
    (void)seccomp_rule_add(filter, SCMP_ACT_ERRNO(EACCES), SCMP_SYS(open), 0);
    if (seccomp_rule_add(filter, SCMP_ACT_ERRNO(EACCES), SCMP_SYS(openat), 0) != 0)
        return false;
#endif
    return true;
}

} // namespace

int DecoderSandbox::LandlockVersion()
{
    const long version = ::syscall(__NR_landlock_create_ruleset, nullptr, 0UL, LANDLOCK_CREATE_RULESET_VERSION);
    return version > 0 ? static_cast<int>(version) : 0;
}

bool DecoderSandbox::Enter(bool useLandlock, bool useFilter)
{
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;
    // Landlock before the filter, which refuses its calls. It binds the
    // calling thread only: the decoder has no other at this point (the
    // sanitizers' runtime may, whose thread the filter binds all the same).
    const int version = useLandlock ? LandlockVersion() : 0;
    if (version > 0 && !EnterLandlock(version))
        return false;
    if (!useFilter)
        return true;
    Filter filter;
    return filter.Get() != nullptr &&
           seccomp_attr_set(filter.Get(), SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS) == 0 &&
           seccomp_attr_set(filter.Get(), SCMP_FLTATR_CTL_TSYNC, 1) == 0 && AllowDecoding(filter.Get()) &&
           seccomp_load(filter.Get()) == 0;
}
