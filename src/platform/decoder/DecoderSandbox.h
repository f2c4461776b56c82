#pragma once

// The bounds of a picture decoder that a picture took over through a fault
// of an image library: entered once the decoder has its descriptors and its
// libraries are loaded, before it reads the first byte of a picture, in
// every mode. Afterwards the process can read and write the descriptors it
// holds, map memory, start threads and end; it cannot open, write or run a
// file, connect anywhere, start a process, signal or attach to any process
// but itself, or leave its process group.
//
// Three layers, each of which the kernel keeps for the rest of the
// process's life:
// - no new privileges (PR_SET_NO_NEW_PRIVS): nothing it runs gains any;
// - Landlock, where the kernel has it, at the highest version it offers: a
//   ruleset that handles every right on files that version knows and grants
//   none, handles TCP binding and connecting (version 4 and up) and scopes
//   signals and abstract Unix sockets to the process (version 6 and up);
// - a system-call filter (seccomp) that allows what decoding needs and ends
//   the process on anything else. It holds alone on a kernel without
//   Landlock.
//
// What the filter does with a call is a row of its table
// (DecoderSandbox.cpp), by the call's name: the table names the calls of
// every architecture (the 64-bit ones and their 32-bit forms, mmap2,
// _llseek, fstatat64, the 64-bit time calls of 32-bit systems), and a call
// the architecture lacks is left out, which only refuses more. A call with
// no row ends the decoder at once (SIGSYS): a decoder that asks for it runs
// a picture's code, or a library's path that no picture needs, and either
// way it is given no second try at a neighbouring call. The program sees a
// decoder that ended on SIGSYS and refuses the picture or the tile with
// that cause. Calls that act on another process, the network or a program
// are of that kind.
//
// Calls by which a library only asks about the machine or opens a file
// (open, access, readlink, stat of a path, uname, binding its threads to
// processors) fail with an error instead (EACCES, as Landlock answers an
// open, or EPERM): libjpeg-turbo reads /proc/cpuinfo on some processors,
// the C library and OpenJPEG /sys/devices/system/cpu/online, and each goes
// on without. Landlock refuses the file all the same. clone3, whose flags
// the filter cannot read, is answered ENOSYS: the C library then starts its
// threads through clone, whose flags it can.
//
// Threads are bounded where the system lets a process count its own: the
// decoder starts in a user namespace of its own, where the kernel counts
// its threads apart from the user's other processes, and holds them to
// RLIMIT_NPROC (DecoderStart.h). Where it cannot (no user namespaces for
// the user, a decoder of the superuser, whom the kernel never holds to the
// bound, or one of a sanitizer build, whose runtime's thread keeps it out of
// a namespace), the filter cannot count them either, and a decoder that
// starts threads without end is ended by its time allowance, as one that
// spins is.
//
// The sanitizer builds' runtime reads /proc/self/statm from a thread of its
// own to hold the decoder's resident size (hard_rss_limit_mb): the open is
// answered EACCES as every open is, and the runtime takes the resident size
// from getrusage. It makes a pipe of its own as each thread starts, which
// those builds allow. Its symboliser and leak checker, which would start
// processes and attach to them, are off in the decoder: its standard error
// goes nowhere.
class DecoderSandbox {
public:
    // Confines this process for the rest of its life. The tests of each
    // layer alone leave the other out: Landlock, as on a kernel without it,
    // or the filter. False when a layer could not be put in place: the
    // process must then read no picture.
    static bool Enter(bool useLandlock = true, bool useFilter = true);

    // The version of Landlock the kernel offers; 0 where it has none.
    static int LandlockVersion();
};
