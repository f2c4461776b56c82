/*
 * Puts the refusal of a tile into words for the user. The problem chooses the text, and the
 * refusal's other fields are used only by the cases they belong to. A stopped decoder is looked at
 * more closely: first what the worker did, then the signal, if there was one.
 */
#include "services/tiles/TileImage.h"

#include "geo/base/TextConvert.h"
#include "platform/decoderclient/PictureChild.h"
#include "platform/files/SystemText.h"
#include "platform/picturebytes/PictureBytes.h"

#include <cerrno>
#include <csignal>

std::wstring DescribeTileRefusal(const TileRefusal& refusal)
{
    // Built ahead of the switch because two of its cases use it; sides of 4096 and 256 read "4096
    // × 256".
    const std::wstring size = std::to_wstring(refusal.width) + L" \u00D7 " + std::to_wstring(refusal.height);
    switch (refusal.problem) {
    case TileProblem::None:
        return {};
    case TileProblem::NotAPicture:
        return L"no PNG, JPEG, GIF, WebP or BMP picture";
    case TileProblem::TooLarge:
        return L"the picture claims " + size + L" pixels, more than a tile may have (" +
               std::to_wstring(PictureBytes::MaxTileSide) + L" \u00D7 " + std::to_wstring(PictureBytes::MaxTileSide) +
               L")";
    case TileProblem::TooMuchMemory:
        // A side of 0 means there is no size worth naming, so the text then goes without one.
        if (refusal.width != 0 && refusal.height != 0)
            return L"the picture of " + size + L" pixels needs more memory to decode than a tile may take";
        return L"the picture needs more memory to decode than a tile may take";
    case TileProblem::Cut:
        return L"the picture is cut short";
    case TileProblem::TooMuchWork:
        return L"the picture takes more work to decode than a tile may";
    case TileProblem::Damaged:
        return L"the picture is damaged";
    case TileProblem::DecoderStopped:
        // Ended is the one listed act that leaves this inner switch, for the signal to be told
        // below; the others return their own text at once.
        switch (refusal.act) {
        case WorkerAct::Ended:
            break;
        case WorkerAct::Nonsense:
            return L"the picture decoder answered nonsense on it and was ended";
        case WorkerAct::MoreThanAnAnswer:
            return L"the picture decoder said more than an answer on it and was ended";
        case WorkerAct::Closed:
            return L"the picture decoder closed its end without an answer on it and was ended";
        case WorkerAct::Idle:
            return L"the picture decoder gave no answer on it within " + std::to_wstring(refusal.seconds) +
                   L" s and was ended";
        case WorkerAct::Cancelled:
            return L"the tile was cancelled";
        }
        // Its sandbox ends it on a call that decoding never makes.
        if (refusal.signal == SIGSYS)
            return L"the picture decoder stopped on it at a call its sandbox refuses (signal SIGSYS)";
        // SIGSYS has been dealt with above, so this names the remaining signals. A signal of 0
        // falls through to the text that mentions none.
        if (refusal.signal != 0)
            return L"the picture decoder stopped on it (signal " + SignalName(refusal.signal) + L")";
        return L"the picture decoder stopped on it without a valid answer";
    case TileProblem::NoDecoder:
        // ENOENT gets its own text with the path that was tried. Other errors, such as EACCES, are
        // told in the words ErrorText gives for them.
        if (refusal.error == ENOENT)
            return L"the picture decoder is missing: it was looked for as " + Utf8ToWide(refusal.program);
        return L"the picture decoder " + Utf8ToWide(refusal.program) + L" cannot be started: " +
               ErrorText(refusal.error);
    case TileProblem::WrongDecoder:
        // Without a build text the brackets would stand empty, so they are left out.
        if (refusal.decoderBuild.empty())
            return L"the picture decoder " + Utf8ToWide(refusal.program) + L" is of another build";
        return L"the picture decoder " + Utf8ToWide(refusal.program) + L" is of another build (" +
               Utf8ToWide(refusal.decoderBuild) + L")";
    case TileProblem::DecoderNotRun:
        return L"the picture decoder " + Utf8ToWide(refusal.program) + L" could not be run: " +
               DecoderNotRunCause(refusal.exitStatus, refusal.complaint);
    }
    // Reached only by a value that matches no case. With no default in the switch, a compiler can
    // warn when a new problem is added but not handled.
    return {};
}
