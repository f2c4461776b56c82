#include "platform/decoder/DecoderSandbox.h"

#include "platform/core/SanitizerBuild.h"
#include "platform/decoder/LandlockAbi.h"
#include "platform/decoderprotocol/DecoderProtocol.h"

#include <seccomp.h>

#include <fcntl.h>
#include <linux/falloc.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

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

// What the filter does with a call: allows it, or answers it with an
// error without running it; a call with no row ends the decoder.
enum class Action { Allow, Fail };

// A row's condition on the call's arguments.
enum class When {
    Always,
    Self,       // argument 0 is this process
    SelfOrZero, // argument 0 is this process, or 0 (the caller, for prlimit64)
    Equal,      // argument index is value
    NotEqual,   // argument index is not value
    BitsSet,    // argument index has every bit of value
    BitsClear   // argument index has none of the bits of value
};

struct CallRow {
    const char* name;
    Action action = Action::Allow;
    int error = 0; // for Fail
    When when = When::Always;
    unsigned int index = 0;
    std::uint64_t value = 0;
};

// Threads, never processes: a clone that shares the memory and is in this
// process's thread group.
constexpr std::uint64_t ThreadClone = CLONE_VM | CLONE_SIGHAND | CLONE_THREAD;
// Giving a block of the memory file back: its pages go, its size stays.
constexpr std::uint64_t PunchHole = FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE;

