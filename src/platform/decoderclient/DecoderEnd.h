#pragma once

#include <string>

class DecoderProcess;

// How a decoder's process ended, as the program tells the cause: it exited
// of itself, or a signal ended it; the system could not run it; the program
// ended it (a time-out, a cancel, an answer it refuses), and then tells no
// signal, whatever the process did meanwhile; or none ran.
struct DecoderEnd {
    enum class Cause {
        NoProcess,      // none ran, or its wait status could not be had
        Exited,         // it exited of itself, with exitStatus
        Signalled,      // signal ended it of itself
        NotRun,         // the system could not run it: exitStatus, complaint
        EndedByProgram, // the program ended it before it ended of itself, or in spite of it
    };
    Cause cause = Cause::NoProcess;
    int exitStatus = 0;    // Exited, NotRun
    int signal = 0;        // Signalled
    std::string complaint; // NotRun: what the system said of it (the loader's line), or empty

    // What the program knows of the decoder when it ends it.
    struct Seen {
        // It gives up on the decoder: its end is the program's even where
        // the decoder had ended of itself by then.
        bool givenUp = false;
        // It answered at least a byte: a decoder the system could not run
        // says nothing.
        bool said = false;
    };

    // Ends the decoder (DecoderProcess::End) and tells how it ended. Whether
    // it had ended of itself is asked before it is ended, and what the
    // system said of it (its standard error, under the name of program) is
    // read only where it had and said nothing.
    static DecoderEnd Take(DecoderProcess& process, const std::string& program, Seen seen);

    bool CleanExit() const { return cause == Cause::Exited && exitStatus == 0; }
};
