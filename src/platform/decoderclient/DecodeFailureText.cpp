/*
 * Turns the result of a decoder run, with the figures gathered about it, into one English sentence
 * that says why there is no picture. The result picks the case, and the figures in the detail then
 * pick the wording, from the most specific cause down to a general one, so the order of the tests
 * within a case matters. A figure of zero or an empty string mostly means "not known" and leads to
 * a sentence that does without it. The code keeps no state.
 */
#include "platform/decoderclient/PictureChild.h"
#include "platform/decoderprotocol/DecoderProtocol.h"
#include "platform/files/PathBytes.h"
#include "platform/files/SystemText.h"

#include <cerrno>
#include <csignal>

namespace {

std::wstring Megabytes(std::uint64_t bytes)
{
    // Rounds to the nearest MiB by adding half of one before the shift: 1,572,864 bytes (1.5 MiB)
    // give 2, and anything below 524,288 bytes gives 0.
    return std::to_wstring((bytes + (std::uint64_t{1} << 19)) >> 20);
}

// The bytes the pixels were weighed by: the file's, without its metadata
// where it had some (metadata that pads a file buys no pixels).
std::wstring KeptBytes(const DecodeDetail& detail)
{
    return L"its " + std::to_wstring(detail.keptBytes) +
           (detail.keptBytes == detail.fileBytes ? L" bytes" : L" bytes without metadata");
}

} // namespace

// Gives a clause without a full stop, since the caller sets it inside a sentence of its own. The
// complaint wins over the exit status, which is only a number to guess a cause from.
std::wstring DecoderNotRunCause(int exitStatus, const std::string& complaint)
{
    if (!complaint.empty())
        return PathToWide(complaint);
    // By the shell's convention, 126 means found but not executable.
    if (exitStatus == 126)
        return L"the system cannot execute it (exit status 126)";
    return L"a library it needs is missing, or the system cannot load it (exit status " + std::to_wstring(exitStatus) +
           L")";
}

// Empty for results that have no failure to tell here, so a caller must be ready for no text. The
// switch has no default, which lets a compiler warn when a new result is left out.
std::wstring DecodeFailureText(DecodeResult result, const DecodeDetail& detail)
{
    const std::wstring program = PathToWide(detail.program);
    switch (result) {
    case DecodeResult::Ok:
    case DecodeResult::Cancelled:
    case DecodeResult::UnknownFormat:
        return {};
    case DecodeResult::NoFile:
        if (detail.error == EINVAL)
            return L"The file is not a regular file.";
        if (detail.error == EFBIG)
            return L"The file is larger than any picture that can be read.";
        return L"The file cannot be read: " + ErrorText(detail.error) + L".";
    case DecodeResult::Unreadable:
        return L"The picture's data cannot be read.";
    case DecodeResult::TooLarge:
        // A side limit is tested first: when it is set, the sides broke that limit, whatever the
        // file's bytes could hold.
        if (detail.maxSide != 0)
            return L"The picture is " + std::to_wstring(detail.claimedWidth) + L" × " +
                   std::to_wstring(detail.claimedHeight) + L" pixels, more than the " +
                   std::to_wstring(detail.maxSide) + L" × " + std::to_wstring(detail.maxSide) + L" taken.";
        if (detail.claimedWidth != 0 && detail.claimedHeight != 0)
            return L"The picture claims " + std::to_wstring(detail.claimedWidth) + L" × " +
                   std::to_wstring(detail.claimedHeight) + L" pixels, more than " + KeptBytes(detail) +
                   L" can hold.";
        return L"The picture claims more pixels than " + KeptBytes(detail) + L" can hold.";
    case DecodeResult::TooMuchWork:
        // More scans than any picture has, or than its pixels may take.
        if (detail.scans == 0 || detail.scans > decoder::MaxScans)
            return L"The picture has more scans than any encoder writes.";
        if (detail.claimedWidth != 0 && detail.claimedHeight != 0)
            return L"The picture has " + std::to_wstring(detail.scans) + L" scans, too many for its " +
                   std::to_wstring(detail.claimedWidth) + L" × " + std::to_wstring(detail.claimedHeight) +
                   L" pixels.";
        // Without sides, the scans were weighed by the pixels the bytes may hold, as SoundRefusal
        // in DecoderAnswer.cpp does.
        return L"The picture has " + std::to_wstring(detail.scans) + L" scans, too many for the pixels " +
               KeptBytes(detail) + L" can hold.";
    case DecodeResult::TooManyColours:
        return L"The image contains to many colors.";
    case DecodeResult::Failed:
        // Its sandbox ends it on a call that decoding never makes.
        if (detail.signal == SIGSYS)
            return L"The picture decoder stopped on a call its sandbox refuses (signal SIGSYS).";
        if (detail.signal != 0)
            return L"The picture decoder stopped (signal " + SignalName(detail.signal) + L").";
        return L"The picture decoder stopped without a valid answer.";
    case DecodeResult::TimedOut:
        // Milliseconds rounded up to whole seconds, so that a short limit never reads as 0 s: 1500
        // gives 2, 2000 stays 2.
        return L"The picture decoder took longer than " +
               std::to_wstring((detail.allowed.count() + 999) / 1000) + L" s.";
    case DecodeResult::NoDecoder:
        // Without the program's folder it is looked for nowhere.
        if (detail.error == ENOENT && !program.empty() && program.front() != L'/')
            return L"The picture decoder is missing: it is looked for in the program's folder, which the system "
                   L"does not tell (/proc/self/exe).";
        if (detail.error == ENOENT)
            return L"The picture decoder is missing: it was looked for as " + program + L".";
        return L"The picture decoder " + program + L" cannot be started: " + ErrorText(detail.error) + L".";
    case DecodeResult::NotRun:
        return L"The picture decoder " + program + L" could not be run: " +
               DecoderNotRunCause(detail.exitStatus, detail.complaint) + L".";
    case DecodeResult::NoMemory:
        return L"The picture needs " + Megabytes(detail.neededBytes) + L" MB and " +
               Megabytes(detail.availableBytes) + L" MB are free.";
    case DecodeResult::WrongDecoder:
        // DecoderAnswer keeps no name when the first bytes are no hello, or when the name's length
        // is over the limit.
        if (detail.decoderBuild.empty())
            return L"The picture decoder " + program + L" is of another build, which does not name itself.";
        return L"The picture decoder " + program + L" is of another build (" + PathToWide(detail.decoderBuild) +
               L").";
    }
    return {};
}