// The calls decoding makes, and those a library makes to ask about the
// machine, by name. Names of other architectures than this one are left
// out as the filter is built.
constexpr CallRow Calls[] = {
    // The descriptors it holds.
    {"read"}, {"write"}, {"readv"}, {"writev"}, {"pread64"}, {"pwrite64"}, {"lseek"}, {"_llseek"}, {"fstat"},
    {"fstat64"}, {"close"},
    // The memory file's size is the program's, sealed: changing it fails.
    {"ftruncate"}, {"ftruncate64"},
    // Blocks of the memory file given back; anything else of fallocate
    // fails (the seals refuse it all the same).
    {"fallocate", Action::Allow, 0, When::Equal, 1, PunchHole},
    {"fallocate", Action::Fail, EOPNOTSUPP, When::NotEqual, 1, PunchHole},
    // The size of a descriptor it holds, as the C library asks for it (an
    // empty path from the descriptor). A path there would tell a file's
    // size and times: asked without the flag, it fails.
    {"newfstatat", Action::Allow, 0, When::BitsSet, 3, AT_EMPTY_PATH},
    {"newfstatat", Action::Fail, EACCES, When::BitsClear, 3, AT_EMPTY_PATH},
    {"fstatat64", Action::Allow, 0, When::BitsSet, 3, AT_EMPTY_PATH},
    {"fstatat64", Action::Fail, EACCES, When::BitsClear, 3, AT_EMPTY_PATH},
    {"statx", Action::Allow, 0, When::BitsSet, 2, AT_EMPTY_PATH},
    {"statx", Action::Fail, EACCES, When::BitsClear, 2, AT_EMPTY_PATH},
    // Whether a descriptor is a terminal, as the C library's streams ask.
    {"ioctl", Action::Allow, 0, When::Equal, 1, TCGETS},
    // A picture's go-ahead, which brings the memory file with it: the one
    // descriptor it receives a message on.
    {"recvmsg", Action::Allow, 0, When::Equal, 0, decoder::GoAheadDescriptor},

    // Memory.
    {"mmap"}, {"mmap2"}, {"munmap"}, {"mremap"}, {"madvise"}, {"brk"}, {"mprotect"},

    // Threads and their waits.
    {"clone", Action::Allow, 0, When::BitsSet, 0, ThreadClone},
    {"clone3", Action::Fail, ENOSYS},
    {"futex"}, {"futex_time64"}, {"set_robust_list"}, {"rseq"}, {"set_tid_address"}, {"set_thread_area"},
    {"get_thread_area"}, {"sched_yield"}, {"sched_getaffinity"}, {"getcpu"},
    // Binding its threads to processors (OpenMP's, where the user's
    // environment asks for it) fails.
    {"sched_setaffinity", Action::Fail, EPERM},

    // Clocks and sleeps.
    {"clock_gettime"}, {"clock_gettime64"}, {"clock_getres"}, {"clock_getres_time64"}, {"gettimeofday"}, {"time"},
    {"nanosleep"}, {"clock_nanosleep"}, {"clock_nanosleep_time64"},

    // Its own signals, and signals to itself only (raise, abort).
    {"rt_sigaction"}, {"rt_sigprocmask"}, {"rt_sigreturn"}, {"sigreturn"}, {"sigaltstack"}, {"restart_syscall"},
    {"kill", Action::Allow, 0, When::Self}, {"tgkill", Action::Allow, 0, When::Self},
    {"tkill", Action::Allow, 0, When::Self},

    // Who it is, and its own resources and limits; the C library's sort
    // asks for the machine's memory.
    {"getpid"}, {"gettid"}, {"getppid"}, {"getrandom"}, {"getuid"}, {"geteuid"}, {"getgid"}, {"getegid"},
    {"getuid32"}, {"geteuid32"}, {"getgid32"}, {"getegid32"}, {"sysinfo"}, {"getrusage"}, {"getrlimit"},
    {"ugetrlimit"}, {"setrlimit"}, {"prlimit64", Action::Allow, 0, When::SelfOrZero},

    // Asking about the machine, or for a file: it fails, as Landlock fails
    // an open, and the library goes on without.
    {"open", Action::Fail, EACCES}, {"openat", Action::Fail, EACCES}, {"openat2", Action::Fail, EACCES},
    {"creat", Action::Fail, EACCES}, {"access", Action::Fail, EACCES}, {"faccessat", Action::Fail, EACCES},
    {"faccessat2", Action::Fail, EACCES}, {"readlink", Action::Fail, EACCES},
    {"readlinkat", Action::Fail, EACCES}, {"stat", Action::Fail, EACCES}, {"lstat", Action::Fail, EACCES},
    {"stat64", Action::Fail, EACCES}, {"lstat64", Action::Fail, EACCES}, {"statfs", Action::Fail, EACCES},
    {"statfs64", Action::Fail, EACCES}, {"fstatfs", Action::Fail, EACCES}, {"fstatfs64", Action::Fail, EACCES},
    {"uname", Action::Fail, EACCES}, {"olduname", Action::Fail, EACCES}, {"oldolduname", Action::Fail, EACCES},
    {"getcwd", Action::Fail, EACCES},

    {"exit"}, {"exit_group"},
#if KV_SANITIZER_OWNS_MALLOC
    // The sanitizers' runtime tells whether memory can be read by writing
    // it into a pipe of its own, as each thread starts.
    {"pipe"}, {"pipe2"},
#endif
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

// Adds a row with one comparison, or none.
int AddRule(scmp_filter_ctx filter, std::uint32_t action, int call, const scmp_arg_cmp* argument)
{
    return argument != nullptr ? seccomp_rule_add(filter, action, call, 1, *argument)
                               : seccomp_rule_add(filter, action, call, 0);
}

// Adds a row's rules; false when a call this architecture has could not
// be given its row.
bool AddRow(scmp_filter_ctx filter, const CallRow& row)
{
    const int call = seccomp_syscall_resolve_name(row.name);
    if (call == __NR_SCMP_ERROR)
        return true;
    const std::uint32_t action =
        row.action == Action::Allow ? SCMP_ACT_ALLOW : SCMP_ACT_ERRNO(static_cast<std::uint32_t>(row.error));
    int added = 0;
    switch (row.when) {
    case When::Always: added = AddRule(filter, action, call, nullptr); break;
    case When::Self:
    case When::SelfOrZero: {
        // Compared on all the bits of the argument.
        const scmp_arg_cmp self = Argument(0, SCMP_CMP_EQ, static_cast<scmp_datum_t>(::getpid()));
        added = AddRule(filter, action, call, &self);
        if (added == 0 && row.when == When::SelfOrZero) {
            const scmp_arg_cmp caller = Argument(0, SCMP_CMP_EQ, 0);
            added = AddRule(filter, action, call, &caller);
        }
        break;
    }
    case When::Equal:
    case When::NotEqual: {
        const scmp_arg_cmp argument =
            Argument(row.index, row.when == When::Equal ? SCMP_CMP_EQ : SCMP_CMP_NE, row.value);
        added = AddRule(filter, action, call, &argument);
        break;
    }
    case When::BitsSet:
    case When::BitsClear: {
        const scmp_arg_cmp argument =
            Argument(row.index, SCMP_CMP_MASKED_EQ, row.value, row.when == When::BitsSet ? row.value : 0);
        added = AddRule(filter, action, call, &argument);
        break;
    }
    }
    // A call this architecture reaches only through another (the socket
    // calls of 32-bit x86 go through socketcall, whose arguments lie in
    // memory) may take no comparison: it is left out, which only refuses
    // more. A call the architecture has must take its row.
    return added == 0 || call < 0;
}

bool AllowDecoding(scmp_filter_ctx filter)
{
    for (const CallRow& row : Calls)
        if (!AddRow(filter, row))
            return false;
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
