#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

// A picture decoder (korvalinde-decoder, see DecoderProtocol.h) as the
// program starts and ends it: from a full path only, with the descriptors
// handed on and nothing else of this process, /dev/null as its standard
// error, every signal at its default and none blocked, in a process group
// of its own; under AddressSanitizer with the sanitizer's memory bounds in
// its options. Ending it kills what is left of its group, whatever the
// decoder started, and reaps it.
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
    // group, and reaps it; answers its wait status, -1 when none ran.
    int End();

private:
    pid_t pid_ = -1;
    int ended_ = -1;
};

// The highest descriptor a decoder is handed one as (the go-ahead's socket
// of a picture's decode).
constexpr int HighestHandedOn = 4;

// A descriptor moved above those a decoder's descriptors are handed on as
// (0 to HighestHandedOn): a program started with its standard input closed
// gets its next descriptor as 0, and handing on another as 0 would
// overwrite it before it is handed on. -1 stays; the descriptor is closed
// on exec.
int AboveHandedOn(int fd);
