/*
 * Cuts a wide text into separate ANSI arguments in one pass that alternately skips a run of blanks
 * and takes a run of other characters.
 */
#include "mapview/core/ProjArgs.h"

#include "geo/base/TextConvert.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

} // namespace

std::vector<std::string> SplitProjArgs(std::wstring_view text)
{
    std::vector<std::string> args;
    args.reserve(10);
    const std::string ansi = WideToAnsiString(text);
    std::size_t pos = 0;
    while (pos < ansi.size()) {
        while (pos < ansi.size() && IsBlank(ansi[pos]))
            ++pos;
        const std::size_t start = pos;
        while (pos < ansi.size() && !IsBlank(ansi[pos]))
            ++pos;
        // Blanks at the end leave start at the end of the text, which must not add an empty
        // argument.
        if (pos > start)
            args.emplace_back(ansi, start, pos - start);
    }
    return args;
}
