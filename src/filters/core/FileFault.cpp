/*
 * Turns a failed read into an error code and a sentence for the user. FindRefusalCause first lets
 * FindFileFault look for a fault of the file itself, then compares the path's extension with each
 * module's file-dialog pattern and passes the matching format names to WrongFormatFault. The
 * remaining functions word the place where reading stopped and derive a project name from the
 * path.
 */
#include "filters/core/FileFault.h"

#include "filters/core/Filter.h"
#include "filters/core/WriteFailure.h"
#include "geo/model/ProjectContent.h"
#include "platform/files/PathBytes.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// ASCII letters in lower case, as file patterns compare.
std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text) {
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return text;
}

} // namespace

FileFault FindFileFault(const std::wstring& path)
{
    if (path.empty())
        return {FilterError::OpenFailed, {}};
    // Without blocking, so that a pipe without a writer is refused at once.
    const int fd = ::open(WideToPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return {FilterError::OpenFailed, SystemErrorReason(errno)};
    }
    struct stat info {};
    FileFault fault;
    // The reason text is built before close, which may change errno.
    if (::fstat(fd, &info) != 0)
        fault = {FilterError::OpenFailed, SystemErrorReason(errno)};
    else if (!S_ISREG(info.st_mode))
        fault = {FilterError::OpenFailed, L"The path is no regular file."};
    else if (info.st_size == 0)
        fault = {FilterError::ReadFailed, L"The file is empty."};
    ::close(fd);
    return fault;
}

FileFault WrongFormatFault(const std::vector<std::wstring>& formats)
{
    std::wstring names;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        // Two names read "A or B", three read "A, B or C".
        if (i > 0)
            names += i + 1 == formats.size() ? L" or " : L", ";
        names += formats[i];
    }
    return {FilterError::ParseFailed, L"The file is not in the format its name says (" + names + L")."};
}

std::wstring FormatName(const std::wstring& fileFilter)
{
    // find gives npos, the largest value, for a missing mark, so min picks the earlier mark
    // present, or the whole line when there is neither.
    return fileFilter.substr(0, std::min(fileFilter.find(L'('), fileFilter.find(L'|')));
}

FileFault FindRefusalCause(const std::wstring& path, const std::vector<std::unique_ptr<Filter>>& modules)
{
    if (FileFault fault = FindFileFault(path))
        return fault;
    const std::size_t slash = path.rfind(L'/');
    const std::size_t dot = path.rfind(L'.');
    // A dot before the last slash belongs to a folder: "/a.b/track" has no extension and ends here
    // without a fault.
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        return {};
    const std::wstring extension = Lower(path.substr(dot));
    std::vector<std::wstring> formats;
    for (const auto& module : modules) {
        // "Description(*.ext)|*.ext|": the pattern between the bars.
        const std::wstring line = module->GetFileFilter();
        const std::size_t bar = line.find(L'|');
        const std::size_t end = bar == std::wstring::npos ? bar : line.find(L'|', bar + 1);
        // A line without two bars has no pattern to compare, so the module is passed over.
        if (end == std::wstring::npos)
            continue;
        const std::wstring pattern = Lower(line.substr(bar + 1, end - bar - 1));
        // The extension keeps its dot, so "*.gpx" less its star equals ".gpx".
        if (pattern.size() > 1 && pattern[0] == L'*' && pattern.substr(1) == extension) {
            std::wstring name = FormatName(line);
            // Modules may share a format name; the message lists it once.
            if (std::find(formats.begin(), formats.end(), name) == formats.end())
                formats.push_back(std::move(name));
        }
    }
    return formats.empty() ? FileFault{} : WrongFormatFault(formats);
}

std::wstring StoppedAtLine(const char* begin, const char* position)
{
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(begin, position, '\n'));
    return L"Reading stopped at line " + std::to_wstring(line) + L".";
}

std::wstring StoppedAtByte(std::uint64_t offset)
{
    return L"Reading stopped at byte " + std::to_wstring(offset) + L".";
}

std::wstring FileBaseName(std::wstring_view path)
{
    const std::size_t slash = path.rfind(L'/');
    std::wstring_view name = slash == std::wstring_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind(L'.');
    // A leading dot starts no extension, so ".gpx" stays whole, while "a.b.gpx" becomes "a.b".
    if (dot != std::wstring_view::npos && dot > 0)
        name = name.substr(0, dot);
    return std::wstring(name.substr(0, 255));
}

void NameAfterFile(ProjectContent& content, std::wstring_view path)
{
    if (content.name.empty())
        content.name = FileBaseName(path);
}
