/*
 * Holds the decisions of the file prompt as plain functions of their arguments, with no access to
 * the disk or the toolkit. The filter text is split into filters, the chosen one can supply the
 * extension, and the finished path is then checked against facts the caller has gathered.
 */
#include "controls/core/FilePromptRules.h"

#include "controls/core/PathHelpers.h"

namespace {

bool HasWildcard(const std::wstring& text)
{
    return text.find_first_of(L"*?[") != std::wstring::npos;
}

std::wstring Trimmed(const std::wstring& text)
{
    const std::size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos)
        return std::wstring();
    const std::size_t last = text.find_last_not_of(L" \t");
    return text.substr(first, last - first + 1);
}

// Empty parts are kept, and n separators give n + 1 parts, so an empty text gives one empty part.
// ParseFileFilter relies on this to keep descriptions and patterns in step.
std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator)
{
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos)
            return parts;
        start = end + 1;
    }
}

std::wstring FileNameOf(const std::wstring& path)
{
    const std::size_t slash = path.rfind(L'/');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

} // namespace

std::vector<FileFilter> ParseFileFilter(const std::wstring& filter)
{
    std::vector<FileFilter> filters;
    const std::vector<std::wstring> parts = Split(filter, L'|');
    // "Tracks|*.gpx;*.kml||" splits into "Tracks", "*.gpx;*.kml" and two empty parts: the first
    // pair makes a filter with two patterns, the second ends the list. A description without a
    // partner is dropped.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty())
            break;
        FileFilter entry{parts[i], {}};
        for (const std::wstring& part : Split(parts[i + 1], L';')) {
            const std::wstring pattern = Trimmed(part);
            if (pattern.empty())
                continue;
            // Every file, with or without an extension.
            entry.patterns.push_back(pattern == L"*.*" ? L"*" : pattern);
        }
        if (entry.patterns.empty())
            entry.patterns.push_back(L"*");
        filters.push_back(std::move(entry));
    }
    return filters;
}

// A null default returns before the filter is looked at, so the filter adds no extension then; an
// empty default still lets it. With default "txt", a first pattern "*.gpx" gives "gpx", while
// "*.gp?" leaves "txt".
std::wstring DefaultExtensionFor(const wchar_t* defaultExt, const FileFilter* chosen)
{
    if (defaultExt == nullptr)
        return std::wstring();
    std::wstring suffix = defaultExt;
    if (!suffix.empty() && suffix[0] == L'.')
        suffix.erase(0, 1);
    if (chosen != nullptr && !chosen->patterns.empty()) {
        const std::wstring& first = chosen->patterns.front();
        if (first.compare(0, 2, L"*.") == 0 && !HasWildcard(first.substr(2)))
            suffix = first.substr(2);
    }
    // The caller's default may itself be a pattern such as "*", which must not end up in a file
    // name.
    return HasWildcard(suffix) ? std::wstring() : suffix;
}

// The first rule that applies decides. The folder is checked before the file, so a path in a
// missing folder is reported as such and not as a missing file. The file rules exclude each other:
// one is for opening, the other for saving.
FileAcceptCheck CheckFileToAccept(const std::wstring& path, bool open, std::uint32_t flags,
                                  const ChosenPathFacts& facts)
{
    if (facts.isFolder)
        return {};
    if ((flags & OFN_PATHMUSTEXIST) != 0 && !facts.folderExists) {
        std::wstring folder;
        GetPathFolder(folder, path);
        return {FileAcceptStep::FolderNotFound,
                folder + L"\nDirectory not found.\nPlease verify the correct directory name was given."};
    }
    if (open && (flags & OFN_FILEMUSTEXIST) != 0 && !facts.exists)
        return {FileAcceptStep::FileNotFound,
                FileNameOf(path) + L"\nFile not found.\nPlease verify the correct file name was given."};
    // Without the flag an existing file is accepted with no question.
    if (!open && (flags & OFN_OVERWRITEPROMPT) != 0 && facts.exists)
        return {FileAcceptStep::AskReplace, FileNameOf(path) + L" already exists.\nDo you want to replace it?"};
    return {};
}
