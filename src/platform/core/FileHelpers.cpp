/*
 * Tells whether a path is a directory and creates folders from the top parent down.
 */
#include "platform/core/FileHelpers.h"

#include <cerrno>
#include <sys/stat.h>

bool IsDirectory(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool CreateFolderPath(const std::string& path, mode_t mode)
{
    if (path.empty())
        return false;
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        // For "/a//b" this makes "/a", skips "/a/" and makes "/a//b". EEXIST may also mean a plain
        // file, hence the final IsDirectory.
        if (!part.empty() && part.back() != '/' && ::mkdir(part.c_str(), mode) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    return IsDirectory(path);
}
