#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What the folder walk tells about one file.
struct FileFindData {
    std::wstring name;             // the file name, without folder
    std::uint64_t size = 0;        // in bytes
    std::int64_t lastWriteTime = 0; // seconds since 1970-01-01 UTC
};

// Receives the folder (as the walk formed it) and one file in it; returns
// whether the walk goes on.
using EnumerateFilesCallback = std::function<bool(const std::wstring& folder, const FileFindData& file)>;

// Hands every file in the folder to the callback, and with recursive also
// every file in its sub-folders, in the order the file system lists them.
// Files are regular files and links to them; hidden entries (".name") are
// included. Sub-folders are walked as the folder, a "/" (unless the folder
// ends in one) and their name. Links to folders are neither walked nor
// reported, so a link to a parent folder cannot make the walk endless;
// sockets, pipes and devices are skipped.
// False for an empty callback or folder text, or as soon as the callback
// returns false (which ends the whole walk). A folder that cannot be opened
// (for instance a missing one) counts as empty: true, no callback.
bool EnumerateFiles(const EnumerateFilesCallback& callback, const std::wstring& folder, bool recursive);

// Appends the full path (folder, "/" unless the folder ends in one, name) of
// every file below the folder, sub-folders included.
bool CollectFilesRecursive(std::vector<std::wstring>& paths, const std::wstring& folder);
