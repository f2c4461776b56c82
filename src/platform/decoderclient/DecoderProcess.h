#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

// A picture decoder (korvalinde-decoder, see DecoderProtocol.h) as the
// program starts and ends it: from a full path only, with the descriptors
// handed on and nothing else of this process, every signal at its default
// and none blocked, in a process group of its own; under AddressSanitizer
// with the sanitizer's memory bounds in its options. Its standard error is
// a pipe that is read only when the system could not run it (the loader
// says there which library it missed); the decoder never waits on it,
// whatever it writes there: what the pipe cannot hold is lost. Ending it
// kills it and what is left of its group, whatever the decoder started,
// and reaps it. The decoder ends by itself when the thread that started it
// ends (the kernel's parent-death signal, which is the starting thread's,
// not the process's): a decoder is started, used and ended on one thread.
class DecoderProcess {
public:
    // A descriptor of this process handed on as another in the decoder's.
    struct Handed {
        int from = -1;
        int to = -1;
    };

    DecoderProcess() = default;
    ~DecoderProcess() { End(); }
    DecoderProcess(const DecoderProcess&) = delete;
    DecoderProcess& operator=(const DecoderProcess&) = delete;

    // Starts the program with the arguments (its name first); memoryBytes
    // is what the sanitizer's bounds allow it. Each descriptor handed on
    // must lie above those it is handed on as (AboveHandedOn). 0 once it
    // runs, else the errno of the call that failed (ENOENT for a program
    // that is not named by a full path).
    int Start(const std::string& program, const std::vector<std::string>& arguments, const std::vector<Handed>& handed,
              std::uint64_t memoryBytes);

    bool Running() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    // Readable once the decoder has ended, for poll(); -1 where the kernel
    // has no such descriptor (Ended is then to be asked).
    int EndDescriptor() const { return ended_; }
    // Whether the decoder has ended, without reaping it: while it is not
    // reaped its process ID, which is its process group's, stays its own.
    bool Ended() const;
    // Kills the decoder, when it still runs, and whatever it left in its
    // group, and reaps it; answers its wait status, -1 when none ran. The
    // decoder itself is killed also when it left its group.
    int End();

    // Whether a wait status is that of a program that could not be run: the
    // exit status the system's loader gives when a library the program
    // needs is missing (127), or a shell when it cannot execute it (126).
    static bool NotRun(int status);
    // The first line the decoder wrote to its standard error, in printable
    // ASCII (others as "?"), without the program's name that the loader
    // puts in front; empty when it wrote none. Asked before End(), without
    // waiting.
    std::string Complaint(const std::string& program) const;

private:
    pid_t pid_ = -1;
    int ended_ = -1;
    int errors_ = -1; // the read end of its standard error
};

// The highest descriptor a decoder is handed one as (the go-ahead's socket
// of a picture's decode, decoder::GoAheadDescriptor).
constexpr int HighestHandedOn = 4;

// A descriptor moved above those a decoder's descriptors are handed on as
// (0 to HighestHandedOn): a program started with its standard input closed
// gets its next descriptor as 0, and handing on another as 0 would
// overwrite it before it is handed on. -1 stays; the descriptor is closed
// on exec.
int AboveHandedOn(int fd);
