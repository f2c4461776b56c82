// How a decoder's process ended, told as its cause: an exit or a signal of
// its own, a program the system could not run (only while it said nothing,
// with what the loader said), an end the program gave it (then without the
// signal the program sent), or no process at all.
#include "platform/decoderclient/DecoderEnd.h"
#include "platform/decoderclient/DecoderProcess.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Cause = DecoderEnd::Cause;

// Waits until the process has ended of itself, woken by its end where the
// kernel gives it a descriptor.
void AwaitEnd(const DecoderProcess& process)
{
    while (!process.Ended()) {
        pollfd end{process.EndDescriptor(), POLLIN, 0};
        if (end.fd >= 0)
            ::poll(&end, 1, -1);
        else
            ::poll(nullptr, 0, 10);
    }
}

} // namespace

TEST(DecoderEnd, TellsTheCauseOfAnEnd)
{
    const std::string shell = "/bin/sh";
    const std::string unloadable = KV_UNLOADABLE_DECODER;
    // What a loader writes of a library it misses, under the program's name.
    const std::string missedLibrary = "echo '/bin/sh: error while loading shared libraries: libx.so' >&2; ";
    const struct {
        const char* name;
        std::string program; // empty: none is started
        std::string script;  // for the shell; empty for the program alone
        bool awaited;        // the test waits until it ended of itself
        DecoderEnd::Seen seen;
        Cause cause;
        int exitStatus;
        int signal;
        std::string complaint;
    } cases[] = {
        {"exit 0", shell, "exit 0", true, {}, Cause::Exited, 0, 0, ""},
        {"exit 1, a line on its standard error", shell, "echo 'warning' >&2; exit 1", true, {}, Cause::Exited, 1, 0,
         ""},
        {"exit 127, silent", shell, missedLibrary + "exit 127", true, {}, Cause::NotRun, 127, 0,
         "error while loading shared libraries: libx.so"},
        {"exit 127 after an answer", shell, missedLibrary + "exit 127", true, {.said = true},
         Cause::Exited, 127, 0, ""},
        {"exit 126, silent, nothing said on its standard error", shell, "exit 126", true, {}, Cause::NotRun, 126, 0,
         ""},
        {"exit 126 after an answer", shell, "exit 126", true, {.said = true}, Cause::Exited, 126, 0, ""},
        {"a library the loader does not find", unloadable, "", true, {}, Cause::NotRun, 127, 0,
         "error while loading shared libraries: libkv_test_absent_library.so: cannot open shared object file: No "
         "such file or directory"},
        {"a signal of its own", shell, "kill -TERM $$", true, {.said = true}, Cause::Signalled, 0, SIGTERM, ""},
        {"the program's own signal, sent by itself", shell, "kill -KILL $$", true, {}, Cause::Signalled, 0, SIGKILL,
         ""},
        // The program gives up on a decoder for what it did, and tells no
        // signal, even where it had ended of itself by then.
        {"given up on after it ended by a signal", shell, "kill -TERM $$", true, {.givenUp = true, .said = true},
         Cause::EndedByProgram, 0, 0, ""},
        {"given up on after it exited", shell, "exit 127", true, {.givenUp = true}, Cause::EndedByProgram, 0, 0, ""},
        // Its time is out: it still runs, and is killed by the program.
        {"still running", shell, "sleep 600", false, {}, Cause::EndedByProgram, 0, 0, ""},
        {"still running, given up on", shell, "sleep 600", false, {.givenUp = true}, Cause::EndedByProgram, 0, 0, ""},
        {"never started", "", "", false, {}, Cause::NoProcess, 0, 0, ""},
        {"missing", "/no-such-folder/no-such-decoder", "", false, {}, Cause::NoProcess, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DecoderProcess process;
        if (!c.program.empty()) {
            std::vector<std::string> arguments = {c.program};
            if (!c.script.empty())
                arguments.insert(arguments.end(), {"-c", c.script});
            const int started = process.Start(c.program, arguments, {}, std::uint64_t{1} << 30);
            ASSERT_EQ(started == 0, c.cause != Cause::NoProcess);
        }
        if (c.awaited)
            AwaitEnd(process);
        const DecoderEnd end = DecoderEnd::Take(process, c.program, c.seen);
        EXPECT_FALSE(process.Running());
        EXPECT_EQ(end.cause, c.cause);
        EXPECT_EQ(end.exitStatus, c.exitStatus);
        EXPECT_EQ(end.signal, c.signal);
        EXPECT_EQ(end.complaint, c.complaint);
    }
}
