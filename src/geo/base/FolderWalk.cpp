/*
 * Walks folders depth first, using path bytes for the system calls and wide text for the callback.
 * A sub-folder is entered as soon as its entry is read, while the streams of its parents stay
 * open, one per level. A false from the callback is passed up through all levels, and entries
 * whose status cannot be read are skipped.
 */
#include "geo/base/FolderWalk.h"

#include "platform/files/PathBytes.h"

#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace {

// Closes the folder stream however the walk of it ends.
class FolderStream {
public:
    explicit FolderStream(const std::string& path) : m_dir(opendir(path.c_str())) {}
    // A copy would close the same DIR a second time.
    FolderStream(const FolderStream&) = delete;
    FolderStream& operator=(const FolderStream&) = delete;
    ~FolderStream()
    {
        if (m_dir != nullptr)
            closedir(m_dir);
    }
    DIR* Get() const { return m_dir; }

private:
    DIR* m_dir;
};

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name)
{
    std::wstring path = folder;
    // The folder must not be empty, as back() needs a character; EnumerateFiles turns empty ones
    // away before it gets here.
    if (path.back() != L'/')
        path += L'/';
    path += name;
    return path;
}

} // namespace

bool EnumerateFiles(const EnumerateFilesCallback& callback, const std::wstring& folder, bool recursive)
{
    if (!callback || folder.empty())
        return false;
    const std::string folderBytes = WideToPath(folder);
    FolderStream stream(folderBytes);
    if (stream.Get() == nullptr)
        return true;
    const std::string prefix = folderBytes.back() == '/' ? folderBytes : folderBytes + '/';
    while (const dirent* entry = readdir(stream.Get())) {
        // Following these two would lead the recursion back into the same folder or up to its
        // parent.
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        const std::string entryPath = prefix + entry->d_name;
        struct stat info {};
        // lstat reports a link as a link, which stat would hide. It also fails for an entry
        // deleted since readdir listed it.
        if (lstat(entryPath.c_str(), &info) != 0)
            continue;
        if (S_ISLNK(info.st_mode)) {
            // A link counts as what it points to, but a linked folder is never entered.
            if (stat(entryPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
                continue;
        }
        const std::wstring name = PathToWide(entry->d_name);
        if (S_ISDIR(info.st_mode)) {
            // The callback and the joined path are not empty here, so false can only mean that the
            // callback ended the walk.
            if (recursive && !EnumerateFiles(callback, JoinPath(folder, name), true))
                return false;
            continue;
        }
        if (!S_ISREG(info.st_mode))
            continue;
        FileFindData data;
        data.name = name;
        // For a link, info was refilled by stat, so size and time are those of the target while
        // the name is the link's own.
        data.size = static_cast<std::uint64_t>(info.st_size);
        data.lastWriteTime = static_cast<std::int64_t>(info.st_mtim.tv_sec);
        if (!callback(folder, data))
            return false;
    }
    return true;
}

bool CollectFilesRecursive(std::vector<std::wstring>& paths, const std::wstring& folder)
{
    // The callback never stops the walk, so the result is false only for an empty folder text.
    return EnumerateFiles(
        [&paths](const std::wstring& where, const FileFindData& file) {
            paths.push_back(JoinPath(where, file.name));
            return true;
        },
        folder, true);
}
