#pragma once

#include <initializer_list>

// What the picture decoder does first, whoever started it and however, before
// it loads anything of a picture and before its sandbox (DecoderSandbox.h):
// - it keeps only the descriptors of its mode and closes every other, so
//   that nothing a starter left open without close-on-exec (a file written,
//   a socket) can be reached from inside the sandbox, which lets it write to
//   what it holds;
// - it ends with the program that started it: the kernel kills it when that
//   program's thread ends (PR_SET_PDEATHSIG), and a decoder whose program
//   ended before it got so far ends at once. The program names itself in
//   KV_DECODER_PARENT; a decoder started without it takes the parent it
//   finds on its first step. A decoder ends with the thread that started it,
//   so the program starts its decoders from threads that wait for them;
// - its threads are held to a count of their own where the system lets it
//   (a user namespace of its own, where RLIMIT_NPROC counts the decoder's
//   threads alone), and its libraries are kept from what the user's
//   environment would make them do: bind threads to processors or read
//   files of the system (OpenMP's and OpenJPEG's variables are dropped), or
//   start one thread with a malloc arena of 64 MiB of address space for
//   every processor (the arenas and OpenMP's threads are capped).
class DecoderStart {
public:
    // The most threads OpenMP runs for a decoder's library.
    static constexpr int MaxOpenMpThreads = 4;

    // The steps above, for a decoder that keeps the descriptors kept (in
    // rising order). False when the program that started it has ended: the
    // decoder must then end.
    static bool Begin(std::initializer_list<int> kept);

private:
    static void KeepOnly(std::initializer_list<int> kept);
    static bool EndWithParent();
    static bool CountThreads();
    static void TameLibraries();
};
