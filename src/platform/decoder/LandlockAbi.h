#pragma once

// What the decoder's sandbox (DecoderSandbox.cpp) says to the kernel's
// Landlock, whose calls the C library does not wrap. The system's headers
// may be older than the kernel the decoder runs on: the numbers of the calls
// and the rights of later versions of the interface that they lack are
// given here, as the kernel's interface fixes them.

#include <linux/types.h>
#include <sys/syscall.h>

#if __has_include(<linux/landlock.h>)
#include <linux/landlock.h>
#endif

#ifndef __NR_landlock_create_ruleset
#define __NR_landlock_create_ruleset 444
#endif
#ifndef __NR_landlock_restrict_self
#define __NR_landlock_restrict_self 446
#endif

#ifndef LANDLOCK_CREATE_RULESET_VERSION
#define LANDLOCK_CREATE_RULESET_VERSION (1U << 0)
#endif

// The rights on files, each from the version that brought it: 1 brought
// the first thirteen (execute up to making a symbolic link), 2 refer, 3
// truncate, 5 the ioctl of devices.
#ifndef LANDLOCK_ACCESS_FS_REFER
#define LANDLOCK_ACCESS_FS_REFER (1ULL << 13)
#endif
#ifndef LANDLOCK_ACCESS_FS_TRUNCATE
#define LANDLOCK_ACCESS_FS_TRUNCATE (1ULL << 14)
#endif
#ifndef LANDLOCK_ACCESS_FS_IOCTL_DEV
#define LANDLOCK_ACCESS_FS_IOCTL_DEV (1ULL << 15)
#endif

// TCP, from version 4.
#ifndef LANDLOCK_ACCESS_NET_BIND_TCP
#define LANDLOCK_ACCESS_NET_BIND_TCP (1ULL << 0)
#endif
#ifndef LANDLOCK_ACCESS_NET_CONNECT_TCP
#define LANDLOCK_ACCESS_NET_CONNECT_TCP (1ULL << 1)
#endif

// What is scoped to the sandbox's own processes, from version 6.
#ifndef LANDLOCK_SCOPE_ABSTRACT_UNIX_SOCKET
#define LANDLOCK_SCOPE_ABSTRACT_UNIX_SOCKET (1ULL << 0)
#endif
#ifndef LANDLOCK_SCOPE_SIGNAL
#define LANDLOCK_SCOPE_SIGNAL (1ULL << 1)
#endif

namespace landlock {

// The ruleset's attributes as version 6 knows them. The kernel is given the
// part its version knows: the files' rights alone up to version 3, the
// network's too up to version 5.
struct RulesetAttributes {
    __u64 handledAccessFs = 0;
    __u64 handledAccessNet = 0;
    __u64 scoped = 0;
};

inline constexpr unsigned long FsOnlySize = sizeof(__u64);
inline constexpr unsigned long WithNetSize = 2 * sizeof(__u64);
inline constexpr unsigned long WithScopesSize = 3 * sizeof(__u64);
static_assert(sizeof(RulesetAttributes) == WithScopesSize);

} // namespace landlock
