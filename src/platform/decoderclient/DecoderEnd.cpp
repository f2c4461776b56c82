#include "platform/decoderclient/DecoderEnd.h"

#include "platform/decoderclient/DecoderProcess.h"

#include <sys/wait.h>

DecoderEnd DecoderEnd::Take(DecoderProcess& process, const std::string& program, Seen seen)
{
    const bool endedOfItself = !seen.givenUp && process.Ended();
    // What the system said of a decoder it could not run is in its standard
    // error by the time it ended.
    const bool silent = endedOfItself && !seen.said;
    const std::string complaint = silent ? process.Complaint(program) : std::string();
    // The decoder, when it still runs, and whatever it left in its group.
    const int status = process.End();
    DecoderEnd end;
    if (!endedOfItself) {
        end.cause = Cause::EndedByProgram;
    } else if (status == -1) {
        end.cause = Cause::NoProcess;
    } else if (silent && DecoderProcess::NotRun(status)) {
        end.cause = Cause::NotRun;
        end.exitStatus = WEXITSTATUS(status);
        end.complaint = complaint;
    } else if (WIFSIGNALED(status)) {
        end.cause = Cause::Signalled;
        end.signal = WTERMSIG(status);
    } else if (WIFEXITED(status)) {
        end.cause = Cause::Exited;
        end.exitStatus = WEXITSTATUS(status);
    }
    return end;
}
